// UserModel's account side: lookups, the start-up account check, sign-up, PIN, sign-out,
// flagging and the discover helpers, against a temporary backend through the real clients.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "helpers/crash_reporting.h"
#include "helpers/pin_session_helper.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "support/backend_fixture.h"
#include "tests/gated_documents.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/testing/headless/messenger_pair.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using testing::TempDir;

// The single model, reset by the backend fixture for every test, on a fresh backend, with emptied
// preferences and a crash reporter whose reports land in a file.
class UserModelTest : public testing::BackendTest {
 protected:
  // The preferences folder is static, created once and shared by every test in the process;
  // clearing the preferences on each SetUp is what gives each test an empty store.
  void SetUp() override {
    static TempDir prefsDir;
    packages::os::SharedPreferences::configure(prefsDir.path() / "prefs.json");
    prefs = backend.await(packages::os::SharedPreferences::getInstance());
    backend.await(prefs->clear());
    model.init(backend.auth, backend.db, backend.storage);
    // Reports go through the test's own messenger pair and are appended to crash.jsonl in this
    // test's folder, where reportReasons reads them back.
    reporter = std::make_shared<backend::CrashReporter>(pair.appSide(), dir.path() / "crash.jsonl");
    bindCrashReporter(reporter);
  }
  // Unbinding before the fixture's members go keeps the reporter, its pair and its folder from
  // being used after they are destroyed.
  void TearDown() override { bindCrashReporter(nullptr); }

  // The reasons of the crash reports written so far, waiting until `count` have arrived.
  std::vector<std::string> reportReasons(std::size_t count) {
    std::vector<std::string> reasons;
    backend.pumpUntil(
        [&] {
          // The file is read again on every round because reports are appended from another
          // thread; clearing first avoids counting a line twice.
          reasons.clear();
          std::ifstream in(dir.path() / "crash.jsonl");
          for (std::string line; std::getline(in, line);)
            reasons.push_back(nlohmann::json::parse(line)["reason"]);
          return reasons.size() >= count;
        },
        std::chrono::milliseconds(count == 0 ? 50 : 5000));
    return reasons;
  }
  // Makes "Users"/id current in `model` as a lookup would.
  void hold(const std::string& id, const backend::Map& overrides = {}) {
    // The document is written before the model takes it, so writes the model starts for the held
    // user find it; settle lets those writes land.
    backend.addUser(id, overrides);
    model.updateUserObject(testing::TestBackend::userDocument(id, overrides));
    backend.settle();
  }
  const backend::Value* field(const std::string& userId, const std::string& dotted) {
    // The read is kept in `stored` so the returned pointer stays valid until the next call; a
    // missing document gives nullptr.
    stored = backend.read("Users/" + userId);
    return stored ? stored->get(dotted) : nullptr;
  }

  TempDir dir;
  // The pair is built on the backend's loop; the backend is a member of the base fixture and so
  // already exists here.
  engine::HeadlessMessengerPair pair{backend.loop()};
  std::shared_ptr<backend::CrashReporter> reporter;
  std::shared_ptr<packages::os::SharedPreferences> prefs;
  std::optional<backend::Map> stored;
  toolkit::DebugLogCapture log{false};
  UserModel& model = UserModel::instance();
};

TEST_F(UserModelTest, MaxDistanceIsCappedAtTheFreeAccountMaximum) {
  hold("u1", {{"user_settings", backend::Map{{"user_max_distance", 80}}}});
  ASSERT_FALSE(AppModel::instance().hasAppInfo());
  backend.await(model.checkUserMaxDistance());
  // With no app info held, the cap falls back to 50, stored as a double, and the check reports the
  // missing info under its own reason.
  EXPECT_EQ(*field("u1", "user_settings.user_max_distance"), backend::Value(50.0));
  EXPECT_THAT(reportReasons(1), ElementsAre("check_user_max_distance"));

  AppModel::instance().setAppInfo({{"free_account_max_distance", 30}});
  struct Case {
    backend::Value own;
    backend::Value expected;
  };
  // A value above the cap is lowered to it as a double (80 becomes 30.0); one at or below the cap
  // (30, 12.5) is left as stored.
  for (const Case& c : {Case{80, 30.0}, Case{30, 30}, Case{12.5, 12.5}}) {
    hold("u2", {{"user_settings", backend::Map{{"user_max_distance", c.own}}}});
    backend.await(model.checkUserMaxDistance());
    EXPECT_EQ(*field("u2", "user_settings.user_max_distance"), c.expected);
  }
  hold("u3", {{"user_settings", backend::Map{}}});
  // awaitError throws when the future succeeds, so this asserts that the check fails on a settings
  // map with no maximum distance.
  EXPECT_NO_THROW(backend.awaitError(model.checkUserMaxDistance()));
}

