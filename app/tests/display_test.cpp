// The shared display elements: icons and their paths, waiting and empty panels, badges, buttons,
// the loading card, the photo source sheet and the full-screen image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app_root.h"
#include "engine/messaging/method_channel.h"
#include "engine/messaging/standard_codec.h"
#include "localization/app_localizations.h"
#include "packages/os/preferences.h"
#include "support/backend_fixture.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/images/hero.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/images/raw_image.h"
#include "toolkit/images/svg_image.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/build_title.h"
#include "widgets/buttons.h"
#include "widgets/custom_badge.h"
#include "widgets/debug_widget.h"
#include "widgets/image_source_sheet.h"
#include "widgets/leaf_shape.h"
#include "widgets/loading_card.h"
#include "widgets/no_data.h"
#include "widgets/progress.h"
#include "widgets/show_full_image_screen.h"
#include "widgets/svg_icon.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace toolkit;

// The app's string tables and themes around the element under test.
class DisplayTest : public ::testing::Test {
 protected:
  // Points the default asset bundle at the parent of the assets directory, so paths such as
  // "assets/icons/eye_icon.svg" resolve against it. The preferences file goes in a function-local
  // static temp dir, which lives until the process ends, so every test in the suite writes to the
  // same valid file.
  static void SetUpTestSuite() {
    AssetBundle::setDefaultBundle(
        std::make_shared<FileAssetBundle>(fs::path(ORVELLA_APP_ASSETS_DIR).parent_path()));
    static testing::TempDir prefsDir;
    packages::os::SharedPreferences::configure(prefsDir.path() / "prefs.json");
  }

  // Tests compare colours against the same ThemeData the App is built with, so expected values
  // follow the theme rather than fixed numbers.
  static const ThemeData& theme(bool dark) {
    return dark ? MyApp::_darkTheme() : MyApp::_lightTheme();
  }

  // Shows `body` as the first screen; waits for the string table.
  void pumpScreen(WidgetTester& tester, WidgetPtr body, bool dark = false) {
    // The keyed subtree shows when `body` has actually been built, which only happens once the
    // localizations delegate has loaded the string table.
    const KeyPtr ready = valueKey("ready");
    // themeMode stays light for both variants, so the dark case comes from passing the dark
    // ThemeData as the light theme itself.
    tester.pumpWidget(make<App>({
        .theme = theme(dark),
        .themeMode = ThemeMode::light,
        .navigatorKey = navigatorKey,
        .messengerKey = scaffoldMessengerKey,
        .home = make<Scaffold>({.body = make<KeyedSubtree>({.key = ready, .child = body})}),
        .localizationsDelegates = {std::make_shared<const _AppLocalizationsDelegate>()},
        .supportedLocales = appSupportedLocales(),
        .localeResolution = appLocaleResolution,
    }));
    // This allows at most 200 rounds of 10 ms, that is 2 s of frame time, for the string table.
    // ASSERT_TRUE ends only this helper, not the calling test.
    for (int i = 0; i < 200 && !find::byKey(ready).exists(); ++i)
      tester.pump(10ms);
    ASSERT_TRUE(find::byKey(ready).exists());
  }

  // Valid only after pumpScreen has built the App, because navigatorKey gets its state from that
  // App's navigator.
  NavigatorState& navigator() { return *navigatorKey.currentState(); }

  // Pumps frames until `done` holds; a worker thread (a decode) needs real time as well as
  // frames, so the limit is real time, never a count of rounds. False when it passed first.
  static bool pumpUntil(WidgetTester& tester, const std::function<bool()>& done) {
    // `done` is checked before the deadline, so a condition that already holds returns true
    // without pumping. Each round advances 10 ms of frame time and sleeps 2 ms of real time so
    // that the worker thread can make progress.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      tester.pump(10ms);
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
};

// --- Icons and titles -------------------------------------------------------------------------

TEST_F(DisplayTest, SvgIconWithOnlyAPathIs23SquareInMutedOnSurface) {
  // Both the tester's platform brightness and the theme are switched, so the muted colour is
  // checked against each scheme's onSurface.
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    WidgetTester tester({.brightness = dark ? Brightness::dark : Brightness::light});
    pumpScreen(tester,
               make<Center>({.child = make<SvgIcon>({.assetPath = "assets/icons/eye_icon.svg"})}),
               dark);
    const auto& svg = find::byType<SvgImage>().widget<SvgImage>();
    EXPECT_EQ(svg.props.assetPath, "assets/icons/eye_icon.svg");
    EXPECT_EQ(svg.props.color, theme(dark).colorScheme.onSurface.withOpacity(0.6));
    EXPECT_EQ(find::byType<SvgImage>().rect().size(), (Size{23, 23}));
  }
}

