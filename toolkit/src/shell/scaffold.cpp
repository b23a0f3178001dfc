/*
 * Lays out a page: app bar on top, body filling the middle, bottom navigation bar below, with a
 * floating button and the current snack bar stacked over the body's lower edge. A scaffold
 * registers with the nearest snack bar messenger as a host only while it is the top page of its
 * route and not inside another scaffold. While any scaffold hosts, the messenger does not place
 * the message itself. The back button, app bar and bottom navigation bar are built from props,
 * with fallbacks from the app bar theme and the color scheme.
 */
#include "toolkit/shell/scaffold.h"

#include "toolkit/shell/icon_glyph.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/media_query.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

class ScaffoldState final : public State<Scaffold> {
 public:
  void didChangeDependencies() override {
    SnackBarMessengerState* messenger = SnackBarMessenger::maybeOf(context());
    // Hosting needs a messenger, the top page of a route, and no enclosing scaffold, so a nested
    // scaffold never shows the message twice.
    const bool hosting = messenger && routeIsTopPage(context()) &&
                         !context().findAncestorStateOfType<ScaffoldState>();
    // Unregisters from the old messenger when the messenger changed or hosting ended, before the
    // new one is stored. setHost ignores a repeated registration.
    if (messenger_ && (messenger_ != messenger || !hosting)) messenger_->setHost(this, false);
    messenger_ = messenger;
    hosting_ = hosting;
    if (messenger_ && hosting_) messenger_->setHost(this, true);
  }

  void dispose() override {
    // Leaves the messenger's host list, so it takes over showing the message once no scaffold is
    // left.
    if (messenger_) messenger_->setHost(this, false);
  }

  WidgetPtr build(BuildContext& context) override {
    const Scaffold::Props& props = widget().props;
    const ThemeData& theme = Theme::of(context);
    // Only the hosting scaffold reads the snack bar. Reading it also makes the scaffold depend on
    // the messenger's scope, so it rebuilds when the message changes.
    WidgetPtr snackBar = hosting_ ? currentSnackBarOf(context) : nullptr;
    WidgetPtr body = props.body ? props.body : SizedBox::expand();
    // The body is wrapped in a stack only when there is something to float over it.
    if (props.floatingActionButton || snackBar) {
      // The floating button rides above a snack bar rather than hiding behind it.
      WidgetList bottom;
      if (props.floatingActionButton) {
        bottom.push_back(make<Align>({
            .alignment = Alignment::centerRight(),
            .child = make<Padding>(
                {.padding = EdgeInsets::all(16), .child = props.floatingActionButton}),
        }));
      }
      // The snack bar comes after the button in the bottom column, so the button sits just above
      // the bar.
      if (snackBar) bottom.push_back(snackBar);
      body = make<Stack>({
          .fit = StackFit::expand,
          .children = {body, make<Positioned>({
                                 .left = 0,
                                 .right = 0,
                                 .bottom = 0,
                                 .child = make<Column>({
                                     .mainAxisSize = MainAxisSize::min,
                                     .crossAxisAlignment = CrossAxisAlignment::stretch,
                                     .children = std::move(bottom),
                                 }),
                             })},
      });
    }
    WidgetList column;
    // When extending behind, the app bar is left out of the column so the body gets the full
    // height. The app bar is then overlaid at the top below.
    if (props.appBar && !props.extendBodyBehindAppBar) column.push_back(props.appBar);
    column.push_back(make<Expanded>({.child = body}));
    if (props.bottomNavigationBar) column.push_back(props.bottomNavigationBar);
    WidgetPtr content = make<Column>(
        {.crossAxisAlignment = CrossAxisAlignment::stretch, .children = std::move(column)});
    if (props.appBar && props.extendBodyBehindAppBar) {
      content = make<Stack>({
          .fit = StackFit::expand,
          .children = {content,
                       make<Positioned>({.left = 0, .top = 0, .right = 0, .child = props.appBar})},
      });
    }
    return make<ColoredBox>(
        {.color = props.backgroundColor.value_or(theme.scaffoldBackgroundColor), .child = content});
  }

 private:
  SnackBarMessengerState* messenger_ = nullptr;
  bool hosting_ = false;
};

}  // namespace

std::unique_ptr<StateBase> Scaffold::createState() const {
  return std::make_unique<ScaffoldState>();
}

WidgetPtr BackButton::build(BuildContext& context) const {
  auto onPressed = props.onPressed;
  // The context is captured by pointer and checked as mounted at tap time, before it is used.
  BuildContext* ctx = &context;
  return make<GestureDetector>({
      .onTap =
          [onPressed, ctx] {
            // A given onPressed replaces popping entirely.
            if (onPressed) {
              onPressed();
            } else if (ctx->mounted()) {
              // maybePop honors pop guards. Without a navigator above, the tap does nothing.
              if (NavigatorState* nav = Navigator::maybeOf(*ctx)) nav->maybePop();
            }
          },
      .behavior = HitTestBehavior::opaque,
      .child = make<SizedBox>({
          .width = 48,
          .height = 48,
          .child = make<Center>(
              {.child = make<IconGlyph>({.codepoint = glyphs::arrowBack, .color = props.color})}),
      }),
  });
}

