/*
 * Keeps a stack of routes and builds them as layered children of one stack. Each route's content
 * sits in its own focus scope and under a scope widget that lets its descendants find their route.
 * Pushing gives a route its navigator, a key and a body. Popping, removing and pruning all go
 * through finish, which detaches the route, drops its guards and body, and completes the route's
 * completer with the result. Every change is bracketed by beforeChange and changed, which pass the
 * opaque page on view to the hero flights before and after the change, then rebuild and call
 * onChanged. Routes can refuse back requests through pop guards, which PopScope registers for the
 * route it is built in.
 */
#include "toolkit/shell/navigator.h"

#include <algorithm>
#include <stdexcept>

#include "hero_flights.h"
#include "toolkit/input/focus.h"
#include "toolkit/shell/hero.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/builder.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/stack.h"

namespace toolkit {

// --- Route -------------------------------------------------------------------------------------

Route::Route(std::string name) : name_(std::move(name)) {}

Route::~Route() {
  // A route dropped unfinished (its navigator went away) still releases whoever awaits it.
  if (!completer_.isCompleted()) completer_.complete(std::any{});
}

bool Route::isCurrent() const {
  // A finished route has its navigator cleared, so it is never current again, even if it is still
  // alive.
  return navigator_ && navigator_->top() == this;
}

bool Route::isFirst() const {
  // Compares against the bottom of the stack, so the initial route stays first until it is
  // removed.
  return navigator_ && !navigator_->routes().empty() && navigator_->routes().front().get() == this;
}

int Route::addPopGuard(std::function<bool()> mayPop) {
  // Ids come from a per-route counter that only goes up, so two guards of one route never share an
  // id.
  const int id = nextGuard_++;
  popGuards_.emplace_back(id, std::move(mayPop));
  return id;
}

void Route::removePopGuard(int id) {
  // An id that is not registered, or was already removed, leaves the list unchanged.
  std::erase_if(popGuards_, [id](const auto& g) { return g.first == id; });
}

bool Route::backRequestAllowed() const {
  // The first refusal ends the loop, so guards after it are not asked this time.
  if (!canHandleBackRequest()) return false;
  // Iterating the copy keeps the loop valid if a guard erases an entry from popGuards_. A guard
  // removed during the loop is still asked this once.
  auto guards = popGuards_;  // a guard may remove itself
  for (auto& [id, mayPop] : guards) {
    if (!mayPop()) return false;
  }
  return true;
}

bool RouteHandle::isPresent() const {
  // The handle holds only a weak reference, so it reports false once the route object is gone as
  // well as when it is inactive.
  auto r = route_.lock();
  return r && r->isActive();
}

bool RouteHandle::remove(std::any result) const {
  auto r = route_.lock();
  // False when the route is gone or already finished, since finish clears its navigator.
  if (!r || !r->navigator()) return false;
  return r->navigator()->removeRoute(*r, std::move(result));
}

namespace {

// Lets the content of a route find the route it is built in.
class RouteScope final : public InheritedWidget {
 public:
  // canGoBack is true for every route but the bottom one. isTopPage marks the topmost opaque
  // route.
  RouteScope(RoutePtr route, bool canGoBack, bool isTopPage, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)),
        route(std::move(route)),
        canGoBack(canGoBack),
        isTopPage(isTopPage) {}
  const RoutePtr route;
  const bool canGoBack;
  const bool isTopPage;
  // Dependents rebuild only when one of these three values changes. For example, when the page
  // above is popped, the page below sees isTopPage turn true.
  bool updateShouldNotify(const InheritedWidget& old) const override {
    const auto& o = static_cast<const RouteScope&>(old);
    return o.route != route || o.canGoBack != canGoBack || o.isTopPage != isTopPage;
  }
};

// Builds the route's content below its scope; created once per route, so rebuilding the
// navigator does not rebuild the routes.
class RouteBody final : public StatelessWidget {
 public:
  explicit RouteBody(RoutePtr route) : route_(std::move(route)) {}
  // Building here puts the content below the RouteScope and FocusScope that the navigator wraps
  // around this body.
  WidgetPtr build(BuildContext& context) const override { return route_->buildContent(context); }

 private:
  RoutePtr route_;
};

}  // namespace

Route* routeOf(BuildContext& context) {
  // Uses getInherited, so callers of routeOf are not rebuilt when the scope changes. The two
  // lookups below do register a dependency.
  const auto* scope = context.getInherited<RouteScope>();
  return scope ? scope->route.get() : nullptr;
}

