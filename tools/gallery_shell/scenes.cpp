/*
 * Builds the shell gallery's scenes around a small sample chat app: light and dark themes, a home
 * screen with cards and a stateful bottom navigation bar, and helpers that open a dialog, a modal
 * bottom sheet, a snack bar or a pushed page. The helpers hold no widgets of the app and reach it
 * only through the Keys that makeApp attaches to the App as its navigator and messenger keys.
 * onApp pairs each scene with gallery_common::withApp, handing it makeApp, the navigator key
 * accessor and the scene's action, and scenes() lists the results in order.
 */
#include "scenes.h"

#include <functional>
#include <utility>

#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/icon_glyph.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace gallery_shell {

using namespace toolkit;
using namespace std::chrono_literals;

namespace {

// The one brand colour: both themes use it as primary and at 30% opacity as secondary, and the
// light theme also uses it as surface.
constexpr Color kPrimary{0xFF2884DF};

// Starts from the theme fromColorScheme derives and then overrides only the scaffold background,
// the input borders (outlined, radius 28) and the app bar (white, elevation 4, black icons, grey
// 18-point title); these later assignments replace whatever was derived.
ThemeData lightTheme() {
  ThemeData t = ThemeData::fromColorScheme(ColorScheme::light(
      {.primary = kPrimary, .secondary = kPrimary.withOpacity(0.3), .surface = kPrimary}));
  t.scaffoldBackgroundColor = colors::white;
  t.inputDecorationTheme = {.border = {.kind = InputBorderStyle::Kind::outline, .radius = 28}};
  TextStyle title;
  title.color = colors::grey;
  title.fontSize = 18;
  t.appBarTheme = {.backgroundColor = colors::white,
                   .elevation = 4,
                   .iconColor = colors::black,
                   .titleTextStyle = title};
  return t;
}

// Mirrors lightTheme with dark surfaces but sets no inputDecorationTheme, so dark inputs keep the
// border fromColorScheme gives them.
ThemeData darkTheme() {
  ThemeData t = ThemeData::fromColorScheme(ColorScheme::dark(
      {.primary = kPrimary, .secondary = kPrimary.withOpacity(0.3), .surface = Color(0xFF1E1E1E)}));
  t.scaffoldBackgroundColor = Color(0xFF121212);
  TextStyle title;
  title.color = colors::white.withOpacity(0.7);
  title.fontSize = 18;
  t.appBarTheme = {.backgroundColor = Color(0xFF1E1E1E),
                   .elevation = 4,
                   .iconColor = colors::white,
                   .titleTextStyle = title};
  return t;
}

// Shorthand for a single-style Text: 16-point, normal weight and no explicit colour unless given.
WidgetPtr text(std::string s, std::optional<Color> color = {}, double size = 16,
               FontWeight weight = FontWeight::normal) {
  return make<Text>(
      {.data = std::move(s), .style = {.fontSize = size, .weight = weight, .color = color}});
}

// A flat text button (the real buttons come with the controls).
WidgetPtr textButton(std::string s, Color color) {
  // onTap is an empty lambda, so taps are caught but change nothing; the padding puts 12 by 8
  // around an 18-point label.
  return make<GestureDetector>({
      .onTap = [] {},
      .child = make<Padding>(
          {.padding = EdgeInsets::symmetric(12, 8), .child = text(std::move(s), color, 18)}),
  });
}

class HomeScreen final : public StatefulWidget {
 public:
  std::unique_ptr<StateBase> createState() const override;
};

class HomeScreenState final : public State<HomeScreen> {
 public:
  // The theme is read on every build, so card colour and icon tint follow whichever of the light
  // or dark theme the App chose.
  WidgetPtr build(BuildContext& context) override {
    const ThemeData& theme = Theme::of(context);
    auto item = [](char32_t glyph, std::string label) {
      return BottomNavigationBarItem{.icon = make<IconGlyph>({.codepoint = glyph}),
                                     .label = std::move(label)};
    };
    WidgetList cards;
    // Each listed string becomes one card: padded by 16, rounded by 12, shadowed at elevation 2,
    // with a 32-point person glyph beside the text.
    for (const char* name : {"Ploy, 24", "Sokha, 27", "Anan, 31"}) {
      cards.push_back(make<Container>({
          .padding = EdgeInsets::all(16),
          .decoration = BoxDecoration{.color = theme.cardColor,
                                      .borderRadius = BorderRadius::circular(12),
                                      .boxShadow = elevationShadows(2)},
          .margin = EdgeInsets::symmetric(16, 6),
          .child = make<Row>({.spacing = 12,
                              .children = {make<IconGlyph>({.codepoint = glyphs::person,
                                                            .size = 32,
                                                            .color = theme.colorScheme.primary}),
                                           text(name, theme.colorScheme.onSurface)}}),
      }));
    }
    // Only the bottom bar's currentIndex reads tab_; the body is the same card column on every
    // tab. Tapping an item runs setState, so the bar rebuilds with the tapped index selected. The
    // floating button is a 56 by 56 circle with no tap handler.
    return make<Scaffold>({
        .appBar = make<AppBar>({
            .title = text("Orvella Chat"),
            .actions = {make<Padding>({.padding = EdgeInsets::all(12),
                                       .child = make<IconGlyph>({.codepoint = glyphs::search})}),
                        make<Padding>(
                            {.padding = EdgeInsets::all(12),
                             .child = make<IconGlyph>({.codepoint = glyphs::notifications})})},
        }),
        .body = make<Padding>({.padding = EdgeInsets::only(0, 10),
                               .child = make<Column>({.children = std::move(cards)})}),
        .bottomNavigationBar = make<BottomNavigationBar>({
            .items = {item(glyphs::home, "Discover"), item(glyphs::chat, "Chats"),
                      item(glyphs::person, "Profile")},
            .currentIndex = tab_,
            .onTap = [this](int i) { setState([&] { tab_ = i; }); },
        }),
        .floatingActionButton = make<Container>({
            .decoration = BoxDecoration{.color = theme.colorScheme.primary,
                                        .shape = BoxShape::circle,
                                        .boxShadow = elevationShadows(6)},
            .width = 56,
            .height = 56,
            .child = make<Center>(
                {.child = make<IconGlyph>({.codepoint = glyphs::add, .color = colors::white})}),
        }),
    });
  }

