// The application widget: locale choice, localisation loading, restarts under a new key,
// themes and the content-width builder.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/shell/change_notifier.h"

namespace toolkit {
namespace {

using namespace shell_test;
using namespace std::chrono_literals;

// The choice the app makes: the first supported locale with the device's language.
Locale firstLanguageMatch(const std::optional<Locale>& device,
                          const std::vector<Locale>& supported) {
  // With no device locale the first supported one wins. Otherwise only language codes are
  // compared, so a region never decides. The supported list must not be empty, since front() is
  // read from it.
  if (device) {
    for (const Locale& s : supported)
      if (s.languageCode == device->languageCode) return s;
  }
  return supported.front();
}

// Resources that name their locale, loaded after a delay like a file read would be.
struct Strings {
  std::string locale;
};
class StringsDelegate final : public LocalizationsDelegate<Strings> {
 public:
  explicit StringsDelegate(int* loads) : loads_(loads) {}
  bool isSupported(const Locale&) const override { return true; }
  // Each call bumps the shared load counter at once. The strings arrive only after a 50ms delay,
  // so a test must pump past 50ms before anything built from them shows.
  Future<std::shared_ptr<const Strings>> load(const Locale& locale) const override {
    ++*loads_;
    auto strings = std::make_shared<const Strings>(Strings{locale.toString()});
    return Future<void>::delayed(50ms).then([strings] { return strings; });
  }

 private:
  int* loads_;
};

class ShowLocale final : public StatelessWidget {
 public:
  WidgetPtr build(BuildContext& context) const override {
    // The lookup may come back null. The label then reads "no strings", which the tests check
    // never shows once loading is done.
    const Strings* s = Localizations::of<Strings>(context);
    return label(s ? "locale " + s->locale : "no strings");
  }
};

struct LocaleCase {
  std::vector<Locale> device;
  std::string expected;
};

// Each row pairs device locales with the locale text the home must show. Under firstLanguageMatch,
// "fr" has no supported language and falls back to the first entry "en", as does an empty device
// list.
TEST(AppTest, LocaleResolutionTable) {
  const std::vector<LocaleCase> cases = {
      {{{"th", "TH"}}, "th"},
      {{{"en", "GB"}}, "en"},
      {{{"km", ""}}, "en"},
      {{{"fr", "FR"}}, "en"},
      {{}, "en"},
      {{{"iw", "IL"}}, "he"},
  };
  for (const auto& c : cases) {
    // A fresh tester per row, so each case sets its own platform locales on its own binding.
    WidgetTester tester;
    tester.engine().binding().setLocales(c.device);
    int loads = 0;
    tester.pumpWidget(make<App>({
        .home = make<ShowLocale>(),
        .localizationsDelegates = {std::make_shared<StringsDelegate>(&loads)},
        .supportedLocales = {{"en", ""}, {"th", ""}, {"kh", ""}, {"iw", ""}},
        .localeResolution = firstLanguageMatch,
    }));
    tester.pumpAndSettle();
    // The streamed note names the device locale, so a failing row can be told apart.
    const std::string device = c.device.empty() ? "none" : c.device.front().toString();
    EXPECT_THAT(find::text("locale " + c.expected), findsOneWidget()) << "device " << device;
  }
}

TEST(AppTest, BasicResolutionPrefersExactThenLanguageThenFirst) {
  const std::vector<Locale> supported{{"en", "US"}, {"en", "GB"}, {"th", ""}};
  EXPECT_EQ(basicLocaleResolution({{"en", "GB"}}, supported), (Locale{"en", "GB"}));
  // en_AU has no exact match, so the first locale with language "en" is taken, en_US.
  EXPECT_EQ(basicLocaleResolution({{"en", "AU"}}, supported), (Locale{"en", "US"}));
  // "fr" matches nothing, so the next device locale is tried and th_TH matches "th" by language.
  // An empty device list falls to the first supported locale.
  EXPECT_EQ(basicLocaleResolution({{"fr", ""}, {"th", "TH"}}, supported), (Locale{"th", ""}));
  EXPECT_EQ(basicLocaleResolution({}, supported), (Locale{"en", "US"}));
}

TEST(AppTest, HomeIsBuiltOnlyOnceTheLocalisationsLoaded) {
  WidgetTester tester;
  int loads = 0;
  tester.pumpWidget(make<App>({
      .home = make<ShowLocale>(),
      .localizationsDelegates = {std::make_shared<StringsDelegate>(&loads)},
      .supportedLocales = {{"en", "US"}},
  }));
  // Right after the first pump the 50ms load is still pending, so the home has not been built.
  EXPECT_THAT(find::byType<ShowLocale>(), findsNothing());
  // This pump lets the delayed load finish. The plain pump after it builds the home with the
  // loaded strings, and only one load happened.
  tester.pump(50ms);
  tester.pump();
  EXPECT_THAT(find::text("locale en_US"), findsOneWidget());
  EXPECT_THAT(find::text("no strings"), findsNothing());
  EXPECT_EQ(loads, 1);
}

class FailingDelegate final : public LocalizationsDelegate<int> {
 public:
  bool isSupported(const Locale&) const override { return true; }
  Future<std::shared_ptr<const int>> load(const Locale&) const override {
    return Future<std::shared_ptr<const int>>::error(Error(ErrorKind::io, "table missing"));
  }
};

TEST(AppTest, AFailedLoadIsReportedAndTheAppStillShows) {
  WidgetTester tester;
  int loads = 0;
  // Neither delegate narrows the locales and no supported locales are given; the expected text
  // shows the app still resolves to en_US.
  tester.pumpWidget(make<App>({
      .home = make<ShowLocale>(),
      .localizationsDelegates = {std::make_shared<FailingDelegate>(),
                                 std::make_shared<StringsDelegate>(&loads)},
  }));
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("locale en_US"), findsOneWidget());
  // The failing delegate's error is reported to the tester rather than stopping the app. Exactly
  // one is expected, carrying the delegate's own message.
  auto errors = tester.takeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].description.find("table missing"), std::string::npos);
}

