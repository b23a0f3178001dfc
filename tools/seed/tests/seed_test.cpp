/*
 * Tests geohash on fixed points, a full seeding run against an SQLite document store and a local
 * file store, and prepareStartState and the Wine-prefix lookups on a small seeded backend.
 * StartStateTest seeds four users without photos in a temporary folder and keeps an event loop
 * current on the test thread for its own preferences calls. Its helpers read a user's document
 * back from the store and open the preferences file anew at each call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "geohash.h"
#include "packages/os/md5.h"
#include "packages/os/preferences.h"
#include "start_state.h"
#include "store/sqlite_document_store.h"
#include "synthetic.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/testing/temp_dir.h"

namespace seed {
namespace {

TEST(GeohashTest, KnownPoints) {
  struct Case {
    double lat, lon;
    const char* hash;
  };
  // The two corners of the range give all-'0' and all-'z' hashes; every expected hash has the nine
  // characters the seeded documents are checked for below.
  for (const Case& c : {Case{0, 0, "7zzzzzzzz"}, Case{13.7563, 100.5018, "w4rqqbr0m"},
                        Case{-90, -180, "000000000"}, Case{90, 180, "zzzzzzzzz"}}) {
    EXPECT_EQ(geohash(c.lat, c.lon), c.hash);
  }
}

TEST(SeedTest, SeedsQueryableUsersWithPhotosAndActivity) {
  const toolkit::testing::TempDir temp("seed-test");
  const std::filesystem::path& dir = temp.path();
  {
    auto db = store::SqliteDocumentStore::open(dir);
    auto files = store::LocalFileStore::open(dir);
    SeedOptions options;
    options.users = 60;
    SeedReport r = seedBackend(*db, files.get(), options);
    EXPECT_EQ(r.users, 60);
    EXPECT_EQ(r.photos, 60);
    // Positive counts rely on seed 1 with 60 users yielding at least one mutual like.
    EXPECT_GT(r.matches, 0);
    EXPECT_GT(r.messages, 0);

    store::DocumentSnapshot u =
        db->get(store::CollectionPath::parse("Users").doc(seededUserId(1, 0)));
    ASSERT_TRUE(u.exists);
    EXPECT_EQ(u.get("user_settings.user_max_distance")->type(), store::Value::Type::kDouble);
    EXPECT_EQ(u.get("user_geo_point.geohash")->asString().size(), 9u);
    // The photo link resolves to a real PNG in the store.
    std::filesystem::path png =
        files->localFile(files->pathFromUrl(u.get("user_photo_link")->asString()));
    std::ifstream in(png, std::ios::binary);
    // Bytes 1 to 3 of a PNG signature spell PNG; an unreadable file leaves the buffer zeroed and
    // fails the check.
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    store::Query discover{
        .collection = store::CollectionPath::parse("Users"),
        .filters = {{store::FieldPath::parse("user_status"), store::Value("active")},
                    {store::FieldPath::parse("user_level"), store::Value("user")}},
        .orderBy = store::OrderBy{store::FieldPath::parse("user_geo_point.geohash")}};
    // Active status has probability about 0.92 and user level 0.99, so about 55 of 60 are
    // expected; 30 leaves a wide margin.
    EXPECT_GT(db->count(discover), 30);
  }
}

// A backend of a few users without photos, in a folder removed afterwards.
class StartStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = store::SqliteDocumentStore::open(dir / "backend");
    SeedOptions options;
    options.users = 4;
    seedBackend(*db, nullptr, options);
    prefsFile = dir / "prefs" / "shared_preferences.json";
  }
  // Closes the store while the temporary folder still exists.
  void TearDown() override { db.reset(); }
  store::Map user(int n) {
    return db->get(store::CollectionPath::parse("Users").doc(seededUserId(1, n))).data;
  }
  std::shared_ptr<packages::os::SharedPreferences> prefs() {
    return packages::os::SharedPreferences::open(prefsFile);
  }

  toolkit::testing::TempDir temp{"seed-state"};
  std::filesystem::path dir = temp.path();
  std::filesystem::path prefsFile;
  std::unique_ptr<store::SqliteDocumentStore> db;
  toolkit::EventLoop loop;
  // Needed for the test's own preferences writes; prepareStartState sets up its own loop.
  toolkit::LoopScope scope{loop};
};

// Assumes user_settings exists as a map, as seeding writes it.
const store::Value* setting(const store::Map& user, const char* name) {
  return user.find("user_settings")->asMap().find(name);
}

TEST_F(StartStateTest, EachStateLeavesWhatStartUpReads) {
  using Pin = StartState::Pin;
  const std::string sessionKey = "pin_session_" + seededUserId(1, 2);
  struct Case {
    const char* name;
    StartState state;
    bool session;           // the PIN session key is set
    const char* pinDigest;  // nullptr: the seeded digest is kept
    const char* status;
    bool locationChosen;
  };
  // The cases run in order on the same user and file, so each sees what earlier ones left: the
  // third sets the session flag, kept by the fourth and fifth since they also ask for a session,
  // and the fifth resets the fourth's blocked status to the default active.
  const Case cases[] = {
      {"asks the stored PIN", {.user = 2}, false, nullptr, "active", true},
      {"no PIN yet", {.user = 2, .pin = Pin::none}, false, "", "active", true},
      {"known PIN, session",
       {.user = 2, .pin = Pin::session, .pinCode = "123456"},
       true,
       "e10adc3949ba59abbe56e057f20f883e",
       "active",
       true},
      {"blocked",
       {.user = 2, .pin = Pin::session, .status = "blocked"},
       true,
       nullptr,
       "blocked",
       true},
      {"location unchosen",
       {.user = 2, .pin = Pin::session, .locationUnchosen = true},
       true,
       nullptr,
       "active",
       false},
  };
  // Read before any case changes the user.
  const std::string seededDigest = user(2).find("user_pin")->asString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prepareStartState(*db, prefsFile, 1, c.state);
    const store::Map u = user(2);
    // The login is checked against whatever phone number the document holds.
    EXPECT_EQ(prefs()->getString("userLogin"), u.find("user_phone_number")->asString());
    EXPECT_EQ(prefs()->getBool(sessionKey).value_or(false), c.session);
    EXPECT_EQ(u.find("user_pin")->asString(), c.pinDigest ? c.pinDigest : seededDigest);
    EXPECT_EQ(u.find("user_status")->asString(), c.status);
    // A PIN session only counts while the user does not ask for the PIN every time.
    EXPECT_FALSE(setting(u, "user_always_ask_pin")->asBool());
    // Only the location-unchosen case removes user_hide_location; earlier cases keep the seeded
    // false.
    EXPECT_EQ(setting(u, "user_hide_location") != nullptr, c.locationChosen);
    // Cases that set a digest restore the seeded one, so later nullptr expectations still hold.
    if (c.pinDigest == nullptr) continue;
    // The next case starts from the seeded PIN again.
    store::Map restored = u;
    restored.set("user_pin", store::Value(seededDigest));
    db->set(store::CollectionPath::parse("Users").doc(seededUserId(1, 2)), restored);
  }
}

TEST_F(StartStateTest, LoginsOfNobodyKeepTheOtherPreferences) {
  {
    auto p = prefs();
    // The handle is released at the end of the block, before prepareStartState opens the same
    // file.
    p->setString("language", "th");
  }
  prepareStartState(*db, prefsFile, 1, {.unknownPhone = "+15550123456"});
  EXPECT_EQ(prefs()->getString("userLogin"), "+15550123456");
  // An empty state removes the login and keeps the other keys.
  prepareStartState(*db, prefsFile, 1, {});
  EXPECT_FALSE(prefs()->containsKey("userLogin"));
  EXPECT_EQ(prefs()->getString("language"), "th");
}

TEST_F(StartStateTest, RefusesStatesItCannotMake) {
  // With four users, user 9 has no document; the other three fail the argument checks before the
  // store is read.
  const StartState refused[] = {
      {.user = 9},                                  // never seeded
      {.user = 1, .unknownPhone = "+15550123456"},  // two logins
      {.user = 1, .pinCode = "12345"},              // not six digits
      {.user = 1, .pinCode = "12345a"},
  };
  for (const StartState& state : refused) {
    EXPECT_THROW(prepareStartState(*db, prefsFile, 1, state), std::invalid_argument);
  }
  // No refused state may leave a saved login; the file may not even exist.
  EXPECT_FALSE(std::filesystem::exists(prefsFile) && prefs()->containsKey("userLogin"));
}

TEST_F(StartStateTest, FindsTheWinePrefixUserFolders) {
  const std::filesystem::path prefix = dir / "prefix";
  // Throws while drive_c/users does not exist.
  EXPECT_THROW(winePreferencesFile(prefix), std::runtime_error);
  std::filesystem::create_directories(prefix / "drive_c/users/Public/AppData");
  // Public is skipped even with an AppData folder, leaving ann as the one user folder.
  std::filesystem::create_directories(prefix / "drive_c/users/ann/AppData");
  EXPECT_EQ(winePreferencesFile(prefix), packages::os::SharedPreferences::defaultFile(
                                             prefix / "drive_c/users/ann/AppData/Roaming"));
  EXPECT_EQ(wineBackendDir(prefix), prefix / "drive_c/users/ann/AppData/Local/orvellachat-backend");
}

}  // namespace
}  // namespace seed