// Callbacks of the account check that note each outcome in `calls`.
AuthAccountCallbacks recordingOutcomes(std::vector<std::string>& calls) {
  // The callbacks hold `calls` by reference: the vector must outlive every call of them.
  return {.onBlocked = [&calls] { calls.push_back("blocked"); },
          .onReady = [&calls] { calls.push_back("ready"); },
          .onNoDocument = [&calls] { calls.push_back("no-document"); },
          .onLocationNotChosen = [&calls] { calls.push_back("location-not-chosen"); }};
}

// --- Lookups ----------------------------------------------------------------------------------

TEST_F(UserModelTest, PhoneLookupCallsTheOutcomeTheStoredPinAsksFor) {
  struct Case {
    const char* name;
    std::optional<backend::Value> pin;  // none: no "user_pin" field
    const char* expected;
  };
  const std::string digest = UserModel::getPinHash("123456");
  // Absent, null and empty PIN fields all count as no PIN; only a digest string leads to the PIN
  // outcome.
  const Case cases[] = {
      {"absent", std::nullopt, "without-pin"},
      {"null", backend::Value(nullptr), "without-pin"},
      {"empty", backend::Value(""), "without-pin"},
      {"digest", backend::Value(digest), "with-pin"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "p" + std::to_string(n);
    // n gives every case its own id and phone, so documents left by earlier cases never match this
    // lookup.
    const std::string phone = "+6680000000" + std::to_string(n++);
    backend::Map overrides{{"user_phone_number", phone}};
    if (c.pin) overrides.set("user_pin", *c.pin);
    backend.addUser(id, overrides);
    std::vector<std::string> calls;
    std::optional<std::string> heldWhenCalled;
    // heldWhenCalled shows that the match is already the held user when its outcome callback runs.
    const auto record = [&](const char* outcome) {
      calls.push_back(outcome);
      if (model.hasUser()) heldWhenCalled = model.user().userId;
    };
    auto found = backend.await(model.getUserByPhone(
        phone, {.onFoundWithoutPin = [&] { record("without-pin"); },
                .onNotFound = [&] { record("not-found"); },
                .onFoundWithPin =
                    [&](const backend::Map& data) {
                      record("with-pin");
                      EXPECT_EQ(*data.find("user_pin"), backend::Value(digest));
                    }}));
    backend.settle();
    EXPECT_THAT(calls, ElementsAre(c.expected));
    EXPECT_EQ(heldWhenCalled, id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), id);
    // A found account's phone is remembered under "userLogin" in the preferences.
    EXPECT_EQ(prefs->getString("userLogin"), phone);
  }
  // No digest of a looked-up account may reach the debug log.
  for (const std::string& line : log.lines())
    EXPECT_EQ(line.find(digest), std::string::npos) << line;
}

TEST_F(UserModelTest, PhoneLookupWithoutMatchTouchesNothing) {
  hold("held");
  // The key is removed first, so its absence afterwards shows that a failed lookup did not write
  // it.
  backend.await(prefs->remove("userLogin"));
  int notFound = 0;
  auto found =
      backend.await(model.getUserByPhone("+66899999999", {.onNotFound = [&] { ++notFound; }}));
  backend.settle();
  EXPECT_FALSE(found);
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(model.user().userId, "held");
  EXPECT_FALSE(prefs->getString("userLogin"));
}

TEST_F(UserModelTest, PhoneLookupTakesTheFirstOfTwoMatchesAndFailsOnAMalformedOne) {
  // The documents are written in reverse id order, so "a-first" winning shows the choice follows
  // the query's order and not the order of writing.
  backend.addUser("b-second", {{"user_phone_number", "+66811111111"}});
  backend.addUser("a-first", {{"user_phone_number", "+66811111111"}});
  backend.await(model.getUserByPhone("+66811111111", {}));
  EXPECT_EQ(model.user().userId, "a-first");

  // A stub holding only the phone number cannot become a user: nothing is called.
  backend.write("Users/stub", {{"user_phone_number", "+66822222222"}});
  bool called = false;
  const auto any = [&] { called = true; };
  auto error = backend.awaitError(model.getUserByPhone(
      "+66822222222", {.onFoundWithoutPin = any,
                       .onNotFound = any,
                       .onFoundWithPin = [&](const backend::Map&) { called = true; }}));
  EXPECT_EQ(toolkit::errorKindOf(error), toolkit::ErrorKind::typeError);
  EXPECT_FALSE(called);
  EXPECT_EQ(model.user().userId, "a-first");
}

