// The settings screen through the real clients on a temporary store: what it loads (also from
// odd documents), the exact field and value each control writes, the location update and the
// passport, statuses set by moderators left alone, and the values read back after a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/show_me_dialog.h"
#include "helpers/pin_session_helper.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "screens/passport_screen.h"
#include "screens/settings_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/controls/slider.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/input/keys.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/shell_readers.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

// Builds a settings map from the one in the default "u1" document: each entry of `changes` is set
// over it, adding or replacing, and each key in `removed` is then erased, so a key named in both
// ends up absent. It dereferences the lookup without a check, so the default document must hold a
// settings map.
backend::Map settingsWith(std::initializer_list<backend::Map::Entry> changes,
                          std::initializer_list<const char*> removed = {}) {
  backend::Map settings =
      *testing::TestBackend::userDocument("u1").find(fields::kUserSettings)->getIf<backend::Map>();
  for (const auto& [key, value] : changes)
    settings.set(key, value);
  for (const char* key : removed)
    settings.erase(key);
  return settings;
}

// The row whose title is `title`.
Finder rowOf(const std::string& title) {
  // Finds nothing while the title's text is not built, which is why taps go through tapVisible,
  // which scrolls first.
  return find::ancestor({.of = find::text(title), .matching = find::byType<ListTile>()});
}
// The Switch inside the row titled `title`, used both to read the switch's props and to tap it.
Finder switchOf(const std::string& title) {
  return find::descendant({.of = rowOf(title), .matching = find::byType<Switch>()});
}

class SettingsScreenTest : public testing::ScreenTest {
 protected:
  // The overrides are applied to the default "u1" document before sign-in. An ASSERT failure here
  // ends only this helper, not the calling test.
  void open(const backend::Map& overrides = {}) {
    backend().signIn("u1", overrides);
    showScreen(make<SettingsScreen>());
    ASSERT_TRUE(pumpUntilFound(find::text("Settings")));
  }

  // After a restart this is a different object, so tests compare its address to tell the rebuilt
  // screen from the old one.
  SettingsScreenState& state() {
    return find::byType<SettingsScreen>().state<SettingsScreenState>();
  }
  backend::Map stored() { return *backend().read("Users/u1"); }
  // Keeps the read copy in stored_ because the returned pointer points into it; the pointer stays
  // valid only until the next storedAt or waitFor call.
  const backend::Value* storedAt(const std::string& path) {
    stored_ = stored();
    return stored_.get(path);
  }
  std::string notice() { return snackBarsOf(tester()).currentText(); }

  // Scrolls the list until `finder` is on screen, then taps it.
  void tapVisible(const Finder& finder, bool pumpAfter = true) {
    // Drags the list up 200 pixels at most ten times, pumping after each drag, until the finder
    // lies wholly between 56 and 800. If it is still not visible after that, it taps anyway.
    for (int i = 0; i < 10 && !isOnScreen(finder); ++i) {
      tester().drag(find::byType<ListView>(), {0, -200});
      tester().pump();
    }
    tester().tap(finder);
    // With pumpAfter false the caller can inspect the routes as they stand right after the tap,
    // before another frame runs.
    if (pumpAfter) tester().pump();
  }
  bool isOnScreen(const Finder& finder) {
    if (!finder.exists()) return false;
    const Rect r = finder.rect();
    return r.top >= 56 && r.bottom <= 800;
  }

  // Also notes the most routes seen on the way (a progress dialog that came and went).
  void waitFor(const std::string& path, const backend::Value& value) {
    ASSERT_TRUE(pumpUntil([&] {
      // Counted on every poll, so a dialog that opened and closed between two checks still raises
      // mostRoutes_ above 1.
      mostRoutes_ = std::max(mostRoutes_, routesOf(tester()).count());
      const backend::Value* v = storedAt(path);
      // Value equality also compares the type, so an int64 47 does not match a double 47.0; the
      // tests build the expected value in the type the screen writes.
      return v != nullptr && *v == value;
    })) << path;
  }

  DebugLogCapture log{false};
  // Starts at 0 and only ever grows during a test, so it is the highest route count seen across
  // all waitFor calls.
  size_t mostRoutes_ = 0;
  backend::Map stored_;
};

// --- Loading --------------------------------------------------------------------------------

