/*
 * Shows popup menus as navigator routes and provides a button that opens one. showMenuAt converts
 * the anchor to navigator coordinates, picks the entry that takes keyboard focus, and pushes a
 * PopupRoute whose builder makes a MenuSurface. An entry tap removes that route with the entry's
 * index as its result. MenuSurface lays out the entries, sums the menu's height itself, and places
 * the menu over the anchor inside the navigator's area. PopupMenuButtonCore builds an InkWell or
 * an icon button that opens such a menu and routes the result to the selection or cancel callback.
 */
#include "toolkit/controls/popup_menu.h"

#include <algorithm>
#include <any>

#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/input/focus.h"
#include "toolkit/input/keys.h"
#include "toolkit/painting/shadow.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/builder.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

constexpr double kMenuMargin = 8;  // kept free between the menu and the navigator's edges
// Vertical padding at the menu's top and bottom, counted twice in the height sum.
constexpr double kMenuPadding = 8;
// Height of each divider row, used both for drawing and for the height sum.
constexpr double kDividerHeight = 16;

// The menu placed in the navigator's area; `anchor` is in the navigator's coordinates.
class MenuSurface final : public StatelessWidget {
 public:
  struct Props {
    Rect anchor{};
    std::vector<MenuEntryLook> entries{};
    MenuOptions options{};
    // Shared slot through which entries reach their own route; showMenuAt fills it after the route
    // is built.
    std::shared_ptr<std::weak_ptr<Route>> route{};
    // The entry that has keyboard focus when the menu opens.
    FocusNodePtr firstFocus{};
    // Index of the entry that receives firstFocus, or -1 when no entry can take focus.
    int firstFocusIndex = -1;
  };
  explicit MenuSurface(Props p) : StatelessWidget(nullptr), props(std::move(p)) {}
  const Props props;