WidgetPtr AppBar::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const AppBarTheme& bar = theme.appBarTheme;
  // Resolution order for each value is props, then the app bar theme, then the color scheme or a
  // default.
  const Color background =
      props.backgroundColor.value_or(bar.backgroundColor.value_or(theme.colorScheme.surface));
  const Color foreground =
      props.foregroundColor.value_or(bar.foregroundColor.value_or(theme.colorScheme.onSurface));
  const Color iconColor = props.iconColor.value_or(bar.iconColor.value_or(foreground));
  const double elevation = props.elevation.value_or(bar.elevation.value_or(0));
  // The fallback style is titleLarge recolored to the resolved foreground.
  TextStyle titleStyle = props.titleTextStyle.value_or(bar.titleTextStyle.value_or([&] {
    TextStyle s = theme.textTheme.titleLarge;
    s.color = foreground;
    return s;
  }()));
  TextStyle iconStyle = titleStyle;
  iconStyle.color = iconColor;

  WidgetPtr leading = props.leading;
  // A back button is added only when none was given, automatic leading is on, and the route is not
  // the bottom one.
  if (!leading && props.automaticallyImplyLeading && routeCanGoBack(context)) {
    leading = make<BackButton>();
  }
  WidgetList row;
  if (leading) {
    row.push_back(make<Padding>({
        .padding = EdgeInsets::only(4),
        .child = make<DefaultTextStyle>({.style = iconStyle, .child = leading}),
    }));
  }
  row.push_back(make<Expanded>({
      .child = make<Padding>({
          .padding = EdgeInsets::symmetric(leading ? 12 : 16, 0),
          .child = make<Align>({
              .alignment = props.centerTitle ? Alignment::center() : Alignment::centerLeft(),
              .child = make<DefaultTextStyle>({.style = titleStyle,
                                               .softWrap = false,
                                               .overflow = TextOverflow::ellipsis,
                                               .maxLines = 1,
                                               .child = props.title}),
          }),
      }),
  }));
  if (!props.actions.empty()) {
    row.push_back(make<Padding>({
        .padding = EdgeInsets::only(0, 0, 8),
        .child = make<DefaultTextStyle>({
            .style = iconStyle,
            .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = props.actions}),
        }),
    }));
  }
  // The top inset is added as padding, so the bar's full height is toolbarHeight plus the inset
  // and the toolbar clears it.
  const double top = MediaQuery::of(context).padding.top;
  return make<Container>({
      .padding = EdgeInsets::only(0, top),
      .decoration = BoxDecoration{.color = background, .boxShadow = elevationShadows(elevation)},
      .child =
          make<SizedBox>({.height = props.toolbarHeight, .child = make<Row>({.children = row})}),
  });
}

WidgetPtr BottomNavigationBar::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const Color selected = props.selectedItemColor.value_or(theme.colorScheme.primary);
  const Color unselected =
      props.unselectedItemColor.value_or(theme.colorScheme.onSurface.withOpacity(0.6));
  WidgetList items;
  for (size_t i = 0; i < props.items.size(); ++i) {
    const auto& item = props.items[i];
    // A currentIndex outside the items leaves every item unselected.
    const bool isCurrent = int(i) == props.currentIndex;
    TextStyle style = theme.textTheme.bodySmall;
    style.color = isCurrent ? selected : unselected;
    style.fontSize = isCurrent ? 14 : 12;
    // activeIcon is used only for the current item. Others fall back to icon.
    WidgetPtr icon = isCurrent && item.activeIcon ? item.activeIcon : item.icon;
    auto onTap = props.onTap;
    items.push_back(make<Expanded>({
        .child = make<GestureDetector>({
            .onTap =
                [onTap, i] {
                  // The index is captured by value, so each item reports its own position.
                  if (onTap) onTap(int(i));
                },
            .behavior = HitTestBehavior::opaque,
            .child = make<DefaultTextStyle>({
                .style = style,
                .maxLines = 1,
                .child = make<Column>({
                    .mainAxisAlignment = MainAxisAlignment::center,
                    .spacing = 2,
                    .children = {icon ? icon : SizedBox::square(24),
                                 make<Text>(
                                     {.data = item.label, .overflow = TextOverflow::ellipsis})},
                }),
            }),
        }),
    }));
  }
  // The bottom inset pads below the 56-high row.
  const double bottom = MediaQuery::of(context).padding.bottom;
  return make<Container>({
      .padding = EdgeInsets::only(0, 0, 0, bottom),
      .decoration = BoxDecoration{.color = props.backgroundColor.value_or(theme.cardColor),
                                  .boxShadow = elevationShadows(props.elevation)},
      .child = make<SizedBox>({.height = 56, .child = make<Row>({.children = std::move(items)})}),
  });
}

}  // namespace toolkit