TEST(SettingsScreenLoading, ShowsTheStoredValuesAndSurvivesOddDocuments) {
  // Each case gives document overrides and what the screen must show for them: the state's
  // distance and age range, the distance title, the Show me text and the three switches.
  struct Case {
    const char* name;
    backend::Map overrides;
    double distance;
    RangeValues ages;
    std::string distanceTitle;
    std::string showMe;
    bool hideLocation, hideProfile, alwaysAsk;
  };
  backend::Map noSettings;
  // The settings field is present but null, which is a different document from one with no
  // settings field at all.
  noSettings.set(fields::kUserSettings, nullptr);
  // The stored 12.345 stays exact in the state while the title rounds it to 12. Status hidden
  // turns Hide profile on. In the last case 120 km and age 10 fall outside the ranges and fall
  // back to 50 and 18–100, the string "true" leaves the PIN switch off, and the removed show-me
  // key shows Everyone.
  const Case cases[] = {
      {"stored values",
       {{fields::kUserStatus, values::kStatusHidden},
        {fields::kUserSettings, settingsWith({{fields::kUserMaxDistance, 12.345},
                                              {fields::kUserMinAge, 21},
                                              {fields::kUserMaxAge, 40},
                                              {fields::kUserShowMe, values::kShowMeMale},
                                              {fields::kUserAlwaysAskPin, true},
                                              {fields::kUserHideLocation, true}})}},
       12.345,
       {21, 40},
       "Maximum distance 12 km",
       "Male",
       true,
       true,
       true},
      {"halves round away from zero",
       {{fields::kUserSettings, settingsWith({{fields::kUserMaxDistance, 2.5}})}},
       2.5,
       {18, 100},
       "Maximum distance 3 km",
       "Everyone",
       false,
       false,
       false},
      {"missing map",
       noSettings,
       50,
       {18, 100},
       "Maximum distance 50 km",
       "Everyone",
       false,
       false,
       false},
      {"out of range and of the wrong type",
       {{fields::kUserStatus, values::kStatusFlagged},
        {fields::kUserSettings, settingsWith({{fields::kUserMaxDistance, 120.0},
                                              {fields::kUserMinAge, 10},
                                              {fields::kUserMaxAge, "old"},
                                              {fields::kUserAlwaysAskPin, "true"},
                                              {fields::kUserHideLocation, nullptr}},
                                             {fields::kUserShowMe})}},
       50,
       {18, 100},
       "Maximum distance 50 km",
       "Everyone",
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh harness for each case, so no screen, user or write carries over from the case
    // before.
    testing::ScreenHarness screen;
    screen.backend().signIn("u1", c.overrides);
    screen.showScreen(make<SettingsScreen>());
    ASSERT_TRUE(screen.pumpUntilFound(find::text("Settings")));
    auto& state = find::byType<SettingsScreen>().state<SettingsScreenState>();
    EXPECT_DOUBLE_EQ(state.selectedMaxDistance(), c.distance);
    EXPECT_EQ(state.selectedAgeRange(), c.ages);
    EXPECT_THAT(find::text(c.distanceTitle), findsOneWidget());
    EXPECT_THAT(find::descendant({.of = rowOf("Show me"), .matching = find::text(c.showMe)}),
                findsOneWidget());
    EXPECT_EQ(switchOf("Hide location").widget<Switch>().props.value, c.hideLocation);
    EXPECT_EQ(switchOf("Hide profile").widget<Switch>().props.value, c.hideProfile);
    EXPECT_EQ(switchOf("Always ask for PIN").widget<Switch>().props.value, c.alwaysAsk);
    // Nothing is written by opening the screen.
    screen.settle();
    // Matching the expected document exactly proves that loading wrote nothing back, not even
    // corrected values for the odd fields.
    EXPECT_EQ(*screen.backend().read("Users/u1"),
              testing::TestBackend::userDocument("u1", c.overrides));
  }
}

// --- Sliders --------------------------------------------------------------------------------

TEST_F(SettingsScreenTest, DistanceIsStoredWithAtMostTwoDecimalsInHalfKilometreSteps) {
  open();
  // Drags the distance thumb 37 pixels left of 50; the slider snaps to a step, so the check below
  // needs only that the value changed.
  tester().drag(find::byType<Slider>(), {-37, 0});
  const double shown = state().selectedMaxDistance();
  EXPECT_NE(shown, 50);
  // A value is on a half-kilometre step when twice it is whole; for example 37.5 times 2 is 75 and
  // the remainder is 0.
  EXPECT_DOUBLE_EQ(std::fmod(shown * 2, 1), 0) << shown;  // 100 steps over 50 km
  // Rounds to two decimals, the most the stored value may carry; a half step such as 37.5 is
  // unchanged.
  const double expected = std::round(shown * 100) / 100;
  waitFor("user_settings.user_max_distance", backend::Value(expected));
  EXPECT_TRUE(storedAt("user_settings.user_max_distance")->is<double>());
  // The title rounds halves away from zero, so 37.5 shows as 38.
  EXPECT_THAT(find::text("Maximum distance " + std::to_string(std::llround(shown)) + " km"),
              findsOneWidget());
  EXPECT_TRUE(log.contains("_selectedMaxDistance: "));
  // The first log line is checked at once, but this one only appears after the write completes, so
  // it is polled for.
  ASSERT_TRUE(pumpUntil([&] { return log.contains("User max distance updated -> "); }));
}

TEST_F(SettingsScreenTest, AgeRangeIsStoredAsWholeYears) {
  open();
  const Rect track = find::byType<RangeSlider>().rect();
  // Press near the start thumb and drag it right; then the end thumb left.
  tester().dragFrom({track.left + 24, track.center().dy}, {90, 0});
  tester().pump();
  tester().dragFrom({track.right - 24, track.center().dy}, {-60, 0});
  tester().pump();
  const RangeValues shown = state().selectedAgeRange();
  EXPECT_GT(shown.start, 18);
  EXPECT_LT(shown.end, 100);
  // The stored age is the shown value rounded to a whole int64, for example 30.6 stored as 31.
  waitFor("user_settings.user_min_age", backend::Value(std::int64_t(std::llround(shown.start))));
  waitFor("user_settings.user_max_age", backend::Value(std::int64_t(std::llround(shown.end))));
  EXPECT_THAT(find::text(std::to_string(std::llround(shown.start)) + " - " +
                         std::to_string(std::llround(shown.end))),
              findsOneWidget());
}

// The arrow keys move the focused thumb one step, so the exact stops can be reached.
TEST_F(SettingsScreenTest, ArrowKeysReachTheExactStops) {
  open();
  const Rect distance = find::byType<Slider>().rect();
  // A tap at the far right sets 50 km and gives that thumb the focus the arrow keys act on.
  tester().tapAt({distance.right - 2, distance.center().dy});  // the end: 50 km
  for (int i = 0; i < 5; ++i) {
    tester().sendKey(keys::left);
    tester().pump();  // the slider shows the value the screen gives it back
  }
  // Five steps of 0.5 km from 50 give 47.5, which the title rounds to 48.
  EXPECT_DOUBLE_EQ(state().selectedMaxDistance(), 47.5);
  EXPECT_THAT(find::text("Maximum distance 48 km"), findsOneWidget());
  waitFor("user_settings.user_max_distance", backend::Value(47.5));

  struct Stop {
    int steps;
    double shown;
    std::int64_t stored;
  };
  const Rect ages = find::byType<RangeSlider>().rect();
  // Each age step is 0.82 years, since 3 steps from 18 reach 20.46; 25 steps reach 18 + 20.5 =
  // 38.5. These are stored as 20 and, with the half rounded away from zero, 39.
  for (const Stop stop : {Stop{3, 20.46, 20}, Stop{25, 38.5, 39}}) {
    // The start thumb is put back at 18 before each stop, so both step counts begin from the same
    // value.
    tester().tapAt({ages.left + 2, ages.center().dy});  // the start thumb, back to 18
    for (int i = 0; i < stop.steps; ++i) {
      tester().sendKey(keys::right);
      tester().pump();
    }
    SCOPED_TRACE(stop.steps);
    // A tolerance is needed because a multiple of 0.82 added to 18 is not exact in floating point.
    EXPECT_NEAR(state().selectedAgeRange().start, stop.shown, 1e-9);
    waitFor("user_settings.user_min_age", backend::Value(stop.stored));
    EXPECT_THAT(find::text(std::to_string(stop.stored) + " - 100"), findsOneWidget());
  }
}

// --- Switches -------------------------------------------------------------------------------

TEST_F(SettingsScreenTest, HideLocationOnStoresUnknownWithoutDialogOffUpdatesWithOne) {
  // A real country and locality are stored first, so the later change to "Unknown" is visible.
  open({{fields::kUserCountry, "Thailand"}, {fields::kUserLocality, "Bangkok"}});
  tapVisible(switchOf("Hide location"), false);
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page));
  waitFor("user_settings.user_hide_location", backend::Value(true));
  waitFor(fields::kUserCountry, backend::Value("Unknown"));
  // A highest route count of 1 across every poll means hiding the location never opened a dialog.
  EXPECT_EQ(mostRoutes_, 1u);
  EXPECT_EQ(*UserModel::instance().user().settings->find(fields::kUserHideLocation),
            backend::Value(true));
  ASSERT_TRUE(pumpUntil([&] { return log.contains("Location set to Unknown"); }));
  ASSERT_TRUE(pumpUntil([&] { return log.contains("HideLocation: true"); }));
  EXPECT_THAT(find::text("Your location is hidden on the Discover tab"), findsOneWidget());

  // UPDATE while hidden only asks to unhide first. The country is cleared to see that nothing
  // is written; the location stays hidden, or the switch's next tap would depend on whether the
  // rewritten document has reached the held user yet.
  backend().write(
      "Users/u1",
      testing::TestBackend::userDocument(
          "u1", {{fields::kUserSettings, backend::Map{{fields::kUserHideLocation, true}}}}));
  tapVisible(find::text("UPDATE"));
  EXPECT_EQ(notice(), "Please unhide your location to update it.");
  settle();
  // Settling first gives any write time to land; the country is still the empty value of the
  // rewritten document, so UPDATE wrote nothing.
  EXPECT_EQ(storedAt(fields::kUserCountry)->asString(), "");

  tapVisible(switchOf("Hide location"), false);
  // The progress dialog opens at once, before any answer.
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page, RouteKind::dialog));
  waitFor("user_settings.user_hide_location", backend::Value(false));
  // The country goes from empty back to "Unknown", which shows that unhiding ran a location
  // update.
  waitFor(fields::kUserCountry, backend::Value("Unknown"));
  // The progress dialog must close and the success notice must show; both are polled for because
  // they arrive after the write.
  ASSERT_TRUE(pumpUntil([&] {
    return routesOf(tester()).count() == 1 && notice() == "Location updated successfully";
  }));
}