TEST(AppTest, APlatformLocaleChangeLoadsTheNewLocale) {
  WidgetTester tester;
  int loads = 0;
  tester.pumpWidget(make<App>({
      .home = make<ShowLocale>(),
      .localizationsDelegates = {std::make_shared<StringsDelegate>(&loads)},
      .supportedLocales = {{"en", ""}, {"th", ""}},
  }));
  tester.pumpAndSettle();
  ASSERT_THAT(find::text("locale en"), findsOneWidget());
  // After the device switches to th_TH, the next pump still shows the "en" strings, because the
  // new load waits its 50ms. The second load is what makes the count 2.
  tester.engine().binding().setLocales({{"th", "TH"}});
  tester.pump();
  // The previous strings stay on screen while the new ones load.
  EXPECT_THAT(find::text("locale en"), findsOneWidget());
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("locale th"), findsOneWidget());
  EXPECT_EQ(loads, 2);
}

// A model that outlives the tree, and a home screen that counts its starts.
struct Counter final : ChangeNotifier {
  int value = 0;
  // Each increment notifies, which is what makes a ModelBuilder on this model rebuild.
  void increment() {
    ++value;
    notifyListeners();
  }
};

// Shared by every test here and bumped by each initState, so the test that reads it resets it
// first.
int homeStarts = 0;

class CountingHome final : public StatefulWidget {
 public:
  std::unique_ptr<StateBase> createState() const override;
};
class CountingHomeState final : public State<CountingHome> {
 public:
  void initState() override { ++homeStarts; }
  WidgetPtr build(BuildContext&) override {
    // The count is read through the ModelScope above App, so it comes from the model and not from
    // any state inside App.
    return make<ModelBuilder<Counter>>({.builder = [](BuildContext&, Counter& c) {
      return label("count " + std::to_string(c.value));
    }});
  }
};
std::unique_ptr<StateBase> CountingHome::createState() const {
  return std::make_unique<CountingHomeState>();
}

TEST(AppTest, ARootUnderANewKeyStartsOverWhileModelsKeepTheirContents) {
  homeStarts = 0;
  auto counter = std::make_shared<Counter>();
  int loads = 0;
  auto delegate = std::make_shared<StringsDelegate>(&loads);
  ShellApp shell;
  // The ModelScope sits outside App and the key is on App. A new key therefore rebuilds App and
  // everything under it, while the same counter stays in scope.
  auto root = [&](KeyPtr key) {
    return make<ModelScope<Counter>>({
        .model = counter,
        .child = make<App>({.key = key,
                            .navigatorKey = shell.navigator,
                            .messengerKey = shell.messenger,
                            .home = make<CountingHome>(),
                            .localizationsDelegates = {delegate}}),
    });
  };
  WidgetTester tester;
  tester.pumpWidget(root(uniqueKey()));
  tester.pumpAndSettle();
  counter->increment();
  shell.nav().push(pageRoute("Deep"));
  tester.pumpAndSettle();
  ASSERT_EQ(homeStarts, 1);

  // A second uniqueKey differs from the first, so App starts over rather than updating.
  tester.pumpWidget(root(uniqueKey()));
  tester.pumpAndSettle();
  // Starting over reruns the home's initState and loads the strings again. It drops the pushed
  // "Deep" page, leaving one route, yet the model still reads 1.
  EXPECT_EQ(homeStarts, 2);
  EXPECT_EQ(loads, 2);
  EXPECT_THAT(find::text("count 1"), findsOneWidget());
  EXPECT_THAT(find::text("Deep body"), findsNothing());
  EXPECT_EQ(shell.nav().routes().size(), 1u);

  // The model still drives the new tree.
  counter->increment();
  tester.pump();
  EXPECT_THAT(find::text("count 2"), findsOneWidget());
}

