// The PIN session rule, the country lookup of the chat rooms, and the device and store helper
// over a temporary backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/messaging/method_channel.h"
#include "helpers/app_helper.h"
#include "helpers/country_codes.h"
#include "helpers/crash_reporting.h"
#include "helpers/number_format.h"
#include "helpers/pin_session_helper.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/os/image_picker.h"
#include "packages/os/preferences.h"
#include "screens/talking_links.h"
#include "support/backend_fixture.h"
#include "toolkit/async/error.h"
#include "toolkit/testing/headless/messenger_pair.h"

namespace app {
namespace {

using testing::BackendTest;
using testing::TempDir;

// The preferences are process-wide: one file for this test program, emptied before each test.
std::shared_ptr<packages::os::SharedPreferences> freshPreferences(testing::TestBackend& backend) {
  // The directory is static so the preferences file outlives every test in this program, and the
  // flag makes configure run only on the first call. Each later call reuses the store that was
  // configured first.
  static TempDir dir;
  static bool configured = false;
  if (!configured) {
    packages::os::SharedPreferences::configure(dir.path() / "prefs.json");
    configured = true;
  }
  // Every call awaits the shared instance and clears it, so a key written by an earlier test, such
  // as a PIN session, cannot change the outcome of the next one.
  auto prefs = backend.await(packages::os::SharedPreferences::getInstance());
  backend.await(prefs->clear());
  return prefs;
}

// --- PIN session ----------------------------------------------------------------------------

class PinSessionTest : public BackendTest {
 protected:
  // Runs before each test body, so every PinSessionTest starts with an empty store.
  void SetUp() override { prefs = freshPreferences(backend); }
  std::shared_ptr<packages::os::SharedPreferences> prefs;
};

TEST(PinSessionRule, AlwaysAskNeedsTheBooleanTrue) {
  struct Case {
    const char* name;
    std::optional<backend::Map> settings;
    bool expected;
  };
  // Only the boolean true turns always-ask on. Missing settings, an empty map, false, the text
  // "true" and the number 1 all read as off, so the check looks at the stored type and does not go
  // by truthiness.
  const Case cases[] = {
      {"no settings", std::nullopt, false},
      {"empty settings", backend::Map{}, false},
      {"true", backend::Map{{"user_always_ask_pin", true}}, true},
      {"false", backend::Map{{"user_always_ask_pin", false}}, false},
      {"text true", backend::Map{{"user_always_ask_pin", "true"}}, false},
      {"number 1", backend::Map{{"user_always_ask_pin", 1}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PinSessionHelper::isAlwaysAskEnabled(c.settings), c.expected) << c.name;
  }
  // The session key is the user id with a fixed prefix: "u1" gives "pin_session_u1". The later
  // tests write and read that key directly, so this mapping has to stay in step with them.
  EXPECT_EQ(PinSessionHelper::_sessionKey("u1"), "pin_session_u1");
}

TEST_F(PinSessionTest, PromptUnlessThisMachinePassedTheCheckAndAlwaysAskIsOff) {
  struct Case {
    const char* name;
    std::optional<bool> storedSession;  // none: no key
    std::optional<backend::Map> settings;
    bool prompt;
  };
  // The prompt is skipped only when the stored session is exactly true and always-ask is not on. A
  // stored false counts the same as no key, and always-ask true overrides an active session.
  const Case cases[] = {
      {"no session", std::nullopt, std::nullopt, true},
      {"session", true, std::nullopt, false},
      {"session stored false", false, std::nullopt, true},
      {"session but always ask", true, backend::Map{{"user_always_ask_pin", true}}, true},
      {"session, always ask off", true, backend::Map{{"user_always_ask_pin", false}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing inside the loop keeps a session written by one case out of the next. The key is
    // written only when storedSession holds a value, so the "no session" case has the key absent
    // rather than set to false.
    backend.await(prefs->clear());
    if (c.storedSession) backend.await(prefs->setBool("pin_session_u1", *c.storedSession));
    EXPECT_EQ(backend.await(PinSessionHelper::shouldPromptForPin("u1", c.settings)), c.prompt);
  }
}

TEST_F(PinSessionTest, SessionValueOfAnotherTypeCountsAsNone) {
  // A text value under the session key does not count as a session, even when the text is "true".
  backend.await(prefs->setString("pin_session_u1", "true"));
  EXPECT_FALSE(backend.await(PinSessionHelper::hasActiveSession("u1")));
}

// markSessionActive writes true under the per-user key, so a session for u1 leaves u2 without one.
// clearSession removes the key rather than writing false, and clearing it a second time still
// completes.
TEST_F(PinSessionTest, MarkAndClearRoundTripPerUser) {
  backend.await(PinSessionHelper::markSessionActive("u1"));
  EXPECT_EQ(prefs->getBool("pin_session_u1"), true);
  EXPECT_TRUE(backend.await(PinSessionHelper::hasActiveSession("u1")));
  EXPECT_FALSE(backend.await(PinSessionHelper::hasActiveSession("u2")));
  backend.await(PinSessionHelper::clearSession("u1"));
  EXPECT_FALSE(prefs->containsKey("pin_session_u1"));
  // Clearing what is not there still succeeds.
  backend.await(PinSessionHelper::clearSession("u1"));
}

TEST_F(PinSessionTest, UserDocumentDecides) {
  backend.await(PinSessionHelper::markSessionActive("u1"));
  struct Case {
    const char* name;
    backend::Map data;
    bool prompt;
  };
  // shouldPromptFromUserData takes the user id from the document. A missing or non-text user_id
  // prompts, and so does a user without a session (u2). A user_settings value that is not a map is
  // ignored, so u1, who has a session, is not prompted.
  const Case cases[] = {
      {"no user id", backend::Map{{"user_settings", backend::Map{}}}, true},
      {"user id not text", backend::Map{{"user_id", 42}}, true},
      {"passed check", backend::Map{{"user_id", "u1"}}, false},
      {"other user", backend::Map{{"user_id", "u2"}}, true},
      {"always ask",
       backend::Map{{"user_id", "u1"},
                    {"user_settings", backend::Map{{"user_always_ask_pin", true}}}},
       true},
      {"settings not a map", backend::Map{{"user_id", "u1"}, {"user_settings", "always"}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backend.await(PinSessionHelper::shouldPromptFromUserData(c.data)), c.prompt)
        << c.name;
  }
}

// --- Country codes --------------------------------------------------------------------------

TEST(CountryNameToCode, ExactThenCaseThenContainment) {
  struct Case {
    const char* name;
    std::optional<std::string> code;
  };
  // The lookup tries the exact name first, then the same name ignoring case, then containment
  // either way. "Korea" matches because it sits inside a table name, and "United States of
  // America" matches because a table name sits inside it. Within the earliest pass that matches,
  // the first table entry wins. An empty or unknown name gives no code.
  const Case cases[] = {
      {"Thailand", "TH"},
      {"thailand", "TH"},  // case ignored
      {"UNITED KINGDOM", "GB"},
      {"Korea", "KR"},                      // contained in "South Korea"
      {"Niger", "NG"},                      // contained in "Nigeria"
      {"United States of America", "US"},   // contains "United States"
      {"Taiwan, Province of China", "CN"},  // China is listed before Taiwan
      {"Unknown", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(countryNameToCode(c.name), c.code) << c.name;
  }
}

TEST(CountryNameToCode, EarlierPassWinsOverEarlierEntry) {
  // "india" matches India exactly (case ignored) even though "Indonesia" comes first and no
  // entry before India contains it; "Guinea" matches nothing at all.
  EXPECT_EQ(countryNameToCode("india"), "IN");
  EXPECT_EQ(countryNameToCode("Guinea"), std::nullopt);
  // The table holds 46 entries. Adding or reordering countries changes this count and can change
  // which entry a containment match reaches first.
  EXPECT_EQ(countryCodeTable().size(), 46u);
}

// --- AppHelper --------------------------------------------------------------------------------

class AppHelperTest : public BackendTest {
 protected:
  // Each test gets a helper bound to the fixture's temporary database.
  AppHelper helper{backend.db};
};

TEST_F(AppHelperTest, StoreVersionLoadsTheSettingsDocument) {
  // getAppStoreVersion returns 1 in both calls and, as a side effect, loads AppInfo/settings into
  // the process-wide AppModel record. With no document the record keeps its defaults.
  EXPECT_EQ(backend.await(helper.getAppStoreVersion()), 1);
  // No settings document: the record of defaults.
  EXPECT_EQ(AppModel::instance().appInfo().freeAccountMaxDistance, 50.0);
  EXPECT_EQ(AppModel::instance().appInfo().termsOfServiceUrl, "");

  backend.write("AppInfo/settings", {{"terms_of_service_url", "https://example.org/terms"},
                                     {"free_account_max_distance", 25}});
  // The integer 25 in the document is read as the double 25.0.
  EXPECT_EQ(backend.await(helper.getAppStoreVersion()), 1);
  EXPECT_EQ(AppModel::instance().appInfo().termsOfServiceUrl, "https://example.org/terms");
  EXPECT_EQ(AppModel::instance().appInfo().freeAccountMaxDistance, 25.0);
}

TEST_F(AppHelperTest, MalformedSettingsFailAndKeepThePreviousRecord) {
  backend.write("AppInfo/settings", {{"terms_of_service_url", "https://example.org/terms"}});
  backend.await(helper.getAppStoreVersion());
  // A terms link of the wrong type, the number 7, fails the load with a type error. The values
  // from the earlier successful load stay in the record and are not replaced.
  backend.write("AppInfo/settings", {{"terms_of_service_url", 7}});
  auto error = backend.awaitError(helper.getAppStoreVersion());
  EXPECT_EQ(toolkit::errorKindOf(error), toolkit::ErrorKind::typeError);
  EXPECT_EQ(AppModel::instance().appInfo().termsOfServiceUrl, "https://example.org/terms");
}

TEST_F(AppHelperTest, FixedPositionAndAddress) {
  std::optional<Position> position;
  // The position callback receives fixed coordinates with no floor. getUserAddress returns the
  // same placemark for (0, 0) as for (-33.9, 151.2), so the address does not depend on its
  // arguments.
  backend.await(helper.getUserCurrentLocation([&](Position p) { position = p; }));
  ASSERT_TRUE(position);
  EXPECT_EQ(position->latitude, 13.7563);
  EXPECT_EQ(position->longitude, 100.5018);
  EXPECT_FALSE(position->floor);
  const Placemark a = backend.await(helper.getUserAddress(0, 0));
  const Placemark b = backend.await(helper.getUserAddress(-33.9, 151.2));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.country, "Thailand");
  EXPECT_EQ(a.isoCountryCode, "TH");
  EXPECT_EQ(a.locality, "Bangkok");
  EXPECT_EQ(a.street, "");
  bool granted = false;
  // The permission check reports its grant by calling the callback, which is the only way the test
  // can see it.
  backend.await(helper.checkLocationPermission([&] { granted = true; }));
  EXPECT_TRUE(granted);
}

TEST_F(AppHelperTest, UpdateUserLocationStoresPointCountryAndLocality) {
  backend.addUser("u1");
  // updateUserLocation writes the country, locality and a geo point carrying a nine-character
  // geohash into the existing user document. It updates and does not create, so an unknown user id
  // fails with not found.
  backend.await(helper.updateUserLocation("Thailand", "Bangkok", "u1", 13.7563, 100.5018));
  const auto doc = backend.read("Users/u1");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->find("user_country")->asString(), "Thailand");
  EXPECT_EQ(doc->find("user_locality")->asString(), "Bangkok");
  EXPECT_EQ(doc->get("user_geo_point.geopoint")->asGeoPoint(),
            (backend::GeoPoint{13.7563, 100.5018}));
  EXPECT_EQ(doc->get("user_geo_point.geohash")->asString().size(), 9u);
  // A user that does not exist: the update fails instead of creating a document.
  EXPECT_EQ(toolkit::errorKindOf(backend.awaitError(
                helper.updateUserLocation("Thailand", "Bangkok", "nobody", 0, 0))),
            toolkit::ErrorKind::notFound);
}

TEST_F(AppHelperTest, DistanceIsWholeKilometresFromTheHeldUser) {
  backend.signIn("u1");  // at (0, 0)
  // One degree of longitude on the equator is about 111.2 km.
  EXPECT_EQ(helper.getDistanceBetweenUsers(0, 1), 111);
  // The same point as the held user gives 0. A NaN latitude throws a toolkit::Error instead of
  // returning a distance.
  EXPECT_EQ(helper.getDistanceBetweenUsers(0, 0), 0);
  EXPECT_THROW(helper.getDistanceBetweenUsers(std::nan(""), 0), toolkit::Error);
}

// The system's link handler as the URL launcher channel presents it: only https links open.
class FakeLinkHandler {
 public:
  // The fake serves the plugin side of a headless messenger pair. canLaunch answers true only for
  // https links. Any other method records the link in opened and reports success, so opened lists
  // each link the app actually tried to launch.
  explicit FakeLinkHandler(toolkit::EventLoop& loop) : pair_(loop) {
    engine::MethodChannel(pair_.pluginSide(), "orvella/url_launcher")
        .setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
          const auto& args = call.arguments.get<engine::EncodableMap>();
          const std::string url = engine::findInMap(args, "url")->get<std::string>();
          if (call.method == "canLaunch") {
            result.success(url.starts_with("https://"));
          } else {
            opened.push_back(url);
            result.success(true);
          }
        });
  }
  // The app-side messenger that the UrlLauncher under test is built on.
  engine::BinaryMessenger& appSide() { return pair_.appSide(); }
  std::vector<std::string> opened;

 private:
  engine::HeadlessMessengerPair pair_;
};

TEST_F(AppHelperTest, LinksOpenOrFailWithTheLink) {
  FakeLinkHandler links(backend.loop());
  // bindPlatform swaps the process-wide launcher for this fake. The empty binding at the end of
  // the test undoes this.
  AppHelper::bindPlatform(
      {.urlLauncher = std::make_shared<packages::os::UrlLauncher>(links.appSide())});
  backend.write("AppInfo/settings", {{"privacy_policy_url", "https://example.org/privacy"},
                                     {"terms_of_service_url", "not a link"}});
  backend.await(helper.getAppStoreVersion());

  backend.await(helper.openPrivacyPage());
  EXPECT_THAT(links.opened, ::testing::ElementsAre("https://example.org/privacy"));
  // A link that fails canLaunch fails the open with an unsupported error that names the link, and
  // nothing is added to opened.
  EXPECT_EQ(toolkit::describeException(backend.awaitError(helper.openTermsPage())),
            "unsupported: Could not launch url: not a link");
  // The store link is empty on this client, so the store and review pages never open.
  for (auto op : {&AppHelper::openAppStore, &AppHelper::reviewApp}) {
    EXPECT_EQ(toolkit::describeException(backend.awaitError((helper.*op)())),
              "unsupported: Could not launch url: ");
  }
  // Only the privacy page reached the launch call. All three failures stopped before it.
  EXPECT_EQ(links.opened.size(), 1u);
  // Clears the binding before the fake goes out of scope, so no later test can reach it.
  AppHelper::bindPlatform({});
}

TEST_F(AppHelperTest, TheImagePickerIsTheOneBoundAtStart) {
  AppHelper::bindPlatform({});
  // With nothing bound, imagePicker throws an uninitialised error. The lambda turns the thrown
  // error into an exception_ptr so errorKindOf can read its kind, and it returns an empty pointer
  // if nothing was thrown.
  EXPECT_EQ(toolkit::errorKindOf([] {
              try {
                (void)AppHelper::imagePicker();
              } catch (...) {
                return std::current_exception();
              }
              return std::exception_ptr();
            }()),
            toolkit::ErrorKind::uninitialised);

  // The system's open-file dialog as its channel presents it: the user picks one photo.
  engine::HeadlessMessengerPair pair(backend.loop());
  // The fake dialog answers openFile with a fixed path and reports any other method as not
  // implemented.
  engine::MethodChannel(pair.pluginSide(), "orvella/file_selector")
      .setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult result) {
        if (call.method == "openFile") {
          result.success(std::string("/home/me/photo.png"));
        } else {
          result.notImplemented();
        }
      });
  AppHelper::bindPlatform(
      {.imagePicker = std::make_shared<packages::os::ImagePicker>(pair.appSide())});
  const auto picked =
      backend.await(AppHelper::imagePicker().pickImage(packages::os::ImageSource::gallery));
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->path, "/home/me/photo.png");
  // The chat's camera button picks through the same picker.
  const std::optional<packages::os::ImagePicker> chatPicker = talking_links::imagePicker();
  ASSERT_TRUE(chatPicker.has_value());
  const auto inChat = backend.await(chatPicker->pickImage(packages::os::ImageSource::gallery));
  ASSERT_TRUE(inChat.has_value());
  EXPECT_EQ(inChat->path, "/home/me/photo.png");
  AppHelper::bindPlatform({});
  EXPECT_FALSE(talking_links::imagePicker().has_value());
}