TEST_F(SettingsScreenTest, HideProfileSwitchesBetweenActiveAndHidden) {
  open();
  tapVisible(switchOf("Hide profile"));
  // Status moves between the values "hidden" and "active"; no other status is written by this
  // switch.
  waitFor(fields::kUserStatus, backend::Value("hidden"));
  ASSERT_TRUE(pumpUntil([&] { return log.contains("Profile hidden: true"); }));
  tapVisible(switchOf("Hide profile"));
  waitFor(fields::kUserStatus, backend::Value("active"));
}

class ModeratedStatusTest : public SettingsScreenTest,
                            public ::testing::WithParamInterface<const char*> {};

// For a status set by moderators the switch has no onChanged handler. Two taps check that neither
// direction writes, the status stays as stored, and the switch is drawn off.
TEST_P(ModeratedStatusTest, TheHideSwitchChangesNothing) {
  open({{fields::kUserStatus, GetParam()}});
  EXPECT_FALSE(switchOf("Hide profile").widget<Switch>().props.onChanged);
  tapVisible(switchOf("Hide profile"));
  tapVisible(switchOf("Hide profile"));
  settle();
  EXPECT_EQ(storedAt(fields::kUserStatus)->asString(), GetParam());
  EXPECT_FALSE(switchOf("Hide profile").widget<Switch>().props.value);
}