// Both elements take a base name and build the path "assets/icons/<name>.svg". For example,
// "heart_icon" becomes "assets/icons/heart_icon.svg", shown 100 square by NoData and 30 square by
// BuildTitle.
TEST_F(DisplayTest, NoDataAndBuildTitleNameTheirIconByBaseNameInPrimary) {
  struct Case {
    WidgetPtr element;
    std::string path;
    double side;
  };
  const Case cases[] = {
      {make<NoData>({.iconName = "heart_icon", .text = "No likes yet"}),
       "assets/icons/heart_icon.svg", 100},
      {make<BuildTitle>({.iconName = "message_icon", .text = "No likes yet"}),
       "assets/icons/message_icon.svg", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WidgetTester tester;
    pumpScreen(tester, c.element);
    const auto& svg = find::byType<SvgImage>().widget<SvgImage>();
    EXPECT_EQ(svg.props.assetPath, c.path);
    // The primary blue is a fixed colour rather than one from the colour scheme, so it is the same
    // under any theme.
    EXPECT_EQ(svg.props.color, Color(0xFF2884DF));
    EXPECT_EQ(find::byType<SvgImage>().rect().size(), (Size{c.side, c.side}));
    EXPECT_THAT(find::text("No likes yet"), findsOneWidget());
  }
}

TEST_F(DisplayTest, ProcessingShowsItsDefaultTitleAbovePleaseWait) {
  WidgetTester tester;
  pumpScreen(tester, make<Processing>());
  const Rect title = find::text("Processing...").rect();
  const Rect wait = find::text("Please wait...").rect();
  const Rect spinner = find::byType<MyCircularProgress>().rect();
  // The spinner sits above the title, and "Please wait..." follows the title with a 5 px gap, with
  // half a pixel of tolerance for text metrics.
  EXPECT_LT(spinner.bottom, title.top);
  EXPECT_NEAR(wait.top - title.bottom, 5, 0.5);

  // Pumping a second screen into the same tester replaces the tree, so the default title must be
  // gone once a title is given.
  pumpScreen(tester, make<Processing>({.title = "Loading..."}));
  EXPECT_THAT(find::text("Loading..."), findsOneWidget());
  EXPECT_THAT(find::text("Processing..."), findsNothing());
}

TEST_F(DisplayTest, BadgeGapsTheTextFromAnIconOnly) {
  WidgetTester tester;
  pumpScreen(tester, make<Center>({.child = make<CustomBadge>({.text = "12km"})}));
  // With no icon, the text starts 6 px inside the badge's left edge. With an icon, it starts 5 px
  // after the icon's right edge.
  EXPECT_NEAR(find::text("12km").rect().left - find::byType<CustomBadge>().rect().left, 6, 0.5);

  pumpScreen(tester,
             make<Center>({.child = make<CustomBadge>(
                               {.icon = make<Icon>({.icon = Icons::locationOn, .size = 14.0}),
                                .text = "12km"})}));
  EXPECT_NEAR(find::text("12km").rect().left - find::byIcon(Icons::locationOn).rect().right, 5,
              0.5);
}

// --- Buttons and placeholders -----------------------------------------------------------------

TEST_F(DisplayTest, DefaultButtonIs45HighAndRunsItsAction) {
  WidgetTester tester;
  int pressed = 0;
  pumpScreen(tester,
             make<Center>({.child = make<DefaultButton>({.label = make<Text>({.data = "Continue"}),
                                                         .onPressed = [&] { ++pressed; }})}));
  // The button's height is a fixed 45, independent of its label.
  EXPECT_DOUBLE_EQ(find::byType<DefaultButton>().rect().height(), 45);
  tester.tap(find::text("Continue"));
  // Pumping 500 ms lets any press animation finish before the count is read.
  tester.pump(500ms);
  EXPECT_EQ(pressed, 1);
}

TEST_F(DisplayTest, CircleButtonPadsItsChildAndAnswersTapsInsideTheCircleOnly) {
  WidgetTester tester;
  int taps = 0;
  const KeyPtr child = valueKey("glyph");
  // The arguments are colour, child, tap action and padding. A 40×40 child with padding 10 on each
  // side gives the 60×60 box checked below.
  pumpScreen(tester, make<Center>({.child = cicleButton(
                                       Color(0xFFF44336),
                                       make<SizedBox>({.key = child, .width = 40, .height = 40}),
                                       [&] { ++taps; }, 10)}));
  const Rect inner = find::byKey(child).rect();
  const Rect outer = find::byType<GestureDetector>().rect();
  EXPECT_EQ(outer.size(), (Size{60, 60}));
  EXPECT_DOUBLE_EQ(inner.left - outer.left, 10);

  tester.tapAt(outer.center());
  // The circle has radius 30 around (30,30). The point (2,2) is about 39.6 from its centre, so
  // only the tap at the centre counts.
  tester.tapAt({outer.left + 2, outer.top + 2});  // the square's corner lies outside the circle
  tester.pump(500ms);
  EXPECT_EQ(taps, 1);
}

TEST_F(DisplayTest, DebugWidgetShowsItsChildOnlyInDebugBuilds) {
  WidgetTester tester;
  pumpScreen(tester,
             make<Center>({.child = make<DebugWidget>({.child = make<Text>({.data = "REF-42"})})}));
  // Whether the child appears depends on DebugWidget::showsChild(), so this expectation holds in
  // both debug and release builds.
  EXPECT_EQ(find::text("REF-42").exists(), DebugWidget::showsChild());

  pumpScreen(tester, make<Center>({.child = make<DebugWidget>()}));
  // With no child the widget takes no space at all, in any build.
  EXPECT_EQ(find::byType<DebugWidget>().rect().size(), (Size{0, 0}));
}

TEST_F(DisplayTest, LoadingCardKeepsItsMarginAndInsetsTheBars) {
  struct Case {
    const char* name;
    WidgetPtr card;
    BorderRadius shape;
    double margin;
  };
  // The default card uses kLeafCorners and a 9 px margin, while the discover grid passes square
  // corners and no margin. The lower bar is therefore inset 9+12=21 from the left and bottom in
  // the first case and 12 in the second.
  const Case cases[] = {
      {"defaults", make<LoadingCard>(), kLeafCorners, 9},
      {"discover grid", make<LoadingCard>({.shape = BorderRadius{}, .margin = EdgeInsets{}}),
       BorderRadius{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    pumpScreen(
        tester,
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<SizedBox>({.width = 200, .height = 300, .child = c.card})}));
    EXPECT_EQ(find::byType<Card>().widget<Card>().props.borderRadius, c.shape);
    auto barOf = [](double w, double h) {
      // Bars are told apart only by the exact width and height of their Container, 110×12 for the
      // upper bar and 80×10 for the lower one.
      return find::byWidgetPredicate("bar", [w, h](const Widget& widget) {
        auto* box = dynamic_cast<const Container*>(&widget);
        return box && box->props.width == w && box->props.height == h;
      });
    };
    const Rect card = find::byType<LoadingCard>().rect();
    const Rect upper = barOf(110, 12).rect();
    const Rect lower = barOf(80, 10).rect();
    EXPECT_DOUBLE_EQ(lower.left - card.left, c.margin + 12);
    EXPECT_DOUBLE_EQ(card.bottom - lower.bottom, c.margin + 12);
    // The bars are stacked with an 8 px gap and share the same left edge.
    EXPECT_DOUBLE_EQ(lower.top - upper.bottom, 8);
    EXPECT_DOUBLE_EQ(upper.left, lower.left);
  }
}

// --- Photo source sheet -----------------------------------------------------------------------

// Answers the open-file dialog's channel the way a user would: a chosen path or a cancel.
struct FakeFileDialog {
  explicit FakeFileDialog(WidgetTester& tester) {
    // The handler sits on the plugin side of the tester's engine, so calls made from the app side,
    // as the sheet's picker makes them, arrive here.
    engine::MethodChannel(tester.engine().messengers().pluginSide(), "orvella/file_selector")
        .setMethodCallHandler([this](const engine::MethodCall&, engine::MethodResult result) {
          ++requests;
          // `answer` is read at call time, so a test can change it between taps. A value is sent
          // back as the chosen path, and an empty success stands for a cancelled dialog.
          if (answer) {
            result.success(engine::EncodableValue(*answer));
          } else {
            result.success();
          }
        });
  }
  std::optional<std::string> answer;
  // The count goes up for every call, whether it was answered with a path or cancelled.
  int requests = 0;
};

class ImageSourceSheetTest : public DisplayTest {
 protected:
  // A page with the sheet open over it, as the chat and profile screens open it.
  void openSheet(WidgetTester& tester) {
    // A "chat" page is pushed over "home", so the navigator holds two routes under the sheet. The
    // close test depends on that count.
    pumpScreen(tester, make<Text>({.data = "home"}));
    (void)navigator().push(makePageRoute(
        [](BuildContext&) { return make<Scaffold>({.body = make<Text>({.data = "chat"})}); }));
    // Pumping 500 ms lets the push transition finish before the sheet is opened on top.
    tester.pump(500ms);
    // The picker uses the app side of the same engine, which is where FakeFileDialog's handler
    // receives its calls.
    packages::os::ImagePicker picker(tester.engine().messengers().appSide());
    sheet =
        showModalBottomSheet(
            navigatorKey,
            {.builder =
                 [this, picker](BuildContext&) {
                   return make<ImageSourceSheet>(
                       {.onImageSelected = [this](const fs::path& file) { picked.push_back(file); },
                        .picker = picker});
                 },
             .backgroundColor = colors::transparent})
            .route;
    tester.pump(500ms);
    ASSERT_THAT(find::text("Photo"), findsOneWidget());
  }
  void settle(WidgetTester& tester) {
    // Pumps 20 frames of 20 ms each, 400 ms in all, enough for taps and sheet animations to
    // settle.
    for (int i = 0; i < 20; ++i)
      tester.pump(20ms);
  }
  // As settle, once `done` holds: the picked file is decoded on a worker thread.
  void settleUntil(WidgetTester& tester, const std::function<bool()>& done) {
    EXPECT_TRUE(pumpUntil(tester, done)) << "the picked file was not handed over";
    settle(tester);
  }

  testing::TempDir dir;
  RouteHandle sheet;
  std::vector<fs::path> picked;
};

TEST_F(ImageSourceSheetTest, GalleryHandsOverThePickedFileAndLeavesTheSheetOpen) {
  WidgetTester tester;
  FakeFileDialog dialog(tester);
  openSheet(tester);

  const fs::path beach = dir.path() / "beach.jpg";
  Bitmap picture(16, 16);
  picture.fill(colors::white);
  picture.writePng(beach.string());  // a PNG named .jpg is still a picture
  dialog.answer = beach.string();
  tester.tap(find::text("Gallery"));
  // The picked file is decoded on a worker thread, so the test waits in real time rather than for
  // a fixed number of frames.
  settleUntil(tester, [&] { return !picked.empty(); });
  EXPECT_EQ(dialog.requests, 1);
  EXPECT_EQ(picked, (std::vector<fs::path>{beach}));
  EXPECT_TRUE(sheet.isPresent());

  // Cancelling the open-file dialog calls nothing and keeps the sheet.
  dialog.answer.reset();
  tester.tap(find::text("Gallery"));
  settle(tester);
  EXPECT_EQ(dialog.requests, 2);
  EXPECT_EQ(picked.size(), 1u);
  EXPECT_TRUE(sheet.isPresent());
}

TEST_F(ImageSourceSheetTest, CameraFailureGoesUncaughtAndHandsOverNothing) {
  WidgetTester tester;
  FakeFileDialog dialog(tester);
  openSheet(tester);
  tester.tap(find::text("Camera"));
  settle(tester);
  // The camera path raises exactly one error, which the tester collects. It mentions both
  // "uncaught" and "camera", and the file dialog is never asked.
  const auto errors = tester.takeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].description, ::testing::HasSubstr("uncaught"));
  EXPECT_THAT(errors[0].description, ::testing::HasSubstr("camera"));
  EXPECT_TRUE(picked.empty());
  EXPECT_EQ(dialog.requests, 0);
  EXPECT_TRUE(sheet.isPresent());
}