// --- Number formatting ------------------------------------------------------------------------

TEST(FormatFixed, RoundsTheExactValueWithHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // formatFixed rounds the exact binary value, so 9.995, stored just below, gives 9.99, while
  // 9.9951 carries up to 10.00. Ties that are exact in binary, such as 2.5, 0.125 and 123456789.5,
  // go away from zero. A negative value that rounds to zero, such as -0.001 or -0.0, prints
  // without a sign. 1e20 prints in full digits with no exponent.
  const Case cases[] = {
      {2.5, 0, "3"},      {-2.5, 0, "-3"},
      {0.5, 0, "1"},      {1.5, 0, "2"},
      {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"},
      {12.345, 0, "12"},  {50, 2, "50.00"},
      {2.345, 2, "2.35"},  // the double is a little above 2.345
      {1.005, 2, "1.00"},  // and this one a little below 1.005
      {9.995, 2, "9.99"}, {9.9951, 2, "10.00"},
      {99.5, 0, "100"},   {-0.001, 2, "0.00"},
      {-0.0, 0, "0"},     {1e20, 0, "100000000000000000000"},
      {1e-7, 3, "0.000"}, {123456789.5, 0, "123456790"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value << " at " << c.decimals;
  }
  // NaN and infinities print as words. 1e308 at one decimal gives 309 integer digits, a point and
  // one digit, 311 characters in all. A decimals argument outside 0 to 20 throws invalid_argument.
  EXPECT_EQ(formatFixed(std::nan(""), 2), "NaN");
  EXPECT_EQ(formatFixed(-INFINITY, 2), "-Infinity");
  EXPECT_EQ(formatFixed(1e308, 1).size(), 311u);
  EXPECT_THROW(formatFixed(1, -1), std::invalid_argument);
  EXPECT_THROW(formatFixed(1, 21), std::invalid_argument);
  // roundToDecimals returns a double rounded the same way, with halves away from zero as -12.5 to
  // -13 shows, and passes NaN through.
  EXPECT_DOUBLE_EQ(roundToDecimals(12.345, 2), 12.35);
  EXPECT_DOUBLE_EQ(roundToDecimals(-12.5, 0), -13);
  EXPECT_TRUE(std::isnan(roundToDecimals(std::nan(""), 2)));
}

// --- Crash reporting hooks ------------------------------------------------------------------

// A crash reporter whose native side never answers (as on this client), so every report lands
// in its local file, which the test reads back.
class CrashHooksTest : public BackendTest {
 protected:
  void SetUp() override {
    // bindCrashReporter makes this reporter the one that recordError and the installed hooks write
    // to. TearDown unbinds it and clears the framework error handler, so neither outlives this
    // fixture's directory and pair.
    reporter = std::make_shared<backend::CrashReporter>(pair.appSide(), dir.path() / "crash.jsonl");
    bindCrashReporter(reporter);
  }
  void TearDown() override {
    bindCrashReporter(nullptr);
    toolkit::FrameworkErrors::setHandler({});
  }
  // The reports once `count` of them were written (or whatever is there after a wait).
  std::vector<nlohmann::json> reports(std::size_t count) {
    // Each check re-reads the whole file and clears out first, so reports are never counted twice.
    // The wait ends once count lines are there or after five seconds. Callers check the size
    // themselves, and a line that is not valid JSON makes parse throw.
    std::vector<nlohmann::json> out;
    backend.pumpUntil(
        [&] {
          out.clear();
          std::ifstream in(dir.path() / "crash.jsonl");
          for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
          return out.size() >= count;
        },
        std::chrono::seconds(5));
    return out;
  }
  // Declared before reporter, so the directory and pair are destroyed after it.
  TempDir dir;
  engine::HeadlessMessengerPair pair{backend.loop()};
  std::shared_ptr<backend::CrashReporter> reporter;
};

TEST_F(CrashHooksTest, FrameworkErrorsAreNotFatalAndUncaughtOnesAreFatalAndTheLoopGoesOn) {
  // installErrorHooks sends framework errors and uncaught future errors on this loop to the
  // reporter. The framework error is recorded as non-fatal with its bare message. The discarded
  // failed future is recorded as fatal with its kind as a prefix ("io: write failed"). The posted
  // task still runs, so the uncaught error does not stop the loop.
  installErrorHooks(backend.loop());
  toolkit::FrameworkErrors::report({.phase = toolkit::FrameworkPhase::build,
                                    .message = "bad layout",
                                    .context = "building Card"});
  (void)toolkit::Future<void>::error(toolkit::Error(toolkit::ErrorKind::io, "write failed"));
  bool ranAfter = false;
  backend.loop().post([&] { ranAfter = true; });
  const auto all = reports(2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["message"], "bad layout");
  EXPECT_EQ(all[0]["fatal"], false);
  EXPECT_EQ(all[1]["message"], "io: write failed");
  EXPECT_EQ(all[1]["fatal"], true);
  EXPECT_TRUE(ranAfter);
}

TEST_F(CrashHooksTest, LoadedServerKeyNeverReachesAReport) {
  backend.write("AppInfo/settings", {{"firebase_server_key", "key-7f3a9c"}});
  // Loading settings that hold the server key makes the reporter replace that text with
  // "[redacted]" in the recorded message.
  backend.await(AppHelper(backend.db).getAppStoreVersion());
  recordError(toolkit::makeError(toolkit::ErrorKind::platform, "push refused for key-7f3a9c"), "",
              "send_push");
  const auto all = reports(1);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["message"], "platform: push refused for [redacted]");
}

TEST_F(CrashHooksTest, ErrorsWithAReasonKeepItAndTheirInformationLines) {
  // The third argument becomes the report's reason, and the optional list becomes its information
  // array in the given order. Both reports made through recordError are non-fatal.
  recordError(toolkit::makeError(toolkit::ErrorKind::notFound, "no user"), "", "sign_out");
  recordError(toolkit::makeError(toolkit::ErrorKind::io, "send failed"), "", "country_chat_send",
              std::vector<std::string>{"roomId: TH", "userId: u1", "countryCode: TH"});
  const auto all = reports(2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["reason"], "sign_out");
  EXPECT_EQ(all[0]["fatal"], false);
  EXPECT_EQ(all[1]["reason"], "country_chat_send");
  EXPECT_EQ(all[1]["fatal"], false);
  EXPECT_EQ(all[1]["information"],
            nlohmann::json::array({"roomId: TH", "userId: u1", "countryCode: TH"}));
}

}  // namespace
}  // namespace app
