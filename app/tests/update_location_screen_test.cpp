// The location step through the real clients on a temporary store: what each action stores, the
// held user's flag, the notice, the home screen left alone on the stack, and a failing write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "constants/fields.h"
#include "dialogs/scaffold_message.h"
#include "models/user_model.h"
#include "screens/route_targets.h"
#include "screens/update_location_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

class UpdateLocationScreenTest : public testing::ScreenTest {
 protected:
  // The step's own effects are under test, not the home screen it ends on.
  ScopedRouteTargets targets{{.home = [] { return make<Text>({.data = "home"}); },
                              .updateLocation = [] { return make<UpdateLocationScreen>({}); }}};

  // Shows the step for "u1" and presses the action whose label is `label`, then waits until
  // the home page is the only route.
  void press(const std::string& label) {
    showScreen(make<UpdateLocationScreen>({}));
    ASSERT_TRUE(pumpUntilFound(find::text(label)));
    tester().tap(find::text(label));
    ASSERT_TRUE(pumpUntil([&] {
      auto names = routesOf(tester()).names();
      return names.size() == 1 && names[0] == "home";
    }));
    settle();
  }

  std::string notice() { return snackBarsOf(tester()).currentText(); }

  backend::Map stored() { return *backend().read("Users/u1"); }
};

TEST_F(UpdateLocationScreenTest, ContinueStoresThisMachinesPlaceAndShowsIt) {
  backend().signIn("u1", {{fields::kUserCountry, "Laos"}});
  press("CONTINUE");
  const backend::Map doc = stored();
  EXPECT_EQ(*doc.get("user_settings.user_hide_location"), backend::Value(false));
  EXPECT_EQ(doc.get("user_geo_point.geopoint")->asGeoPoint(),
            (backend::GeoPoint{13.7563, 100.5018}));
  EXPECT_EQ(doc.get("user_geo_point.geohash")->asString().size(), 9u);
  EXPECT_EQ(doc.find(fields::kUserCountry)->asString(), "Thailand");
  EXPECT_EQ(doc.find(fields::kUserLocality)->asString(), "Bangkok");
  EXPECT_EQ(notice(), "Updated successfully. Your location is Bangkok");
  EXPECT_EQ(snackBarsOf(tester()).current->bar->props.backgroundColor, kMessageSuccessColor);
  // The held user knows the choice at once, before the backend sends the document back.
  EXPECT_EQ(*UserModel::instance().user().settings->find(fields::kUserHideLocation),
            backend::Value(false));
  EXPECT_THAT(find::byType<UpdateLocationScreen>(), findsNothing());
}

TEST_F(UpdateLocationScreenTest, HideStoresAnUnknownPlaceAtZero) {
  backend().signIn("u1");
  press("HIDE LOCATION");
  const backend::Map doc = stored();
  EXPECT_EQ(*doc.get("user_settings.user_hide_location"), backend::Value(true));
  EXPECT_EQ(doc.get("user_geo_point.geopoint")->asGeoPoint(), (backend::GeoPoint{0, 0}));
  EXPECT_EQ(doc.find(fields::kUserCountry)->asString(), "Unknown");
  EXPECT_EQ(doc.find(fields::kUserLocality)->asString(), "Unknown");
  EXPECT_EQ(notice(), "Updated successfully. Your location is Unknown");
  EXPECT_EQ(*UserModel::instance().user().settings->find(fields::kUserHideLocation),
            backend::Value(true));
}

TEST_F(UpdateLocationScreenTest, AUserWithoutSettingsGetsTheFlagStoredUnderSettings) {
  backend::Map doc = testing::TestBackend::userDocument("u1");
  doc.erase(fields::kUserSettings);
  backend().write("Users/u1", doc);
  UserModel::instance().replaceUser(User::fromDocument(doc));
  press("CONTINUE");
  EXPECT_EQ(*stored().get("user_settings.user_hide_location"), backend::Value(false));
  // Nothing to change in memory: the held user still has no settings map.
  EXPECT_FALSE(UserModel::instance().user().settings.has_value());
}

// The held user has no document in the store, so the first write of either action fails.
class UpdateLocationFailureTest : public UpdateLocationScreenTest,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdateLocationFailureTest, ClosesTheDialogShowsRedAndStays) {
  UserModel::instance().replaceUser(User::fromDocument(testing::TestBackend::userDocument("u9")));
  showScreen(make<UpdateLocationScreen>({}));
  ASSERT_TRUE(pumpUntilFound(find::text(GetParam())));
  tester().tap(find::text(GetParam()));
  ASSERT_TRUE(pumpUntil([&] { return tester().hasErrors() && !notice().empty(); }));
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page));
  EXPECT_THAT(find::byType<UpdateLocationScreen>(), findsOneWidget());
  EXPECT_EQ(notice(), "Something went wrong. Please try again.");
  EXPECT_EQ(snackBarsOf(tester()).current->bar->props.backgroundColor, kMessageErrorColor);
  EXPECT_EQ(tester().takeErrors().size(), 1u);
  EXPECT_FALSE(backend().read("Users/u9").has_value());
}

INSTANTIATE_TEST_SUITE_P(BothActions, UpdateLocationFailureTest,
                         ::testing::Values("CONTINUE", "HIDE LOCATION"));

}  // namespace
}  // namespace app