 private:
  // Index into the three bottom bar items, starting at the first; changed only inside setState
  // from the bar's onTap.
  int tab_ = 0;
};

// Returns a new state on each call; tab_ lives in that state object rather than in the widget.
std::unique_ptr<StateBase> HomeScreen::createState() const {
  return std::make_unique<HomeScreenState>();
}

// Page content for the pushed_page scene, which pushes it over the home screen.
WidgetPtr detailPage() {
  return make<Scaffold>({
      .appBar = make<AppBar>({.title = text("Profile")}),
      .body = make<Center>({.child = text("A pushed page shows a back arrow")}),
  });
}

// Opens the alert through the navigator key, so it can be called from outside the widget tree; the
// builder gets the dialog's own context and takes the theme from it, so the button colours match
// light or dark.
void openDialog(const Keys& keys) {
  showDialog(
      keys.navigator, {.builder = [](BuildContext& context) {
        const ThemeData& theme = Theme::of(context);
        return make<AlertDialog>({
            .title = make<Row>(
                {.spacing = 10,
                 .children = {make<Container>({
                                  .decoration = BoxDecoration{.color = Color(0xFFFFC107),
                                                              .shape = BoxShape::circle},
                                  .width = 40,
                                  .height = 40,
                                  .child = make<Center>(
                                      {.child = text("?", colors::white, 22, FontWeight::bold)}),
                              }),
                              make<Expanded>({.child = text("Are you sure?", {}, 22)})}}),
            .content = text("Do you really want to unmatch this user? You will no longer see each "
                            "other in your matches.",
                            {}, 18),
            .actions = {textButton("CANCEL", theme.colorScheme.onSurface.withOpacity(0.6)),
                        textButton("OK", theme.colorScheme.primary)},
            .borderRadius = BorderRadius::only(8, 28, 28, 8),
        });
      }});
}

// Opens the sheet through the navigator key; the column's min main axis size keeps the sheet only
// as tall as its title and two entries, and stretch makes each entry span the full width.
void openSheet(const Keys& keys) {
  showModalBottomSheet(
      keys.navigator, {.builder = [](BuildContext& context) {
        const ThemeData& theme = Theme::of(context);
        // Captures theme by reference; it is called only within this builder run, while theme is
        // still in scope.
        auto entry = [&](char32_t glyph, std::string label) {
          return make<Padding>(
              {.padding = EdgeInsets::symmetric(20, 14),
               .child = make<Row>({.spacing = 16,
                                   .children = {make<IconGlyph>({
                                                    .codepoint = glyph,
                                                    .color = theme.colorScheme.primary,
                                                }),
                                                text(std::move(label))}})});
        };
        return make<Padding>({
            .padding = EdgeInsets::symmetric(0, 12),
            .child = make<Column>({
                .mainAxisSize = MainAxisSize::min,
                .crossAxisAlignment = CrossAxisAlignment::stretch,
                .children = {make<Padding>(
                                 {.padding = EdgeInsets::symmetric(20, 8),
                                  .child = text("Select image source", {}, 20, FontWeight::bold)}),
                             entry(glyphs::person, "Gallery"), entry(glyphs::search, "Camera")},
            }),
        });
      }});
}

// Shows a snack bar through the messenger key with 18-point text on the given background for five
// seconds.
void showMessage(const Keys& keys, std::string message, Color color) {
  TextStyleOverride style{.fontSize = 18};
  showSnackBar(keys.messenger,
               make<SnackBar>({.content = make<Text>({.data = std::move(message), .style = style}),
                               .backgroundColor = color,
                               .duration = 5s}));
}

}  // namespace