  WidgetPtr build(BuildContext& context) const override {
    const ThemeData& theme = Theme::of(context);
    TextStyle text = theme.textTheme.bodyLarge;
    text.color = theme.colorScheme.onSurface;

    // The height is summed by hand so the layout builder can place the menu before the menu is
    // laid out. For example, two 48-high entries and a divider give 16 + 96 + 16 = 128.
    double height = 2 * kMenuPadding;
    WidgetList rows;
    for (size_t i = 0; i < props.entries.size(); ++i) {
      const MenuEntryLook& e = props.entries[i];
      if (e.divider) {
        height += kDividerHeight;
        rows.push_back(make<Divider>({.height = kDividerHeight}));
        continue;
      }
      height += e.height;
      TextStyle style = text;
      // Disabled entries are dimmed to 0.38 and get no tap handler below.
      if (!e.enabled) style.color = style.color.withOpacity(0.38);
      // Each entry is held to exactly its height, matching the sum above.
      WidgetPtr row = make<ConstrainedBox>(
          {.constraints = {.minHeight = e.height, .maxHeight = e.height},
           .child = make<Padding>(
               {.padding = EdgeInsets::symmetric(12, 0),
                .child = make<Align>(
                    {.alignment = Alignment::centerLeft(),
                     .child = make<IconTheme>(
                         {.data = {.color = style.color},
                          .child = make<DefaultTextStyle>(
                              {.style = style, .maxLines = 1, .child = e.child})})})})});
      std::function<void()> choose;
      if (e.enabled) {
        // The route is held weakly, so once it is gone a tap does nothing. Removing the route
        // passes the entry's index as its result.
        choose = [route = props.route, index = int(i)] {
          if (auto r = route->lock()) RouteHandle(r).remove(std::any(index));
        };
      }
      // Only the entry chosen in showMenuAt gets the focus node that has asked for focus.
      row =
          make<InkWell>({.onTap = choose,
                         .overlayColor = text.color,
                         .focusNode = int(i) == props.firstFocusIndex ? props.firstFocus : nullptr,
                         .child = row});
      // The entry at the initial index gets an 8% tint of the text colour.
      if (props.options.initialIndex && *props.options.initialIndex == int(i)) {
        row = make<ColoredBox>({.color = text.color.withOpacity(0.08), .child = row});
      }
      rows.push_back(row);
    }

    // A given width fixes the menu's width. Otherwise the menu takes the width of its widest
    // entry, between 112 and 280.
    const BoxConstraints widths = props.options.width
                                      ? BoxConstraints::tightFor(*props.options.width)
                                      : BoxConstraints{.minWidth = 112, .maxWidth = 280};
    WidgetPtr menu = make<ConstrainedBox>(
        {.constraints = widths,
         .child = make<IntrinsicWidth>(
             {.child = make<Padding>(
                  {.padding = EdgeInsets::symmetric(0, kMenuPadding),
                   .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                          .crossAxisAlignment = CrossAxisAlignment::stretch,
                                          .children = std::move(rows)})})})});
    const BorderRadius radius = BorderRadius::circular(4);
    menu =
        make<DecoratedBox>({.decoration = {.color = props.options.color.value_or(theme.cardColor),
                                           .borderRadius = radius,
                                           .boxShadow = elevationShadows(props.options.elevation)},
                            .child = make<ClipRRect>({.borderRadius = radius, .child = menu})});

    // Up and down walk the entries like Shift+Tab and Tab (disabled ones are skipped).
    menu = make<Focus>({.skipTraversal = true,
                        .onKey =
                            [](const KeyEvent& e) {
                              // Key releases are not handled; only presses of down and up are
                              // consumed, and everything else passes on.
                              if (e.kind == KeyEventKind::up) return false;
                              FocusManager* focus = FocusManager::maybeInstance();
                              if (!focus) return false;
                              if (e.keyCode == keys::down) return focus->nextFocus(), true;
                              if (e.keyCode == keys::up) return focus->previousFocus(), true;
                              return false;
                            },
                        .debugLabel = "menu",
                        .child = menu});

    const Rect anchor = props.anchor;
    return make<LayoutBuilder>({.builder = [anchor, height, menu](BuildContext&,
                                                                  const BoxConstraints& c) {
      // For example, in an area 600 high, a 200-high menu anchored at top 500 moves up to 600 − 8
      // − 200 = 392. For a menu taller than the area, max keeps the top at the margin.
      const Size area = c.biggest();
      // Over the anchor, moved up as far as needed to stay inside the area.
      double top = std::clamp(anchor.top, kMenuMargin,
                              std::max(kMenuMargin, area.height - kMenuMargin - height));
      Positioned::Props place{.top = top};
      // An anchor centred in the right half lines the menu's right edge up with the anchor's right
      // edge. For example, an anchor ending at 380 in a 400-wide area gives right 20. Otherwise
      // the menu starts at the anchor's left edge; both cases keep at least the margin.
      if (anchor.center().dx > area.width / 2) {
        place.right = std::max(kMenuMargin, area.width - anchor.right);
      } else {
        place.left = std::max(kMenuMargin, anchor.left);
      }
      // The menu is never taller than the area less both margins, and the clip cuts off whatever
      // does not fit.
      place.child = make<ConstrainedBox>(
          {.constraints = {.maxHeight = std::max(0.0, area.height - 2 * kMenuMargin)},
           .child = make<ClipRect>({.child = menu})});
      // The expanding stack fills the navigator's area, so the Positioned offsets are measured
      // from its edges.
      return make<Stack>({.fit = StackFit::expand,
                          .children = {SizedBox::shrink(), make<Positioned>(std::move(place))}});
    }});
  }
};

class PopupMenuButtonCore final : public StatefulWidget {
 public:
  explicit PopupMenuButtonCore(KeyPtr key, PopupMenuButtonLook look)
      : StatefulWidget(std::move(key)), look(std::move(look)) {}
  const PopupMenuButtonLook look;
  std::unique_ptr<StateBase> createState() const override;
};

class PopupMenuButtonCoreState final : public State<PopupMenuButtonCore> {
 public:
  WidgetPtr build(BuildContext&) override {
    const auto& look = widget().look;
    std::function<void()> open;
    // A disabled button gets an empty handler, so a tap does nothing.
    if (look.enabled) open = [this] { openMenu(); };
    // A custom child becomes tappable through a plain InkWell; otherwise an IconButton shows the
    // look's icon or Icons::moreVert.
    if (look.child) return make<InkWell>({.onTap = open, .child = look.child});
    return make<IconButton>({.icon = look.icon ? look.icon : make<Icon>({.icon = Icons::moreVert}),
                             .onPressed = open,
                             .iconSize = look.iconSize,
                             .color = look.iconColor});
  }

