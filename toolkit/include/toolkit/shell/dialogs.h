// Dialog surfaces and the calls that open dialogs and bottom sheets on a navigator. Each call
// returns the result future and the route handle, so that the opener can later close exactly
// the route it opened (and nothing else if the user closed it already).
#pragma once

#include <optional>
#include <stdexcept>

#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/key.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

// A raised card centred in the navigator's area, at least 280 wide, kept `insetPadding` from
// the edges. Colour: the theme's card colour unless given.
class Dialog final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    std::optional<Color> backgroundColor;
    double elevation = 24;
    BorderRadius borderRadius = BorderRadius::circular(28);
    EdgeInsets insetPadding = EdgeInsets::symmetric(40, 24);
    WidgetPtr child;
  };
  explicit Dialog(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// A dialog with a title, content and a row of actions at the end (any of them may be absent).
// Title in the theme's title style, content in its body style, both in the on-surface colour.
class AlertDialog final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    WidgetPtr title;
    WidgetPtr content;
    WidgetList actions;
    std::optional<Color> backgroundColor;
    std::optional<BorderRadius> borderRadius;  // unset: Dialog's default
    EdgeInsets titlePadding = EdgeInsets::fromLTRB(24, 24, 24, 0);
    EdgeInsets contentPadding = EdgeInsets::fromLTRB(24, 16, 24, 24);
    EdgeInsets actionsPadding = EdgeInsets::fromLTRB(16, 0, 16, 16);
  };
  explicit AlertDialog(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

struct DialogOptions {
  std::function<WidgetPtr(BuildContext&)> builder;  // required
  bool barrierDismissible = true;
  Color barrierColor = kDefaultBarrierColor;
};

struct BottomSheetOptions {
  std::function<WidgetPtr(BuildContext&)> builder;  // required
  std::optional<Color> backgroundColor;             // colors::transparent: the content's own
  bool isDismissible = true;
  bool isScrollControlled = false;
  Color barrierColor = kDefaultBarrierColor;
};

// Opens a dialog on the navigator of `context` (throws std::logic_error when there is none).
template <class T = std::monostate>
PushedRoute<T> showDialog(BuildContext& context, DialogOptions options) {
  return Navigator::of(context).push<T>(std::make_shared<DialogRoute>(
      DialogRoute::Props{.builder = std::move(options.builder),
                         .barrierDismissible = options.barrierDismissible,
                         .barrierColor = options.barrierColor}));
}

// Opens a modal bottom sheet on the navigator of `context`.
template <class T = std::monostate>
PushedRoute<T> showModalBottomSheet(BuildContext& context, BottomSheetOptions options) {
  return Navigator::of(context).push<T>(std::make_shared<ModalBottomSheetRoute>(
      ModalBottomSheetRoute::Props{.builder = std::move(options.builder),
                                   .backgroundColor = options.backgroundColor,
                                   .isDismissible = options.isDismissible,
                                   .isScrollControlled = options.isScrollControlled,
                                   .barrierColor = options.barrierColor}));
}

// The same through a navigator key, for code without a context of its own. Throws
// std::logic_error when no navigator holds the key.
inline BuildContext& navigatorContext(const GlobalKey<NavigatorState>& navigator) {
  BuildContext* c = navigator.currentContext();
  if (!c) throw std::logic_error("the navigator key is not mounted");
  return *c;
}
template <class T = std::monostate>
PushedRoute<T> showDialog(const GlobalKey<NavigatorState>& navigator, DialogOptions options) {
  return showDialog<T>(navigatorContext(navigator), std::move(options));
}
template <class T = std::monostate>
PushedRoute<T> showModalBottomSheet(const GlobalKey<NavigatorState>& navigator,
                                    BottomSheetOptions options) {
  return showModalBottomSheet<T>(navigatorContext(navigator), std::move(options));
}

}  // namespace toolkit