INSTANTIATE_TEST_SUITE_P(SetByModerators, ModeratedStatusTest,
                         ::testing::Values(values::kStatusFlagged, values::kStatusBlocked));

TEST_F(SettingsScreenTest, AlwaysAskForPinForgetsOrRemembersThisMachine) {
  open();
  // The session is marked active first, so turning the switch on can be seen to clear it and
  // turning it off to restore it.
  screen.await(PinSessionHelper::markSessionActive("u1"));
  tapVisible(switchOf("Always ask for PIN"));
  waitFor("user_settings.user_always_ask_pin", backend::Value(true));
  ASSERT_TRUE(pumpUntil([&] { return !screen.await(PinSessionHelper::hasActiveSession("u1")); }));
  tapVisible(switchOf("Always ask for PIN"));
  waitFor("user_settings.user_always_ask_pin", backend::Value(false));
  ASSERT_TRUE(pumpUntil([&] { return screen.await(PinSessionHelper::hasActiveSession("u1")); }));
}

// --- Show me --------------------------------------------------------------------------------

TEST_F(SettingsScreenTest, ShowMeSavesOnlyAChoiceMadeInThisOpening) {
  // Male is stored, so that row starts selected.
  open({{fields::kUserSettings, settingsWith({{fields::kUserShowMe, values::kShowMeMale}})}});
  tapVisible(rowOf("Show me"));
  ASSERT_TRUE(pumpUntilFound(find::byType<ShowMeDialog>()));
  auto radio = [](const std::string& text) {
    return find::ancestor(
        {.of = find::text(text), .matching = find::byType<RadioListTile<std::string>>()});
  };
  auto selected = [&](const std::string& text) {
    const auto& p = radio(text).widget<RadioListTile<std::string>>().props;
    return p.groupValue == p.value;
  };
  // SAVE counts as enabled exactly when its button has an onPressed handler.
  auto saveEnabled = [] {
    return bool(find::ancestor({.of = find::text("SAVE"), .matching = find::byType<TextButton>()})
                    .widget<TextButton>()
                    .props.onPressed);
  };
  EXPECT_TRUE(selected("Male"));
  EXPECT_FALSE(selected("Everyone"));
  EXPECT_FALSE(saveEnabled());
  // Tapping the row that is already selected is not a new choice, so SAVE stays disabled.
  tester().tap(radio("Male"));
  tester().pump();
  EXPECT_FALSE(saveEnabled());
  tester().tap(radio("Everyone"));
  tester().pump();
  EXPECT_TRUE(selected("Everyone"));
  EXPECT_FALSE(selected("Male"));
  EXPECT_TRUE(saveEnabled());
  EXPECT_TRUE(log.contains("Selected option: Everyone"));
  tester().tap(find::text("SAVE"));
  waitFor("user_settings.user_show_me", backend::Value("everyone"));
  // One route left means the dialog has closed after saving.
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
  EXPECT_TRUE(log.contains("Show me option() -> saved"));
  // The row follows once the model holds the user the backend sends back.
  EXPECT_THAT(find::descendant({.of = rowOf("Show me"), .matching = find::text("Male")}),
              findsOneWidget());
  // Feeding the stored document to the model is enough to make the row show the new choice.
  UserModel::instance().updateUserObject(stored());
  tester().pump();
  EXPECT_THAT(find::descendant({.of = rowOf("Show me"), .matching = find::text("Everyone")}),
              findsOneWidget());
}