TEST_F(ImageSourceSheetTest, CloseTakesOnlyTheSheet) {
  WidgetTester tester;
  FakeFileDialog dialog(tester);
  openSheet(tester);
  tester.tap(find::byIcon(Icons::close));
  tester.pump(500ms);
  EXPECT_FALSE(sheet.isPresent());
  // Two routes remain, home and chat, so the close button popped the sheet and nothing below it.
  EXPECT_EQ(navigator().routes().size(), 2u);
  EXPECT_THAT(find::text("chat"), findsOneWidget());
  EXPECT_TRUE(picked.empty());
}

// --- Full-screen image ------------------------------------------------------------------------

// Serves local PNG files of given sizes under "test://<name>" links.
class FullImageTest : public DisplayTest {
 protected:
  void SetUp() override {
    for (auto [name, w, h] : {std::tuple{"wide", 1600, 400}, std::tuple{"small", 200, 100}}) {
      Bitmap(w, h).writePng((dir.path() / (std::string(name) + ".png")).string());
    }
    loader = std::make_shared<ImageLoader>(ImageLoaderOptions{
        .workers = 1, .resolveUrl = [this](std::string_view url) -> Future<fs::path> {
          const std::string_view scheme = "test://";
          if (!url.starts_with(scheme)) {
            return Future<fs::path>::error(Error(ErrorKind::argument, "not a test link"));
          }
          return Future<fs::path>::value(dir.path() /
                                         (std::string(url.substr(scheme.size())) + ".png"));
        }});
  }
  void showImage(WidgetTester& tester, std::string link) {
    // The loader is provided through ImageLoaderScope, so the screen uses this test's resolver
    // rather than a network.
    pumpScreen(tester, make<ImageLoaderScope>(
                           {.loader = loader,
                            .child = make<ShowFullImageScreen>({.imageUrl = std::move(link)})}));
    // Decoding runs on a worker thread.
    EXPECT_TRUE(pumpUntil(tester, [] {
      // The wait stops on either outcome, so a failing load does not use up the whole 10 s
      // deadline.
      return find::byType<RawImage>().exists() || find::byIcon(Icons::brokenImage).exists();
    })) << "neither the image nor the broken-image icon showed";
  }

