// Building User and AppInfo records from documents, the settings holder and the age rule.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "constants/fields.h"
#include "models/app_info.h"
#include "models/app_model.h"
#include "models/user.h"
#include "models/user_model.h"
#include "tests/support/backend_fixture.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

using backend::Map;
using backend::Value;
using testing::TestBackend;

// Each helper below starts from a fresh copy of this document, so each case differs from a valid
// user in exactly one value.
Map validUser() {
  return TestBackend::userDocument("u1");
}

// Replaces a key inside the nested "user_geo_point" map.
Map withGeo(const char* key, std::optional<Value> value) {
  // Passing no value erases the key, and passing a value sets it. The geo map is copied out, so it
  // is written back once changed.
  Map doc = validUser();
  // Relies on the valid document always holding the geo map.
  Map geo = doc.find(fields::kUserGeoPoint)->asMap();
  if (value) {
    geo.set(key, *value);
  } else {
    geo.erase(key);
  }
  doc.set(fields::kUserGeoPoint, geo);
  return doc;
}

Map without(const char* key) {
  Map doc = validUser();
  doc.erase(key);
  return doc;
}

Map with(const char* key, Value value) {
  Map doc = validUser();
  doc.set(key, std::move(value));
  return doc;
}

// One document that must fail to build, and the field name the error text must quote.
struct RejectCase {
  const char* name;
  Map doc;
  const char* field;  // the field the error names
};

TEST(UserFromDocumentTest, RejectsMissingRequiredAndWrongTypedValues) {
  const RejectCase cases[] = {
      {"no id", without(fields::kUserId), fields::kUserId},
      {"null id", with(fields::kUserId, nullptr), fields::kUserId},
      {"no photo", without(fields::kUserPhotoLink), fields::kUserPhotoLink},
      {"no name", without(fields::kUserFullname), fields::kUserFullname},
      {"no gender", without(fields::kUserGender), fields::kUserGender},
      {"no birth day", without(fields::kUserBirthDay), fields::kUserBirthDay},
      {"no birth month", without(fields::kUserBirthMonth), fields::kUserBirthMonth},
      {"no birth year", without(fields::kUserBirthYear), fields::kUserBirthYear},
      {"birth day as double", with(fields::kUserBirthDay, 5.0), fields::kUserBirthDay},
      {"no geo map", without(fields::kUserGeoPoint), fields::kUserGeoPoint},
      {"geo map as text", with(fields::kUserGeoPoint, "0,0"), fields::kUserGeoPoint},
      {"no geopoint", withGeo(fields::kGeopoint, std::nullopt), fields::kGeopoint},
      {"geopoint as text", withGeo(fields::kGeopoint, Value("0,0")), fields::kGeopoint},
      {"no geohash", withGeo(fields::kGeohash, std::nullopt), fields::kGeohash},
      {"no level", without(fields::kUserLevel), fields::kUserLevel},
      {"no status", without(fields::kUserStatus), fields::kUserStatus},
      {"no device token", without(fields::kUserDeviceToken), fields::kUserDeviceToken},
      {"school as number", with(fields::kUserSchool, 5), fields::kUserSchool},
      {"phone as number", with(fields::kUserPhoneNumber, 66800000000), fields::kUserPhoneNumber},
      {"reg date as text", with(fields::kUserRegDate, "2024-01-01"), fields::kUserRegDate},
      {"last login as number", with(fields::kUserLastLogin, 1700000000), fields::kUserLastLogin},
      {"likes as text", with(fields::kUserTotalLikes, "3"), fields::kUserTotalLikes},
      {"visits as double", with(fields::kUserTotalVisits, 3.0), fields::kUserTotalVisits},
      {"verified as text", with(fields::kUserIsVerified, "yes"), fields::kUserIsVerified},
      {"gallery as text", with(fields::kUserGallery, "image"), fields::kUserGallery},
      {"settings as number", with(fields::kUserSettings, 1), fields::kUserSettings},
      {"admin as integer", with(fields::kIsAdmin, 1), fields::kIsAdmin},
  };
  // Each case must either throw a typeError whose message holds the field name in double quotes,
  // or it is recorded as a failure. For the geo cases the named field is the inner key, not the
  // outer map. Integral doubles such as 5.0 are rejected where an integer is expected.
  for (const auto& c : cases) {
    try {
      (void)User::fromDocument(c.doc);
      ADD_FAILURE() << c.name << ": built a record";
    } catch (const toolkit::Error& e) {
      EXPECT_EQ(e.kind(), toolkit::ErrorKind::typeError) << c.name;
      EXPECT_THAT(e.message(), ::testing::HasSubstr(std::string("\"") + c.field + "\"")) << c.name;
    }
  }
}