bool routeCanGoBack(BuildContext& context) {
  const auto* scope = context.dependOnInherited<RouteScope>();
  return scope && scope->canGoBack;
}

bool routeIsTopPage(BuildContext& context) {
  const auto* scope = context.dependOnInherited<RouteScope>();
  return scope && scope->isTopPage;
}

// --- Route kinds -------------------------------------------------------------------------------

PageRoute::PageRoute(Props p) : Route(std::move(p.name)), builder_(std::move(p.builder)) {
  if (!builder_) throw std::invalid_argument("PageRoute needs a builder");
}

WidgetPtr PageRoute::buildContent(BuildContext& context) {
  // Pages are opaque: the background keeps what lies below from showing through gaps.
  return make<ColoredBox>(
      {.color = Theme::of(context).scaffoldBackgroundColor, .child = builder_(context)});
}

RoutePtr makePageRoute(std::function<WidgetPtr(BuildContext&)> builder, std::string name) {
  return std::make_shared<PageRoute>(
      PageRoute::Props{.builder = std::move(builder), .name = std::move(name)});
}

ModalRoute::ModalRoute(std::string name, Color barrierColor, bool barrierDismissible)
    : Route(std::move(name)),
      barrierColor_(barrierColor),
      barrierDismissible_(barrierDismissible) {}

WidgetPtr ModalRoute::buildContent(BuildContext& context) {
  // A weak reference keeps the barrier's closure from holding the route alive. After finish,
  // navigator() is null and a tap does nothing.
  std::weak_ptr<Route> self = weak_from_this();
  // The barrier takes every tap that the modal content leaves, so nothing below reacts.
  auto barrier = make<GestureDetector>({
      .onTap =
          [self, dismissible = barrierDismissible_] {
            auto r = self.lock();
            // Dismissing removes the route with an empty result, the same value a waiter gets from
            // a plain pop.
            if (dismissible && r && r->navigator()) r->navigator()->removeRoute(*r);
          },
      .behavior = HitTestBehavior::opaque,
      .child = make<ColoredBox>({.color = barrierColor_}),
  });
  // The barrier is listed first, so the modal content is painted over it and takes hits before it.
  return make<Stack>({.fit = StackFit::expand, .children = {barrier, buildModal(context)}});
}

DialogRoute::DialogRoute(Props p)
    : ModalRoute(std::move(p.name), p.barrierColor, p.barrierDismissible),
      builder_(std::move(p.builder)) {
  if (!builder_) throw std::invalid_argument("DialogRoute needs a builder");
}

WidgetPtr DialogRoute::buildModal(BuildContext& context) {
  return builder_(context);
}

ModalBottomSheetRoute::ModalBottomSheetRoute(Props p)
    : ModalRoute(p.name, p.barrierColor, p.isDismissible), props_(std::move(p)) {
  if (!props_.builder) throw std::invalid_argument("ModalBottomSheetRoute needs a builder");
}

WidgetPtr ModalBottomSheetRoute::buildModal(BuildContext& context) {
  const Color background = props_.backgroundColor.value_or(Theme::of(context).cardColor);
  const bool scrollControlled = props_.isScrollControlled;
  auto sheet = make<Builder>({.builder = props_.builder});
  WidgetPtr surface = sheet;
  // A fully transparent background skips the rounded, shadowed and clipped surface, and the
  // builder's widget is used bare.
  if (background.alpha() != 0) {
    surface = make<Container>({
        .decoration = BoxDecoration{.color = background,
                                    .borderRadius = BorderRadius::only(16, 16, 0, 0),
                                    .boxShadow = elevationShadows(8)},
        .clip = true,
        .child = sheet,
    });
  }
  // Sheets are as wide as the navigator and only as tall as their content needs.
  return make<LayoutBuilder>(
      {.builder = [surface, scrollControlled](BuildContext&, const BoxConstraints& c) {
        // Without scroll control, the sheet is capped at 9/16 of the space. For example, a
        // 800-high space gives at most 450. With scroll control it may fill the whole height.
        const double maxHeight = scrollControlled ? c.maxHeight : c.maxHeight * 9 / 16;
        return make<Align>({
            .alignment = Alignment::bottomCenter(),
            .child = make<ConstrainedBox>(
                {.constraints = {c.maxWidth, c.maxWidth, 0, maxHeight}, .child = surface}),
        });
      }});
}

PopupRoute::PopupRoute(Props p)
    : ModalRoute(std::move(p.name), p.barrierColor, p.barrierDismissible),
      builder_(std::move(p.builder)) {
  if (!builder_) throw std::invalid_argument("PopupRoute needs a builder");
}