  testing::TempDir dir;
  std::shared_ptr<ImageLoader> loader;
};

TEST_F(FullImageTest, ImagesAreScaledDownToTheWidthButNeverUp) {
  struct Case {
    const char* link;
    Size shown;
  };
  // On an 800-wide surface, the 1600×400 image is scaled by 0.5 to 800×200. The 200×100 image is
  // narrower than the surface and keeps its own size.
  for (const Case c : {Case{"test://wide", {800, 200}}, Case{"test://small", {200, 100}}}) {
    SCOPED_TRACE(c.link);
    WidgetTester tester({.surfaceSize = {800, 600}});
    showImage(tester, c.link);
    ASSERT_THAT(find::byType<RawImage>(), findsOneWidget());
    EXPECT_EQ(find::byType<RawImage>().rect().size(), c.shown);
    // The Hero tag is the link itself, so a thumbnail tagged with the same link can animate into
    // this screen.
    EXPECT_EQ(find::byType<Hero>().widget<Hero>().props.tag, c.link);
  }
}

TEST_F(FullImageTest, UnloadableLinksShowTheBrokenImageIcon) {
  for (const char* link : {"", "test://missing"}) {
    SCOPED_TRACE(link);
    WidgetTester tester;
    showImage(tester, link);
    ASSERT_THAT(find::byIcon(Icons::brokenImage), findsOneWidget());
    EXPECT_EQ(find::byIcon(Icons::brokenImage).widget<Icon>().props.size, 64);
    std::vector<std::string> errors;
    for (const auto& error : tester.takeErrors())
      errors.push_back(error.description);
    // Both kinds of failure end in the 64 px broken-image icon without reporting any error to the
    // tester.
    EXPECT_THAT(errors, ::testing::IsEmpty());
  }
}

TEST_F(FullImageTest, BackLeavesTheScreen) {
  WidgetTester tester;
  pumpScreen(tester, make<Text>({.data = "chat"}));
  (void)navigator().push(makePageRoute([this](BuildContext&) {
    return make<ImageLoaderScope>(
        {.loader = loader, .child = make<ShowFullImageScreen>({.imageUrl = "test://small"})});
  }));
  tester.pump(500ms);
  ASSERT_THAT(find::byType<ShowFullImageScreen>(), findsOneWidget());
  tester.tap(find::byIcon(Icons::arrowBack));
  tester.pump(500ms);
  EXPECT_THAT(find::byType<ShowFullImageScreen>(), findsNothing());
  EXPECT_EQ(navigator().routes().size(), 1u);
}

}  // namespace
}  // namespace app