// The App is built with the caller's keys, so scene actions can find its navigator and messenger.
// The builder wraps every page in limitContentWidth with 500, which keeps content 500 wide in a
// wider window, as in the wide_window scene.
WidgetPtr makeApp(const Keys& keys) {
  return make<App>({
      .title = "Orvella Chat",
      .theme = lightTheme(),
      .darkTheme = darkTheme(),
      .navigatorKey = keys.navigator,
      .messengerKey = keys.messenger,
      .home = make<HomeScreen>(),
      .supportedLocales = {{"en", ""}, {"th", ""}, {"kh", ""}},
      .builder = [](BuildContext&,
                    WidgetPtr child) { return limitContentWidth(std::move(child), 500); },
  });
}

namespace {

const GlobalKey<NavigatorState>& navigatorOf(const Keys& keys) {
  return keys.navigator;
}

// A scene that starts from the app's home screen and runs `act` through its keys.
gallery_common::Scene onApp(gallery_common::Scene scene, std::function<void(const Keys&)> act) {
  // Every scene gets the same makeApp and navigatorOf, so only the action differs between them.
  return gallery_common::withApp<Keys>(std::move(scene), makeApp, navigatorOf, std::move(act));
}

}  // namespace

// Six scenes, each from the home screen: home runs an empty action, and wide_window repeats the
// dialog at 960 by 640.
std::vector<gallery_common::Scene> scenes() {
  return {
      onApp({.name = "home"}, [](const Keys&) {}),
      onApp({.name = "dialog"}, openDialog),
      onApp({.name = "bottom_sheet"}, openSheet),
      onApp({.name = "snack_bar"},
            [](const Keys& k) { showMessage(k, "Profile updated", Color(0xFF4CAF50)); }),
      onApp({.name = "pushed_page"},
            [](const Keys& k) {
              // currentState() is dereferenced without a check, so this action needs the navigator
              // already mounted; the snack bar is shown only after the push, with the detail page
              // on top.
              k.navigator.currentState()->push(
                  makePageRoute([](BuildContext&) { return detailPage(); }, "profile"));
              showMessage(k, "Please try again.", Color(0xFFF44336));
            }),
      // A wide window: the content stays 500 wide and centred.
      onApp({.name = "wide_window", .size = {960, 640}}, openDialog),
  };
}

}  // namespace gallery_shell