WidgetPtr PopupRoute::buildModal(BuildContext& context) {
  return builder_(context);
}

namespace routes {
RoutePredicate isFirst() {
  // Stops popUntil at the bottom route and stops removeBelowUntil before the bottom route.
  return [](const Route& r) { return r.isFirst(); };
}
RoutePredicate none() {
  // Never stops, so popUntil goes down to the last route and removeBelowUntil removes everything
  // below.
  return [](const Route&) { return false; };
}
}  // namespace routes

// --- Navigator ---------------------------------------------------------------------------------

std::unique_ptr<StateBase> Navigator::createState() const {
  return std::make_unique<NavigatorState>();
}

NavigatorState* Navigator::maybeOf(BuildContext& context) {
  // The context may itself be the navigator's element (its global key's context).
  if (auto* s = dynamic_cast<NavigatorState*>(static_cast<Element&>(context).state())) return s;
  return context.findAncestorStateOfType<NavigatorState>();
}

NavigatorState& Navigator::of(BuildContext& context) {
  if (auto* s = maybeOf(context)) return *s;
  throw std::logic_error("no Navigator above this widget");
}

NavigatorState::~NavigatorState() = default;

// Collects the Hero widgets that lie in the given route's subtree, with their elements. Heroes
// outside any route scope are left out.
std::vector<HeroElement> heroElementsOf(NavigatorState& navigator, Route& page) {
  std::vector<HeroElement> found;
  // Walks below the navigator, noting which route's scope each subtree is in.
  auto visit = [&](auto& self, Element& element, bool inPage) -> void {
    if (const auto* scope = dynamic_cast<const RouteScope*>(&element.widget())) {
      // A nested scope replaces the flag, so a subtree re-enters or leaves the page at each route
      // boundary.
      inPage = scope->route.get() == &page;
    }
    if (inPage) {
      if (const auto* hero = dynamic_cast<const Hero*>(&element.widget())) {
        found.push_back({hero, &element});
      }
    }
    element.visitChildren([&](Element& child) { self(self, child, inPage); });
  };
  visit(visit, static_cast<Element&>(navigator.context()), false);
  return found;
}

// Searches from the top, so a modal above a page still yields that page. Returns null when no
// route is opaque.
Route* NavigatorState::pageOnView() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if ((*it)->opaque()) return it->get();
  }
  return nullptr;
}

void NavigatorState::beforeChange() {
  // heroFlights_ is null until initState creates it.
  if (heroFlights_) heroFlights_->beforeChange(pageOnView());
}

void NavigatorState::initState() {
  // The hero flights are created before the first push, so even the initial route's change reaches
  // them.
  if (!widget().props.initialRoute) throw std::invalid_argument("Navigator needs an initial route");
  heroFlights_ = std::make_unique<HeroFlights>(*this);
  pushRoute(widget().props.initialRoute());
}

void NavigatorState::dispose() {
  // Whoever awaits a route of a navigator that goes away is released with no result.
  auto routes = std::move(stack_);
  stack_.clear();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
    (*it)->navigator_ = nullptr;
    (*it)->body_.reset();
    if (!(*it)->completer_.isCompleted()) (*it)->completer_.complete(std::any{});
  }
}

void NavigatorState::pushRoute(RoutePtr route) {
  if (!route) throw std::invalid_argument("push of a null route");
  // A route held by a navigator that is gone would never close.
  if (!mounted()) throw std::logic_error("push on a navigator that is not mounted");
  if (route->used_) throw std::logic_error("a route can be pushed only once");
  beforeChange();
  route->used_ = true;
  route->navigator_ = this;
  // A unique, increasing key per route lets KeyedSubtree keep each route's element state when
  // routes below it are removed.
  route->key_ = nextKey_++;
  // Each route is a focus scope of its own: a new route takes focus from the one below (keys
  // never reach a field under a dialog), Tab stays inside it, and focus goes back to where it
  // was when the route leaves.
  route->body_ = make<FocusScope>({.autofocus = true, .child = std::make_shared<RouteBody>(route)});
  stack_.push_back(std::move(route));
  changed();
}

bool NavigatorState::pop(std::any result) {
  // Never removes the last route. Returns false so the caller can handle the back request itself.
  if (stack_.size() <= 1) return false;
  beforeChange();
  finish(stack_.back(), std::move(result));
  changed();
  return true;
}

bool NavigatorState::maybePop(std::any result) {
  if (stack_.size() <= 1) return false;
  // Unlike pop, this asks the route and its guards first, so PopScope can block it.
  if (!stack_.back()->backRequestAllowed()) return false;
  return pop(std::move(result));
}