// Present values are kept as given. A null or missing optional value falls back to a default:
// strings to "", counts to 0, and the admin flag to false.
TEST(UserFromDocumentTest, KeepsValuesAndDefaultsMissingOrNullOptionalOnes) {
  Map doc = validUser();
  doc.set(fields::kUserSchool, nullptr);
  doc.set(fields::kUserTotalVisits, nullptr);
  doc.set(fields::kIsAdmin, nullptr);
  doc.set(fields::kUserTotalBlocked, 4);
  doc.set(fields::kUserIsVerified, true);
  doc.erase(fields::kUserJobTitle);
  doc.erase(fields::kUserTotalDisliked);
  const User user = User::fromDocument(doc);
  EXPECT_EQ(user.userId, "u1");
  EXPECT_EQ(user.birthYear, 1995);
  EXPECT_EQ(user.status, "active");
  // The test document places the user at 0,0 and stamps registration at 1700000000 seconds since
  // the epoch.
  EXPECT_EQ(user.geoPoint, (backend::GeoPoint{0, 0}));
  EXPECT_EQ(user.school, "");
  EXPECT_EQ(user.jobTitle, "");
  EXPECT_EQ(user.totalVisits, 0);
  EXPECT_EQ(user.totalDisliked, 0);
  EXPECT_EQ(user.totalBlocked, 4);
  EXPECT_TRUE(user.isVerified);
  EXPECT_FALSE(user.isAdmin);
  EXPECT_EQ(user.regDate, std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
}

// A missing or null settings entry gives no settings at all. An empty map gives settings that are
// present but empty.
TEST(UserFromDocumentTest, SettingsAbsentDiffersFromEmpty) {
  EXPECT_FALSE(User::fromDocument(without(fields::kUserSettings)).settings.has_value());
  EXPECT_FALSE(User::fromDocument(with(fields::kUserSettings, nullptr)).settings.has_value());
  const User empty = User::fromDocument(with(fields::kUserSettings, Map{}));
  ASSERT_TRUE(empty.settings.has_value());
  EXPECT_TRUE(empty.settings->empty());
}

TEST(UserFromDocumentTest, GalleryDefaultsToEmptyAndListsSlotsInOrder) {
  EXPECT_TRUE(User::fromDocument(without(fields::kUserGallery)).gallery.empty());
  // The "image_N" slots come out ordered by the number N, so image_10 follows image_2 even though
  // text order would put it first. The other key, "cover", comes after all of them.
  const User user = User::fromDocument(with(fields::kUserGallery, Map{{"image_10", "j"},
                                                                      {"image_2", "c"},
                                                                      {"image_0", "a"},
                                                                      {"cover", "x"},
                                                                      {"image_1", "b"}}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : user.gallery)
    keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAre("image_0", "image_1", "image_2", "image_10", "cover"));
}

TEST(UserFromDocumentTest, MissingOrPendingRegistrationTimeIsTheBuildTime) {
  // A missing or null registration time becomes the clock at build time, bracketed by readings
  // taken just before and after the build.
  for (const Map& doc : {without(fields::kUserRegDate), with(fields::kUserRegDate, nullptr)}) {
    const auto before = std::chrono::system_clock::now();
    const User user = User::fromDocument(doc);
    const auto after = std::chrono::system_clock::now();
    EXPECT_GE(user.regDate, before);
    EXPECT_LE(user.regDate, after);
  }
}

// With nothing set, the strings are empty, the free-account distance is 50, and both sign-in flags
// are on.
TEST(AppInfoTest, EmptySettingsGiveEveryDefault) {
  const AppInfo info = AppInfo::fromDocument(Map{});
  EXPECT_EQ(info.androidPackageName, "");
  EXPECT_EQ(info.appEmail, "");
  EXPECT_EQ(info.firebaseServerKey, "");
  EXPECT_DOUBLE_EQ(info.freeAccountMaxDistance, 50.0);
  EXPECT_TRUE(info.enaAppleAuth);
  EXPECT_TRUE(info.enaGoogleAuth);
}

// An integer distance of 25 reads as 25.0. A null sign-in flag falls back to its default of true.
TEST(AppInfoTest, ReadsValuesAndConvertsTheDistanceToDouble) {
  EXPECT_DOUBLE_EQ(
      AppInfo::fromDocument(Map{{fields::kFreeAccountMaxDistance, 25}}).freeAccountMaxDistance,
      25.0);
  const AppInfo info = AppInfo::fromDocument(Map{{fields::kFreeAccountMaxDistance, 12.5},
                                                 {fields::kEnaAppleAuth, false},
                                                 {fields::kAppEmail, "help@orvella.test"},
                                                 {fields::kEnaGoogleAuth, nullptr}});
  EXPECT_DOUBLE_EQ(info.freeAccountMaxDistance, 12.5);
  EXPECT_FALSE(info.enaAppleAuth);
  EXPECT_TRUE(info.enaGoogleAuth);
  EXPECT_EQ(info.appEmail, "help@orvella.test");
}

TEST(AppInfoTest, RejectsWrongTypesIncludingUnkeptKeys) {
  // Each map holds one key with a wrongly typed value. Every one must throw a typeError, including
  // keys whose values the other tests never read back.
  const Map cases[] = {
      {{fields::kFreeAccountMaxDistance, "50"}}, {{fields::kAndroidAppCurrentVersion, 1.5}},
      {{fields::kEnaFacebookAuth, "true"}},      {{fields::kAgoraAppId, 7}},
      {{fields::kFirebaseServerKey, true}},
  };
  for (const Map& settings : cases) {
    try {
      (void)AppInfo::fromDocument(settings);
      ADD_FAILURE() << "built from " << settings.begin()->first;
    } catch (const toolkit::Error& e) {
      EXPECT_EQ(e.kind(), toolkit::ErrorKind::typeError);
    }
  }
}

// Reading the record before any set throws uninitialised. A good set notifies each listener once
// and logs a fixed line that carries no values.
TEST(AppModelTest, UnsetUntilFirstSetThenNotifiesAndLogsWithoutSecrets) {
  AppModel::resetForTesting();
  AppModel& model = AppModel::instance();
  try {
    (void)model.appInfo();
    ADD_FAILURE() << "read an unset record";
  } catch (const toolkit::Error& e) {
    EXPECT_EQ(e.kind(), toolkit::ErrorKind::uninitialised);
  }
  int notified = 0;
  const auto id = model.addListener([&] { ++notified; });
  toolkit::DebugLogCapture log(false);
  model.setAppInfo(Map{{fields::kFirebaseServerKey, "secret-key-123"}});
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(model.appInfo().firebaseServerKey, "secret-key-123");
  EXPECT_THAT(log.lines(), ::testing::ElementsAre("AppInfo object -> updated!"));

  // A bad document keeps the previous record and tells nobody.
  EXPECT_THROW(model.setAppInfo(Map{{fields::kAppEmail, 5}}), toolkit::Error);
  EXPECT_EQ(model.appInfo().firebaseServerKey, "secret-key-123");
  EXPECT_EQ(notified, 1);

  // After removal, a further set reaches no listener. No log line ever contains the key.
  model.removeListener(id);
  model.setAppInfo(Map{});
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(log.contains("secret-key-123"));
}

// Each model exists once for the process: nothing outside can make a second one, and the
// tests' reset works on the one instance rather than swapping in another.
TEST(SingleModelsTest, ThereIsExactlyOneOfEachAndResettingKeepsIt) {
  // These traits show that no default, copy or move constructor is available from outside.
  EXPECT_FALSE(std::is_default_constructible_v<UserModel>);
  EXPECT_FALSE(std::is_copy_constructible_v<UserModel>);
  EXPECT_FALSE(std::is_move_constructible_v<UserModel>);
  EXPECT_FALSE(std::is_default_constructible_v<AppModel>);
  EXPECT_FALSE(std::is_copy_constructible_v<AppModel>);
  EXPECT_FALSE(std::is_move_constructible_v<AppModel>);

  // The addresses are held across the reset. The reset must clear the same object: no user, no
  // settings, and documents() throws until init runs again.
  UserModel* const userModel = &UserModel::instance();
  AppModel* const appModel = &AppModel::instance();
  userModel->replaceUser(User::fromDocument(testing::TestBackend::userDocument("kept")));
  appModel->setAppInfo(Map{});
  UserModel::resetForTesting();
  AppModel::resetForTesting();
  EXPECT_EQ(&UserModel::instance(), userModel);
  EXPECT_EQ(&AppModel::instance(), appModel);
  EXPECT_FALSE(userModel->hasUser());
  EXPECT_FALSE(appModel->hasAppInfo());
  EXPECT_THROW(userModel->documents(), toolkit::Error);
}

TEST(CalculateUserAgeTest, CountsCompletedYears) {
  using namespace std::chrono;
  struct Case {
    year_month_day birth;
    year_month_day today;
    int age;
  };
  // Age counts completed years only, so the day before a birthday is still the lower age. A 29
  // February birthday in a non-leap year counts from 1 March: on 2018-02-28 the age is 17, and on
  // 2018-03-01 it is 18.
  const Case cases[] = {
      {2000y / 6 / 15, 2018y / 6 / 15, 18},  // the birthday itself
      {2000y / 6 / 15, 2018y / 6 / 14, 17},  // the day before
      {2000y / 6 / 15, 2018y / 5 / 31, 17},  // an earlier month
      {2000y / 6 / 15, 2018y / 7 / 1, 18},
      {2000y / 2 / 29, 2018y / 2 / 28, 17},  // leap-day birthdays count from 1 March
      {2000y / 2 / 29, 2018y / 3 / 1, 18},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UserModel::calculateUserAge(c.birth, c.today), c.age);
}

}  // namespace
}  // namespace app