// A digest of the wrong type is not a missing PIN: taking it for one would open the PIN set
// screen, and with it the account, to whoever types the number.
TEST_F(UserModelTest, PhoneLookupFailsOnAPinDigestThatIsNotText) {
  backend.addUser("held");
  model.updateUserObject(testing::TestBackend::userDocument("held"));
  const std::pair<const char*, backend::Value> cases[] = {
      {"integer", backend::Value(123456)},
      {"double", backend::Value(0.5)},
      {"boolean", backend::Value(false)},
      {"map", backend::Value(backend::Map{{"digest", "x"}})},
      {"list", backend::Value(backend::Array{})},
  };
  int n = 0;
  for (const auto& [name, pin] : cases) {
    SCOPED_TRACE(name);
    const std::string phone = "+6687000000" + std::to_string(n++);
    // n has already been incremented for the phone, so the ids run m1 to m5.
    backend.addUser("m" + std::to_string(n), {{"user_phone_number", phone}, {"user_pin", pin}});
    std::vector<std::string> calls;
    auto error = backend.awaitError(model.getUserByPhone(
        phone,
        {.onFoundWithoutPin = [&] { calls.push_back("without-pin"); },
         .onNotFound = [&] { calls.push_back("not-found"); },
         .onFoundWithPin = [&](const backend::Map&) { calls.push_back("with-pin"); }},
        "taker@example.org"));
    EXPECT_EQ(toolkit::errorKindOf(error), toolkit::ErrorKind::typeError);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(model.user().userId, "held");
  }
  // Nothing the failed lookups were given is linked later on.
  backend.await(model.setPIN("135790", {}));
  backend.settle();
  EXPECT_EQ(*field("held", "user_email"), backend::Value(""));
}

TEST_F(UserModelTest, EmailFromThePhoneRoadIsLinkedOnlyAfterTheRightPin) {
  const std::string digest = UserModel::getPinHash("246810");
  backend.addUser("v1", {{"user_phone_number", "+66833333333"}, {"user_pin", digest}});
  // The e-mail handed to a lookup of an account with a PIN is not written at lookup time.
  backend.await(model.getUserByPhone("+66833333333", {}, "intruder@example.org"));
  backend.settle();
  EXPECT_EQ(*field("v1", "user_email"), backend::Value(""));

  int failures = 0;
  // A wrong PIN calls onFailure once and leaves the e-mail unlinked; only the right PIN below
  // writes it.
  backend.await(model.signInWithPIN("000000", digest, {.onFailure = [&] { ++failures; }}));
  backend.settle();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(*field("v1", "user_email"), backend::Value(""));

  backend.await(model.signInWithPIN("246810", digest, {}));
  backend.settle();
  EXPECT_EQ(*field("v1", "user_email"), backend::Value("intruder@example.org"));

  // An account without a PIN gets it linked once its new PIN is stored.
  backend.addUser("v2", {{"user_phone_number", "+66866666666"}});
  // For an account without a PIN, the e-mail waits until setPIN stores the new digest.
  backend.await(model.getUserByPhone("+66866666666", {}, "owner@example.org"));
  backend.settle();
  EXPECT_EQ(*field("v2", "user_email"), backend::Value(""));
  backend.await(model.setPIN("975310", {}));
  backend.settle();
  EXPECT_EQ(*field("v2", "user_email"), backend::Value("owner@example.org"));
}