// A home screen that shows its title and counts its starts.
int titledStarts = 0;
class TitledHome final : public StatefulWidget {
 public:
  struct Props {
    std::string title;
  };
  explicit TitledHome(Props p) : props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};
class TitledHomeState final : public State<TitledHome> {
 public:
  void initState() override { ++titledStarts; }
  WidgetPtr build(BuildContext&) override { return label("home " + widget().props.title); }
};
std::unique_ptr<StateBase> TitledHome::createState() const {
  return std::make_unique<TitledHomeState>();
}

TEST(AppTest, ANewHomeUpdatesTheHomeRouteInPlace) {
  titledStarts = 0;
  WidgetTester tester;
  ShellApp shell;
  tester.pumpWidget(shell.app(make<TitledHome>({.title = "one"})));
  tester.pumpAndSettle();
  const RoutePtr homeRoute = shell.nav().routes().front();
  shell.nav().push(pageRoute("Deep"));
  tester.pumpAndSettle();

  // Same kind of home: the screen keeps its state and shows the new props, under the page.
  tester.pumpWidget(shell.app(make<TitledHome>({.title = "two"})));
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("home two"), findsOneWidget());
  EXPECT_THAT(find::text("home one"), findsNothing());
  EXPECT_EQ(titledStarts, 1);
  EXPECT_EQ(shell.routeNames(), (std::vector<std::string>{"/", "Deep"}));
  EXPECT_EQ(shell.nav().routes().front(), homeRoute);

  // Another kind of home replaces the screen.
  shell.nav().pop();
  tester.pumpWidget(shell.app(label("plain home")));
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("plain home"), findsOneWidget());
  EXPECT_THAT(find::byType<TitledHome>(), findsNothing());
  EXPECT_EQ(shell.nav().routes().size(), 1u);
}

TEST(AppTest, BuilderLimitsEveryRoutesWidthOnAWideWindow) {
  WidgetTester tester;
  tester.setSurfaceSize({1200, 700});
  ShellApp shell;
  // The builder wraps every route's content. On a 1200-wide window the 500-wide limit is centred,
  // so the app bar starts at (1200 − 500) / 2 = 350, while the height keeps the full 700.
  tester.pumpWidget(shell.app(nullptr, {.builder = [](BuildContext&, WidgetPtr child) {
                                return limitContentWidth(std::move(child), 500);
                              }}));
  tester.pumpAndSettle();
  const Rect bar = find::byType<AppBar>().rect();
  EXPECT_DOUBLE_EQ(bar.width(), 500);
  EXPECT_DOUBLE_EQ(bar.left, 350);
  EXPECT_DOUBLE_EQ(find::byType<Scaffold>().rect().height(), 700);

  // At 400 wide the 500 limit no longer binds, so the bar takes the whole width.
  tester.setSurfaceSize({400, 700});
  tester.pumpAndSettle();
  EXPECT_DOUBLE_EQ(find::byType<AppBar>().rect().width(), 400);
}

TEST(AppTest, DarkThemeFollowsThePlatformBrightness) {
  WidgetTester tester;
  ThemeData dark = ThemeData::dark();
  // A distinct background colour marks the dark theme, so the test can tell it was applied.
  dark.scaffoldBackgroundColor = Color(0xFF121212);
  ShellApp shell;
  auto app = shell.app(nullptr, {.darkTheme = dark});
  tester.pumpWidget(app);
  tester.pumpAndSettle();
  BuildContext& ctx = find::byType<Scaffold>().single();
  EXPECT_EQ(Theme::of(ctx).brightness, Brightness::light);
  tester.setBrightness(Brightness::dark);
  tester.pumpAndSettle();
  // The Scaffold's context is looked up again after the rebuild rather than reusing ctx.
  BuildContext& ctx2 = find::byType<Scaffold>().single();
  EXPECT_EQ(Theme::of(ctx2).scaffoldBackgroundColor, Color(0xFF121212));
}

}  // namespace
}  // namespace toolkit