 private:
  void openMenu() {
    // The entries, their values and the handler of this very opening belong together, even if
    // the button is rebuilt while the menu is open.
    const PopupMenuButtonLook look = widget().look;
    std::vector<MenuEntryLook> entries =
        look.entries ? look.entries(context()) : std::vector<MenuEntryLook>{};
    // No entries means no menu and no onOpened call.
    if (entries.empty()) return;
    MenuOptions options = look.menu;
    // The highlighted index is asked for at opening time, so it reflects the current selection.
    if (look.initialIndex) options.initialIndex = look.initialIndex();
    const RenderBox* box = context().findRenderObject();
    const Rect anchor = box ? box->globalRect() : Rect{};
    // Called before the menu is pushed.
    if (look.onOpened) look.onOpened();
    showMenuAt(context(), anchor, std::move(entries), options)
        .then(whenMounted([look](std::optional<int> chosen) {
          if (chosen) {
            if (look.onSelectedIndex) look.onSelectedIndex(*chosen);
          } else if (look.onCanceled) {
            look.onCanceled();
          }
        }));
  }
};

std::unique_ptr<StateBase> PopupMenuButtonCore::createState() const {
  return std::make_unique<PopupMenuButtonCoreState>();
}

}  // namespace

Future<std::optional<int>> showMenuAt(BuildContext& context, Rect anchor,
                                      std::vector<MenuEntryLook> entries, MenuOptions options) {
  NavigatorState& navigator = Navigator::of(context);
  // The navigator may not sit at the window's origin (a width-limited app is centred).
  Offset origin{};
  // For example, with the navigator's origin at (100, 0) in the window, an anchor at left 150
  // becomes left 50 in the navigator.
  if (const RenderBox* area = navigator.context().findRenderObject())
    origin = area->localToGlobal();
  auto holder = std::make_shared<std::weak_ptr<Route>>();
  // Keyboard focus goes into the menu: to the highlighted entry, else the first enabled one.
  int focusIndex = -1;
  // The highlighted entry is used only when it is in range, enabled and not a divider. Otherwise
  // the first enabled entry that is not a divider is taken; for a divider, a disabled entry and an
  // enabled entry, that gives 2.
  if (options.initialIndex && *options.initialIndex >= 0 &&
      size_t(*options.initialIndex) < entries.size() &&
      entries[size_t(*options.initialIndex)].enabled &&
      !entries[size_t(*options.initialIndex)].divider) {
    focusIndex = *options.initialIndex;
  }
  for (size_t i = 0; focusIndex < 0 && i < entries.size(); ++i) {
    if (entries[i].enabled && !entries[i].divider) focusIndex = int(i);
  }
  // The node is created even when no entry can take focus; it then goes to no entry and requests
  // nothing.
  FocusNodePtr firstFocus = makeFocusNode({.debugLabel = "menu entry"});
  // Honoured once the entry is mounted.
  if (focusIndex >= 0) firstFocus->requestFocus();
  // The builder holds its own copies of the entries and options, so the menu does not depend on
  // the caller's values after this call.
  auto route = std::make_shared<PopupRoute>(PopupRoute::Props{
      .builder =
          [anchor = anchor.shift(-origin), entries = std::move(entries), options, holder,
           firstFocus, focusIndex](BuildContext&) {
            return make<MenuSurface>(MenuSurface::Props{.anchor = anchor,
                                                        .entries = entries,
                                                        .options = options,
                                                        .route = holder,
                                                        .firstFocus = firstFocus,
                                                        .firstFocusIndex = focusIndex});
          },
      .name = "menu"});
  *holder = route;
  // The holder is filled before the push, so entries built by the route can already reach it. The
  // returned future completes with the route's result.
  return navigator.push<int>(route).result;
}

WidgetPtr buildPopupMenuButton(KeyPtr key, PopupMenuButtonLook look) {
  return std::make_shared<const PopupMenuButtonCore>(std::move(key), std::move(look));
}

}  // namespace toolkit
