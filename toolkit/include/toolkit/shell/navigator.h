// The navigator: one stack of routes (pages, dialogs, bottom sheets, popups) shown over each
// other, results handed back as futures, and route handles with which whoever pushed a route
// removes exactly that route later. Main thread only.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/async/error.h"
#include "toolkit/async/future.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

class NavigatorState;
class Route;
using RoutePtr = std::shared_ptr<Route>;

// A screen or overlay on the navigator's stack. A route object is pushed once; it belongs to
// one navigator from push until it is removed, then it is done for good.
class Route : public std::enable_shared_from_this<Route> {
 public:
  explicit Route(std::string name = {});
  virtual ~Route();
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  const std::string& name() const { return name_; }
  // The navigator holding this route, null before push and after removal.
  NavigatorState* navigator() const { return navigator_; }
  bool isActive() const { return navigator_ != nullptr; }
  // True when this is the top route of its navigator.
  bool isCurrent() const;
  // True when this is the bottom route of its navigator.
  bool isFirst() const;
  // Completes when the route leaves the stack: with the result it was popped with, or empty
  // when it was removed without one.
  Future<std::any> completed() const { return completer_.future(); }

  // The route's whole area in the navigator (barrier included for modal routes).
  virtual WidgetPtr buildContent(BuildContext& context) = 0;
  // An opaque route hides the routes below it (they keep their state).
  virtual bool opaque() const { return true; }
  // Whether a back request (Escape, the app bar's back button) may remove this route. Pop
  // scopes inside the route are asked as well.
  virtual bool canHandleBackRequest() const { return true; }

  // --- for the navigator and pop scopes ---
  int addPopGuard(std::function<bool()> mayPop);
  void removePopGuard(int id);
  bool backRequestAllowed() const;

 private:
  friend class NavigatorState;
  std::string name_;
  NavigatorState* navigator_ = nullptr;
  bool used_ = false;
  Completer<std::any> completer_;
  // The route's body, built once so that a navigator rebuild does not rebuild the route. It
  // holds the route while the tree shows it; released when the route leaves the stack.
  WidgetPtr body_;
  int64_t key_ = 0;  // tells its element apart from every other route's
  std::vector<std::pair<int, std::function<bool()>>> popGuards_;
  int nextGuard_ = 1;
};

// Names one pushed route for its pusher: remove() takes exactly that route off the stack if it
// is still there and does nothing otherwise, whatever else was pushed or popped meanwhile.
class RouteHandle {
 public:
  RouteHandle() = default;
  explicit RouteHandle(const RoutePtr& route) : route_(route) {}
  // True while the route is on a navigator's stack.
  bool isPresent() const;
  // Removes the route with `result` if present; returns whether it did.
  bool remove(std::any result = {}) const;
  RoutePtr route() const { return route_.lock(); }

 private:
  std::weak_ptr<Route> route_;
};

// What push gives back: the result (empty when the route closed without one) and the handle.
template <class T>
struct PushedRoute {
  Future<std::optional<T>> result;
  RouteHandle route;
};

namespace detail {
template <class T>
std::optional<T> castRouteResult(const std::any& a) {
  if (!a.has_value()) return std::nullopt;
  if constexpr (std::is_same_v<T, std::monostate>) {
    return std::monostate{};
  } else {
    if (const T* v = std::any_cast<T>(&a)) return *v;
    throw Error(ErrorKind::typeError, "route closed with a result of another type");
  }
}
}  // namespace detail

// A full-screen page built by `builder`.
class PageRoute final : public Route {
 public:
  struct Props {
    std::function<WidgetPtr(BuildContext&)> builder;
    std::string name;
  };
  explicit PageRoute(Props p);
  WidgetPtr buildContent(BuildContext& context) override;

 private:
  std::function<WidgetPtr(BuildContext&)> builder_;
};
RoutePtr makePageRoute(std::function<WidgetPtr(BuildContext&)> builder, std::string name = {});

// A modal route over a coloured barrier; a tap on the barrier closes it when dismissible.
class ModalRoute : public Route {
 public:
  ModalRoute(std::string name, Color barrierColor, bool barrierDismissible);
  bool opaque() const override { return false; }
  Color barrierColor() const { return barrierColor_; }
  bool barrierDismissible() const { return barrierDismissible_; }
  WidgetPtr buildContent(BuildContext& context) override;
  // The part over the barrier, laid out in the navigator's whole area.
  virtual WidgetPtr buildModal(BuildContext& context) = 0;

 private:
  Color barrierColor_;
  bool barrierDismissible_;
};

inline constexpr Color kDefaultBarrierColor{0x8A000000};

// A dialog; the back request is refused when it is not dismissible.
class DialogRoute final : public ModalRoute {
 public:
  struct Props {
    std::function<WidgetPtr(BuildContext&)> builder;
    bool barrierDismissible = true;
    Color barrierColor = kDefaultBarrierColor;
    std::string name = "dialog";
  };
  explicit DialogRoute(Props p);
  bool canHandleBackRequest() const override { return barrierDismissible(); }
  WidgetPtr buildModal(BuildContext& context) override;

 private:
  std::function<WidgetPtr(BuildContext&)> builder_;
};