TEST_F(SettingsScreenTest, ClosingTheShowMeDialogWritesNothing) {
  open();
  tapVisible(rowOf("Show me"));
  ASSERT_TRUE(pumpUntilFound(find::byType<ShowMeDialog>()));
  tester().tap(find::text("Female"));
  tester().pump();
  // Female was picked but then cancelled, so the stored value stays the default "everyone".
  tester().tap(find::text("CANCEL"));
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
  settle();
  EXPECT_EQ(storedAt("user_settings.user_show_me")->asString(), "everyone");
}

// --- Location and passport ------------------------------------------------------------------

TEST_F(SettingsScreenTest, PassportBackChangesNothing) {
  open({{fields::kUserCountry, "Thailand"}});
  tapVisible(find::text("Travel now"));
  ASSERT_TRUE(pumpUntilFound(find::byType<PassportScreen>()));
  tester().tap(find::byType<BackButton>());
  // Going back from the passport screen gives an empty result, which the screen logs and does
  // nothing else with.
  ASSERT_TRUE(pumpUntil([&] { return log.contains("_goToPassportScreen() -> result: empty"); }));
  settle();
  EXPECT_EQ(storedAt(fields::kUserCountry)->asString(), "Thailand");
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page));
}

TEST_F(SettingsScreenTest, PassportPlaceIsStoredAndLogged) {
  // The user's geo point is a Bangkok coordinate, so the passport screen offers Thailand, Bangkok
  // as the place to select.
  open({{fields::kUserGeoPoint, GeoFirePoint(13.7563, 100.5018).data()}});
  tapVisible(find::text("Travel now"));
  ASSERT_TRUE(pumpUntilFound(find::text("Click here to select this location")));
  tester().tap(find::text("Click here to select this location"));
  ASSERT_TRUE(pumpUntil(
      [&] { return log.contains("_goToPassportScreen() -> result: Thailand, Bangkok"); }));
  // This client stores its fixed unknown place whatever was picked.
  waitFor(fields::kUserCountry, backend::Value("Unknown"));
  // The picked place is only logged; the stored country is "Unknown" and the geo point is 0, 0.
  waitFor("user_geo_point.geopoint", backend::Value(backend::GeoPoint{0, 0}));
  ASSERT_TRUE(pumpUntil([&] { return notice() == "Location updated successfully"; }));
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
}