void NavigatorState::popUntil(const RoutePredicate& stop) {
  bool any = false;
  beforeChange();
  // For example, with A,B,C,D and routes::isFirst(), D, C and B are finished with empty results
  // and A stays.
  while (stack_.size() > 1 && !stop(*stack_.back())) {
    finish(stack_.back(), {});
    any = true;
  }
  // Listeners and hero flights hear of the change only if at least one route was finished.
  if (any) changed();
}

// Unlike pop, no minimum depth is kept, so this can also remove the bottom route.
bool NavigatorState::removeRoute(Route& route, std::any result) {
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [&](const RoutePtr& r) { return r.get() == &route; });
  if (it == stack_.end()) return false;
  beforeChange();
  finish(*it, std::move(result));
  changed();
  return true;
}

void NavigatorState::removeBelowUntil(Route& above, const RoutePredicate& keep) {
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [&](const RoutePtr& r) { return r.get() == &above; });
  if (it == stack_.end()) return;
  size_t index = size_t(it - stack_.begin());
  bool any = false;
  beforeChange();
  // index always points at `above`, which moves down by one with each erase. For example, with
  // A,B,C,D, above D and routes::isFirst(), C and B go and A,D remain.
  while (index > 0 && !keep(*stack_[index - 1])) {
    finish(stack_[index - 1], {});
    --index;
    any = true;
  }
  if (any) changed();
}

void NavigatorState::finish(RoutePtr route, std::any result) {
  // route is taken by value, so this copy keeps the route alive after erase drops the stack's
  // pointer. Callers pass references into stack_.
  std::erase(stack_, route);
  route->navigator_ = nullptr;
  route->popGuards_.clear();
  route->body_.reset();
  // A route completes at most once. A later finish or the destructor keeps the first result.
  if (!route->completer_.isCompleted()) route->completer_.complete(std::move(result));
}

void NavigatorState::changed() {
  // Skips the hero update, rebuild and callback when unmounted, as during dispose.
  if (!mounted()) return;
  if (heroFlights_) heroFlights_->afterChange(pageOnView());
  setState();
  if (widget().props.onChanged) widget().props.onChanged();
}

WidgetPtr NavigatorState::build(BuildContext&) {
  // Routes below the topmost opaque one are kept (with their state) but neither painted nor
  // hit.
  size_t firstShown = 0;
  // If no route is opaque, firstShown stays 0 and every route is shown.
  for (size_t i = stack_.size(); i-- > 0;) {
    if (stack_[i]->opaque()) {
      firstShown = i;
      break;
    }
  }
  WidgetList children;
  children.reserve(stack_.size());
  for (size_t i = 0; i < stack_.size(); ++i) {
    const RoutePtr& r = stack_[i];
    // For example, with three routes where only the middle one is opaque, firstShown is 1: route 0
    // is offstage, route 1 is the top page, and route 2 is painted over it.
    children.push_back(make<KeyedSubtree>({
        .key = valueKey(r->key_),
        .child = make<Offstage>({
            .offstage = i < firstShown,
            .child = std::make_shared<RouteScope>(r, i > 0, i == firstShown, r->body_),
        }),
    }));
  }
  return heroFlights_->wrap(
      make<Stack>({.fit = StackFit::expand, .children = std::move(children)}));
}

// --- PopScope ----------------------------------------------------------------------------------

namespace {
class PopScopeState final : public State<PopScope> {
 public:
  // Runs again when dependencies change. The early return keeps the same route from getting a
  // second guard.
  void didChangeDependencies() override {
    Route* r = routeOf(context());
    if (r == route_) return;
    unregister();
    route_ = r;
    if (route_) {
      // Reads widget().props each time it is asked, so the latest canPop applies. Captures this,
      // so unregister in dispose must remove it.
      guard_ = route_->addPopGuard([this] {
        if (widget().props.canPop) return true;
        if (widget().props.onPopRefused) widget().props.onPopRefused();
        return false;
      });
    }
  }
  void dispose() override { unregister(); }
  WidgetPtr build(BuildContext&) override { return widget().props.child; }

 private:
  void unregister() {
    // guard_ of 0 means no guard is registered.
    if (route_ && guard_) route_->removePopGuard(guard_);
    route_ = nullptr;
    guard_ = 0;
  }
  Route* route_ = nullptr;
  int guard_ = 0;
};
}  // namespace

std::unique_ptr<StateBase> PopScope::createState() const {
  return std::make_unique<PopScopeState>();
}

}  // namespace toolkit