// A sheet rising from the bottom edge, at most 9/16 of the height unless scroll-controlled.
class ModalBottomSheetRoute final : public ModalRoute {
 public:
  struct Props {
    std::function<WidgetPtr(BuildContext&)> builder;
    std::optional<Color> backgroundColor;  // unset: the theme's card colour; may be transparent
    bool isDismissible = true;
    bool isScrollControlled = false;
    Color barrierColor = kDefaultBarrierColor;
    std::string name = "bottom sheet";
  };
  explicit ModalBottomSheetRoute(Props p);
  bool canHandleBackRequest() const override { return barrierDismissible(); }
  WidgetPtr buildModal(BuildContext& context) override;

 private:
  Props props_;
};

// A light-weight popup (menus) over an invisible barrier that closes it; the builder places
// its content in the navigator's area itself.
class PopupRoute final : public ModalRoute {
 public:
  struct Props {
    std::function<WidgetPtr(BuildContext&)> builder;
    bool barrierDismissible = true;
    Color barrierColor = colors::transparent;
    std::string name = "popup";
  };
  explicit PopupRoute(Props p);
  WidgetPtr buildModal(BuildContext& context) override;

 private:
  std::function<WidgetPtr(BuildContext&)> builder_;
};

using RoutePredicate = std::function<bool(const Route&)>;
namespace routes {
// True for the bottom route (popUntil(routes::isFirst()) goes back to the first screen).
RoutePredicate isFirst();
// False for every route (pushAndRemoveUntil(route, routes::none()) removes all others).
RoutePredicate none();
}  // namespace routes

class Navigator final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key;  // usually a GlobalKey<NavigatorState>
    // The first route; required.
    std::function<RoutePtr()> initialRoute;
    // Told after each change of the stack.
    std::function<void()> onChanged;
  };
  explicit Navigator(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;

  // The nearest navigator above the context; throws std::logic_error when there is none.
  static NavigatorState& of(BuildContext& context);
  static NavigatorState* maybeOf(BuildContext& context);
};

class NavigatorState final : public State<Navigator> {
 public:
  ~NavigatorState() override;

  // Puts `route` on top. Throws std::logic_error for a route pushed before or when this
  // navigator is no longer mounted. The result future
  // fails with Error(typeError) when the route closes with a result of another type.
  template <class T = std::monostate>
  PushedRoute<T> push(RoutePtr route) {
    RoutePtr r = route;
    pushRoute(std::move(route));
    return {r->completed().then([](const std::any& a) { return detail::castRouteResult<T>(a); }),
            RouteHandle(r)};
  }
  // Pushes `route`, then removes the routes below it from the top down until `keep` is true
  // for one (that one and those below stay).
  template <class T = std::monostate>
  PushedRoute<T> pushAndRemoveUntil(RoutePtr route, const RoutePredicate& keep) {
    auto pushed = push<T>(route);
    removeBelowUntil(*route, keep);
    return pushed;
  }
  // Pushes `route` and removes the route that was on top (with `result`).
  template <class T = std::monostate>
  PushedRoute<T> pushReplacement(RoutePtr route, std::any result = {}) {
    RoutePtr old = stack_.empty() ? nullptr : stack_.back();
    auto pushed = push<T>(route);
    if (old) removeRoute(*old, std::move(result));
    return pushed;
  }

  // Removes the top route with `result`; the last route stays (returns false then).
  bool pop(std::any result = {});
  // The back request: pops the top route unless it refuses (a non-dismissible dialog, a pop
  // scope) or it is the last one. Returns whether it popped.
  bool maybePop(std::any result = {});
  bool canPop() const { return stack_.size() > 1; }
  // Pops until `stop` is true for the top route (the last route always stays).
  void popUntil(const RoutePredicate& stop);
  // Removes exactly `route` if it is on this stack; returns whether it was.
  bool removeRoute(Route& route, std::any result = {});

  // The stack, bottom first.
  const std::vector<RoutePtr>& routes() const { return stack_; }
  Route* top() const { return stack_.empty() ? nullptr : stack_.back().get(); }

  void initState() override;
  void dispose() override;
  WidgetPtr build(BuildContext& context) override;

 private:
  void pushRoute(RoutePtr route);
  void removeBelowUntil(Route& above, const RoutePredicate& keep);
  void finish(RoutePtr route, std::any result);
  void changed();

  // The topmost opaque route: the page on view under any dialogs.
  Route* pageOnView() const;
  void beforeChange();

  std::vector<RoutePtr> stack_;
  int64_t nextKey_ = 1;
  std::unique_ptr<class HeroFlights> heroFlights_;
};

// The route a context is built in (for pop scopes, back buttons); null outside a navigator.
Route* routeOf(BuildContext& context);
// True when the route of the context has a route below it to go back to; the caller rebuilds
// when that changes (an app bar's automatic back button).
bool routeCanGoBack(BuildContext& context);
// True when the route of the context is the page on view: the topmost opaque route (modal
// routes may lie over it). The caller rebuilds when that changes.
bool routeIsTopPage(BuildContext& context);

// Lets the subtree refuse the back request of its route: it is refused while `canPop` is false
// (onPopRefused is told then).
class PopScope final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key;
    bool canPop = true;
    std::function<void()> onPopRefused;
    WidgetPtr child;
  };
  explicit PopScope(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