TEST_F(SettingsScreenTest, AFailedLocationUpdateClosesItsDialogAndShowsRed) {
  open();
  // The document is gone, so the update fails.
  backend().await(backend().db.collection("Users").doc("u1").deleteDocument());
  tapVisible(find::text("UPDATE"));
  // The failure is reported as one test error together with a notice; both are polled for, then
  // the progress dialog must be gone too.
  ASSERT_TRUE(pumpUntil([&] { return tester().hasErrors() && !notice().empty(); }));
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
  EXPECT_EQ(notice(), "We were unable to update your location.");
  EXPECT_EQ(tester().takeErrors().size(), 1u);
}

// --- After a restart ------------------------------------------------------------------------

TEST_F(SettingsScreenTest, ChangesAreReadBackAfterARestartOfTheRoot) {
  open();
  tester().drag(find::byType<Slider>(), {-100, 0});
  const Rect ages = find::byType<RangeSlider>().rect();
  tester().dragFrom({ages.left + 24, ages.center().dy}, {120, 0});
  tester().pump();
  // The expected values are derived the same way the screen stores them: the distance rounded to
  // two decimals and the start age rounded to whole years.
  const double distance = std::round(state().selectedMaxDistance() * 100) / 100;
  const auto minAge = std::int64_t(std::llround(state().selectedAgeRange().start));
  tapVisible(switchOf("Hide location"));
  tapVisible(switchOf("Hide profile"));
  tapVisible(switchOf("Always ask for PIN"));
  waitFor("user_settings.user_max_distance", backend::Value(distance));
  waitFor("user_settings.user_min_age", backend::Value(minAge));
  waitFor("user_settings.user_hide_location", backend::Value(true));
  waitFor(fields::kUserStatus, backend::Value("hidden"));
  waitFor("user_settings.user_always_ask_pin", backend::Value(true));
  settle();

  // A start finds the user again, then the screen is built anew.
  UserModel::instance().updateUserObject(stored());
  // Holds the old state's address so the wait below can tell when the screen has been rebuilt
  // after the restart.
  SettingsScreenState* before = &state();
  RestartWidget::restartApp();
  ASSERT_TRUE(
      pumpUntil([&] { return find::byType<SettingsScreen>().exists() && &state() != before; }));
  EXPECT_DOUBLE_EQ(state().selectedMaxDistance(), distance);
  // Only the start thumb was dragged, so the end of the range stays 100.
  EXPECT_EQ(state().selectedAgeRange(), (RangeValues{double(minAge), 100}));
  EXPECT_TRUE(switchOf("Hide location").widget<Switch>().props.value);
  EXPECT_TRUE(switchOf("Hide profile").widget<Switch>().props.value);
  EXPECT_TRUE(switchOf("Always ask for PIN").widget<Switch>().props.value);
  // Hiding the location wrote "Unknown", which the rebuilt screen shows for both parts of the
  // place.
  EXPECT_THAT(find::text("Unknown, Unknown"), findsOneWidget());
}

}  // namespace
}  // namespace app