// With a remembered PIN session the road goes from the lookup straight to the account check,
// which links the e-mail whichever way the account goes on: ready or choosing a location.
TEST_F(UserModelTest, EmailIsLinkedByTheAccountCheckOnBothRoadsPastIt) {
  const std::string digest = UserModel::getPinHash("246810");
  struct Case {
    const char* name;
    backend::Map settings;
    const char* expected;
  };
  // A settings map with user_hide_location set leads to "ready"; one without it leads to
  // "location-not-chosen".
  const Case cases[] = {
      {"location chosen", backend::Map{{"user_hide_location", true}}, "ready"},
      {"location not chosen", backend::Map{}, "location-not-chosen"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "w" + std::to_string(n);
    const std::string phone = "+6684000000" + std::to_string(n++);
    backend.addUser(
        id, {{"user_phone_number", phone}, {"user_pin", digest}, {"user_settings", c.settings}});
    backend.await(model.getUserByPhone(phone, {}, id + "@example.org"));
    std::vector<std::string> calls;
    backend.await(model.authUserAccount(recordingOutcomes(calls)));
    backend.settle();
    EXPECT_THAT(calls, ElementsAre(c.expected));
    EXPECT_EQ(*field(id, "user_email"), backend::Value(id + "@example.org"));
  }
  // The e-mail writes on both roads completed without an unawaited failure.
  EXPECT_TRUE(backend.uncaughtErrors().empty());
}

TEST_F(UserModelTest, EmailAndAppleLookupsMakeTheMatchCurrent) {
  backend.addUser("e1", {{"user_email", "a@example.org"}, {"user_apple_id", "apple-1"}});
  using Lookup = toolkit::Future<std::optional<backend::DocumentSnapshot>> (UserModel::*)(
      std::string, AccountLookupCallbacks);
  // Both lookups share one signature, so a member-function pointer runs the same checks on each.
  for (Lookup lookup : {&UserModel::getUserByEmail, &UserModel::getUserByAppleID}) {
    std::vector<std::string> calls;
    const AccountLookupCallbacks callbacks{.onFound = [&] { calls.push_back("found"); },
                                           .onNotFound = [&] { calls.push_back("not-found"); }};
    const bool email = lookup == &UserModel::getUserByEmail;
    EXPECT_TRUE(backend.await((model.*lookup)(email ? "a@example.org" : "apple-1", callbacks)));
    EXPECT_FALSE(backend.await((model.*lookup)("nobody", callbacks)));
    EXPECT_THAT(calls, ElementsAre("found", "not-found"));
    // The failed "nobody" lookup leaves the earlier match as the held user.
    EXPECT_EQ(model.user().userId, "e1");
  }
}

TEST_F(UserModelTest, UserObjectOfAMissingDocumentNamesIt) {
  auto error = backend.awaitError(model.getUserObject("ghost"));
  // The error names the missing id in its text.
  EXPECT_EQ(toolkit::describeException(error), "notFound: User document ghost has no data");
  backend.addUser("real");
  EXPECT_EQ(backend.await(model.getUserObject("real")).userId, "real");
}

// --- Start-up account check ---------------------------------------------------------------------

TEST_F(UserModelTest, AccountCheckCallsTheOutcomeTheDocumentAsksFor) {
  struct Case {
    const char* name;
    // A case without overrides holds the document and then deletes it, so the model holds a user
    // whose document is gone.
    std::optional<backend::Map> overrides;  // none: the document is removed after holding it
    const char* expected;                   // empty: the check fails
    bool locationWritten;
  };
  const backend::Map settings{{"user_max_distance", 50.0}};
  const auto withHide = [&](backend::Value hide) {
    backend::Map s = settings;
    s.set("user_hide_location", std::move(hide));
    return backend::Map{{"user_settings", s}};
  };
  const Case cases[] = {
      {"no document", std::nullopt, "no-document", false},
      {"blocked", backend::Map{{"user_status", "blocked"}}, "blocked", false},
      {"no settings", backend::Map{{"user_settings", nullptr}}, "location-not-chosen", false},
      {"hide absent", backend::Map{{"user_settings", settings}}, "location-not-chosen", false},
      {"hide null", withHide(nullptr), "location-not-chosen", false},
      {"hide false", withHide(false), "ready", true},
      {"hide true", withHide(true), "ready", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is cleared per case because the checks below ask whether a line appeared at all.
    log.clear();
    hold("a1", c.overrides.value_or(backend::Map{}));
    if (!c.overrides) backend.await(backend.db.doc("Users/a1").deleteDocument());
    std::vector<std::string> calls;
    backend.await(model.authUserAccount(recordingOutcomes(calls)));
    backend.settle();
    EXPECT_THAT(calls, ElementsAre(c.expected));
    if (!c.overrides) {
      EXPECT_TRUE(log.contains("firebaseUser does not exists"));
      continue;
    }
    const bool blocked = std::string(c.expected) == "blocked";
    // user_platform is written on every outcome with a document except a blocked account.
    EXPECT_EQ(field("a1", "user_platform") != nullptr, !blocked);
    // The location is written only when hide is false: the default empty country becomes
    // "Unknown"; the other cases leave it empty.
    EXPECT_EQ(*field("a1", "user_country"), backend::Value(c.locationWritten ? "Unknown" : ""));
    EXPECT_EQ(log.contains("authUserAccount() -> location updated successfully"),
              c.locationWritten);
  }
  EXPECT_TRUE(backend.uncaughtErrors().empty());
}

TEST_F(UserModelTest, AccountCheckRefreshesTheUserUnlessBlockedAndFailsWithoutStatus) {
  hold("a2");
  backend.await(backend.db.doc("Users/a2").update({{"user_fullname", "Renamed"}}));
  backend.await(model.authUserAccount({}));
  // The check replaces the held user with the stored document, picking up the new name.
  EXPECT_EQ(model.user().fullname, "Renamed");

  backend.await(backend.db.doc("Users/a2")
                    .update({{"user_fullname", "Blocked name"}, {"user_status", "blocked"}}));
  backend.await(model.authUserAccount({}));
  // A blocked account is not refreshed: the held name stays "Renamed".
  EXPECT_EQ(model.user().fullname, "Renamed");

  backend.await(
      backend.db.doc("Users/a2").update({{"user_status", backend::FieldValue::deleteField()}}));
  bool called = false;
  const auto any = [&] { called = true; };
  // With user_status deleted the check fails and none of its outcomes is called.
  EXPECT_NO_THROW(backend.awaitError(model.authUserAccount(
      {.onBlocked = any, .onReady = any, .onNoDocument = any, .onLocationNotChosen = any})));
  EXPECT_FALSE(called);
}

// --- Sign-up ------------------------------------------------------------------------------------

class SignUpTest : public UserModelTest {
 protected:
  void SetUp() override {
    UserModelTest::SetUp();
    // An empty app-info record is held, so sign-up runs with no app settings.
    AppModel::instance().setAppInfo({});
    photo = dir.path() / "photo.png";
    // The photo file only has to exist for the upload; its content is a few text bytes.
    std::ofstream(photo) << "png bytes";
    busyAtNotify.clear();
    // Each notification records whether the model was busy; the listener is removed in TearDown
    // because the model outlives the test.
    listener = model.addListener([this] { busyAtNotify.push_back(model.isBusy()); });
  }
  void TearDown() override {
    model.removeListener(listener);
    UserModelTest::TearDown();
  }
  SignUpForm form(std::string phone) const {
    // 29 February 2000 is a real leap day, so the birth date is valid.
    return {.bio = "Hello",
            .birthDay = 29,
            .birthMonth = 2,
            .birthYear = 2000,
            .fullname = "Ada",
            .gender = "Female",
            .jobTitle = "Pilot",
            .phoneNumber = std::move(phone),
            .photoFile = photo,
            .school = "KMITL"};
  }
  std::size_t usersWithPhone(const std::string& phone) {
    return backend.await(backend.db.collection("Users").where("user_phone_number", phone).get())
        .size();
  }

  std::filesystem::path photo;
  std::vector<bool> busyAtNotify;
  toolkit::ChangeNotifier::ListenerId listener = 0;
};

TEST_F(SignUpTest, StoresTheWholeAccountAndMakesItCurrent) {
  int successes = 0;
  backend.await(model.signUp(form("+66812345678"), [&] {
    ++successes;
    // The success callback runs only after the busy flag is cleared.
    EXPECT_FALSE(model.isBusy());
  }));
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(log.contains("signUp() -> success"));
  EXPECT_EQ(busyAtNotify.front(), true);
  EXPECT_EQ(busyAtNotify.back(), false);

  const std::string id = model.user().userId;
  // A new account gets a generated 20-character id.
  EXPECT_EQ(id.size(), 20u);
  const backend::Map doc = *backend.read("Users/" + id);
  std::vector<std::string> keys;
  // The document keeps its keys in insertion order, so this checks the exact field order sign-up
  // writes.
  for (const auto& [key, value] : doc)
    keys.push_back(key);
  EXPECT_THAT(
      keys,
      ElementsAre("user_id", "user_photo_link", "user_fullname", "user_gender", "user_birth_day",
                  "user_birth_month", "user_birth_year", "user_school", "user_job_title",
                  "user_bio", "user_phone_number", "user_email", "user_status", "user_level",
                  "user_geo_point", "user_country", "user_locality", "user_referral_code",
                  "user_last_login", "user_reg_date", "user_device_token", "user_settings"));
  EXPECT_EQ(*doc.find("user_id"), backend::Value(id));
  EXPECT_EQ(*doc.find("user_birth_day"), backend::Value(29));
  EXPECT_EQ(*doc.find("user_status"), backend::Value("active"));
  EXPECT_EQ(*doc.find("user_level"), backend::Value("user"));
  EXPECT_EQ(*doc.get("user_geo_point.geohash"), backend::Value("7zzzzzzzz"));
  EXPECT_EQ(*doc.get("user_geo_point.geopoint"), backend::Value(backend::GeoPoint{0, 0}));
  // The referral code is the one createReferralCode gives for this phone (see
  // ReferralCodeComesFromTheLastNineCharacters).
  EXPECT_EQ(*doc.find("user_referral_code"), backend::Value("531zxvtrx"));
  EXPECT_TRUE(doc.find("user_reg_date")->is<backend::Timestamp>());
  EXPECT_EQ(*doc.find("user_settings"),
            backend::Value(backend::Map{{"user_min_age", 18},
                                        {"user_max_age", 100},
                                        {"user_show_me", "female"},
                                        {"user_max_distance", 50.0},
                                        {"user_always_ask_pin", false}}));
  // The photo is stored under the profiles folder of the new user.
  const std::string link = doc.find("user_photo_link")->asString();
  // The download link is resolved back to its storage path, which must lie in the new user's
  // profiles folder and start with the id.
  const std::string path = backend.await(backend.storage.refFromUrl(link).resolvedPath());
  EXPECT_TRUE(path.starts_with("uploads/users/profiles/" + id + "/" + id)) << path;
  backend.settle();
  EXPECT_EQ(prefs->getString("userLogin"), "+66812345678");
}

TEST_F(SignUpTest, AFailedSignUpLeavesNoAccountBehind) {
  struct Case {
    const char* name;
    std::string phone;
    bool photoExists;
  };
  // "+6681234" has eight characters, one short of the nine a referral code needs; the second case
  // fails the upload instead.
  const Case cases[] = {
      {"phone too short for a referral code", "+6681234", true},
      {"photo cannot be uploaded", "+66877777777", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    busyAtNotify.clear();
    SignUpForm f = form(c.phone);
    if (!c.photoExists) f.photoFile = dir.path() / "missing.png";
    bool succeeded = false;
    backend.await(model.signUp(f, [&] { succeeded = true; }));
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(model.isBusy());
    EXPECT_THAT(busyAtNotify, ElementsAre(true, false));
    EXPECT_TRUE(log.contains("signUp() -> error"));
    // Neither failure leaves a document with that phone behind.
    EXPECT_EQ(usersWithPhone(c.phone), 0u);
  }
}

// --- Digests and codes
// ----------------------------------------------------------------------------

TEST(UserModelCodes, PinDigestIsPlainMd5InLowerCaseHex) {
  EXPECT_EQ(UserModel::getPinHash("123456"), "e10adc3949ba59abbe56e057f20f883e");
  EXPECT_EQ(UserModel::getPinHash(""), "d41d8cd98f00b204e9800998ecf8427e");
  // The input is three bytes of UTF-8, hashed as bytes.
  EXPECT_EQ(UserModel::getPinHash("\xE0\xB8\x81"), "d7c4437feb0fbc4911040a0dd26cfc25");
}

TEST(UserModelCodes, ReferralCodeComesFromTheLastNineCharacters) {
  EXPECT_EQ(UserModel::createReferralCode("+66812345678"), "531zxvtrx");
  EXPECT_EQ(UserModel::createReferralCode("123456789"), "31zxvtrpn");
  // Positions count, so only a change at the same length before the last nine is invisible.
  EXPECT_EQ(UserModel::createReferralCode("0812345678"), "31zxvtrpv");
  EXPECT_EQ(UserModel::createReferralCode("9812345678"), "31zxvtrpv");
  // Eight characters are too few and throw.
  EXPECT_THROW(UserModel::createReferralCode("12345678"), toolkit::Error);
}

// --- PIN
// --------------------------------------------------------------------------------------------

TEST_F(UserModelTest, PinCheckMatchesTheExactDigestAndRemembersTheSession) {
  const std::string digest = UserModel::getPinHash("135790");
  // An upper-case copy of the right digest must not match: the comparison is exact.
  std::string upper = digest;
  for (char& ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool alwaysAsk;
    const char* expected;
    bool sessionKept;
  };
  // The session is kept only for a match without always-ask; every failure and an always-ask match
  // leave none.
  const Case cases[] = {
      {"match", digest, false, "success", true},
      {"match, always ask", digest, true, "success", false},
      {"wrong pin", UserModel::getPinHash("000000"), false, "failure", false},
      {"upper-case digest", upper, false, "failure", false},
      {"no digest", std::nullopt, false, "failure", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty preferences.
    backend.await(prefs->clear());
    hold("k1", {{"user_settings", backend::Map{{"user_always_ask_pin", c.alwaysAsk}}}});
    std::vector<std::string> calls;
    backend.await(model.signInWithPIN("135790", c.stored,
                                      {.onSuccess = [&] { calls.push_back("success"); },
                                       .onFailure = [&] { calls.push_back("failure"); }}));
    EXPECT_THAT(calls, ElementsAre(c.expected));
    EXPECT_EQ(backend.await(PinSessionHelper::hasActiveSession("k1")), c.sessionKept);
  }
}

TEST_F(UserModelTest, SettingAPinForgetsTheSessionAndStoresTheDigest) {
  hold("s1");
  backend.await(PinSessionHelper::markSessionActive("s1"));
  std::vector<std::string> calls;
  backend.await(model.setPIN("112233", {.onSuccess = [&] { calls.push_back("success"); },
                                        .onFailure = [&] { calls.push_back("failure"); }}));
  EXPECT_THAT(calls, ElementsAre("success"));
  EXPECT_FALSE(model.isBusy());
  EXPECT_TRUE(log.contains("setPIN() -> success"));
  EXPECT_EQ(*field("s1", "user_pin"), backend::Value(UserModel::getPinHash("112233")));
  EXPECT_FALSE(backend.await(PinSessionHelper::hasActiveSession("s1")));
}

TEST_F(UserModelTest, AFailedPinWriteIsReportedAndASuccessCallbackErrorIsNotAFailure) {
  hold("s2");
  // With the document deleted the PIN write fails, which takes the failure road.
  backend.await(backend.db.doc("Users/s2").deleteDocument());
  std::vector<std::string> calls;
  const PinCallbacks callbacks{.onSuccess = [&] { calls.push_back("success"); },
                               .onFailure = [&] { calls.push_back("failure"); }};
  backend.await(model.setPIN("112233", callbacks));
  EXPECT_THAT(calls, ElementsAre("failure"));
  EXPECT_FALSE(model.isBusy());
  EXPECT_TRUE(log.contains("setPIN() -> error"));
  // The failed write is reported under its own reason.
  EXPECT_THAT(reportReasons(1), ElementsAre("set_pin"));

  // The PIN is stored; what the caller's own continuation throws is not the PIN's failure.
  hold("s3");
  calls.clear();
  (void)model.setPIN("445566", {.onSuccess = [&] { throw std::runtime_error("next screen"); },
                                .onFailure = [&] { calls.push_back("failure"); }});
  backend.settle();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(*field("s3", "user_pin"), backend::Value(UserModel::getPinHash("445566")));
  // The error thrown by the continuation is among the errors the backend collected, and is cleared
  // here.
  backend.clearUncaughtErrors();
}

// --- Sign-out
// ---------------------------------------------------------------------------------------

TEST_F(UserModelTest, SignOutWithoutAnyUserStillForgetsTheLogin) {
  // A launch whose saved number was never found holds no user.
  backend.await(prefs->setString("userLogin", "+66844444444"));
  ASSERT_FALSE(model.hasUser());
  backend.await(model.signOut());
  EXPECT_FALSE(prefs->containsKey("userLogin"));
  EXPECT_TRUE(log.contains("signOut() -> success"));
  // Signing out with no user held reports nothing.
  EXPECT_TRUE(reportReasons(0).empty());
}

TEST_F(UserModelTest, SignOutEndsTheSessionAndStreamButKeepsTheUser) {
  backend.addUser("o1", {{"user_phone_number", "+66855555555"}});
  backend.await(model.getUserByPhone("+66855555555", {}));
  backend.await(PinSessionHelper::markSessionActive("o1"));
  (void)model.getUserStream();
  backend.settle();
  int notified = 0;
  const auto id = model.addListener([&] { ++notified; });
  backend.await(model.signOut());
  model.removeListener(id);
  // Sign-out notifies listeners exactly once.
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(backend.await(PinSessionHelper::hasActiveSession("o1")));
  EXPECT_FALSE(prefs->containsKey("userLogin"));
  EXPECT_FALSE(model.hasUserStream());
  // The held user is kept after sign-out; only the session, login and stream go.
  EXPECT_EQ(model.user().userId, "o1");

  // A late snapshot of the old user does not bring the login back.
  model.updateUserObject(*backend.read("Users/o1"));
  backend.settle();
  EXPECT_FALSE(prefs->containsKey("userLogin"));
}

// --- Flagging
// ---------------------------------------------------------------------------------------

TEST_F(UserModelTest, FlaggingRecordsTheFlagAndKeepsAnAdministratorsBlock) {
  // "me" is the flagging user, recorded in each flag's flagged_by_user_id.
  hold("me");
  struct Case {
    const char* status;
    const char* expected;
  };
  for (const Case& c :
       {Case{"active", "flagged"}, Case{"hidden", "flagged"}, Case{"blocked", "blocked"}}) {
    SCOPED_TRACE(c.status);
    const std::string id = std::string("f-") + c.status;
    backend.addUser(id, {{"user_status", c.status}});
    backend.await(model.flagUserProfile(id, "spam"));
    EXPECT_EQ(*field(id, "user_status"), backend::Value(c.expected));
    const auto flags =
        backend.await(backend.db.collection("FlaggedUsers").where("flagged_user_id", id).get());
    // Each flag writes exactly one FlaggedUsers record for its target.
    ASSERT_EQ(flags.size(), 1u);
    const backend::Map& flag = flags.docs().front().data();
    EXPECT_EQ(*flag.find("flag_reason"), backend::Value("spam"));
    EXPECT_EQ(*flag.find("flagged_by_user_id"), backend::Value("me"));
    EXPECT_TRUE(flag.find("timestamp")->is<backend::Timestamp>());
  }
}

// The flag reads the status and then writes it; an administrator's block landing in between
// must stay. The gate lets the block in just before the flag's write reaches the backend.
TEST_F(UserModelTest, ABlockLandingBetweenTheFlagsReadAndWriteStays) {
  hold("me");
  backend.addUser("target", {{"user_status", "active"}});
  bool blocked = false;
  testing::GatedDocuments gated(
      backend, [](const std::string&, const std::string&) { return false; },
      [&](const std::string& method, const std::string&) {
        // The block runs once, on the first update or commit; every other call passes at once.
        if (blocked || (method != "update" && method != "commit")) {
          return toolkit::Future<void>::value();
        }
        blocked = true;
        // The block goes through the ungated db, and the flag's write waits for the future
        // returned here, so the block lands first.
        return backend.db.doc("Users/target").update({{"user_status", "blocked"}});
      });
  // The model uses the gated db only for the flag and is rebound afterwards, so later calls go to
  // the plain backend.
  model.init(backend.auth, gated.db, backend.storage);
  backend.await(model.flagUserProfile("target", "spam"));
  model.init(backend.auth, backend.db, backend.storage);
  EXPECT_TRUE(blocked);
  EXPECT_EQ(*field("target", "user_status"), backend::Value("blocked"));
  // The flag is still recorded even though the status stayed blocked.
  EXPECT_EQ(backend.idsIn("FlaggedUsers").size(), 1u);
}

// --- Discover helpers
// -------------------------------------------------------------------------------

TEST(UserModelAge, CountsWholeYearsIncludingLeapDayBirthdays) {
  using namespace std::chrono;
  struct Case {
    year_month_day birth;
    year_month_day today;
    int expected;
  };
  // The day before the birthday still counts the lower age. A 29 February birthday has not come on
  // 28 February of a common year (22) but has on 1 March (23).
  const Case cases[] = {
      {2006y / June / 15, 2024y / June / 14, 17},
      {2006y / June / 15, 2024y / June / 15, 18},
      {2006y / June / 15, 2024y / May / 31, 17},
      {2000y / February / 29, 2023y / February / 28, 22},
      {2000y / February / 29, 2023y / March / 1, 23},
      {2000y / February / 29, 2024y / February / 29, 24},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserModel::calculateUserAge(c.birth, c.today), c.expected);
}

TEST_F(UserModelTest, GenderFilterFollowsTheShowMeSetting) {
  for (const char* gender : {"Male", "Female", "Transgender"})
    backend.addUser(std::string("g-") + gender, {{"user_gender", gender}});
  struct Case {
    std::optional<backend::Value> showMe;  // none: no settings map at all
    std::vector<std::string> expected;
  };
  // Results come back in id order: g-Female, g-Male, g-Transgender.
  const std::vector<std::string> all{"g-Female", "g-Male", "g-Transgender"};
  // Only the lower-case values narrow the query; "Male" in another case and a missing settings map
  // both leave every gender in.
  const Case cases[] = {
      {backend::Value("male"), {"g-Male"}},
      {backend::Value("female"), {"g-Female"}},
      {backend::Value("transgender"), {"g-Transgender"}},
      {backend::Value("everyone"), all},
      {backend::Value("Male"), all},
      {std::nullopt, all},
  };
  for (const Case& c : cases) {
    backend::Map settings;
    if (c.showMe) settings.set("user_show_me", *c.showMe);
    model.replaceUser(User::fromDocument(testing::TestBackend::userDocument(
        "viewer", {{"user_settings", c.showMe ? backend::Value(settings) : backend::Value()}})));
    const auto result = backend.await(
        model.filterUserGender(backend.db.collection("Users").where("user_level", "user")).get());
    std::vector<std::string> ids;
    for (const auto& doc : result.docs())
      ids.push_back(doc.id());
    EXPECT_EQ(ids, c.expected);
  }
}

}  // namespace
}  // namespace app
