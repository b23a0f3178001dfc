/*
 * Tests SharedPreferences against real files in a temporary folder, driving its asynchronous
 * writes through an event loop. The PreferencesTest fixture gives each test a loop with its scope,
 * a fresh folder and the default preferences path inside it. Its written() helper settles a write
 * future. The tests cover the default path, a round trip through reopening, reads before writes
 * finish, values of the wrong type, damaged files, failed writes and the shared instance per
 * configured file.
 */
#include "packages/os/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settle.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/testing/temp_dir.h"

namespace packages::os {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { file = SharedPreferences::defaultFile(dir); }

  // Runs the loop through settle until the future completes, then gives true only when it
  // completed without an error and its value is true, so a failed write reads as false instead of
  // throwing.
  bool written(const toolkit::Future<bool>& future) {
    const auto& state = testing::settle(loop, future);
    return !state.hasError() && state.value();
  }

  // Members are built in declaration order: the loop exists before its scope, and temp exists
  // before dir, which reads its path.
  toolkit::EventLoop loop;
  toolkit::LoopScope scope{loop};
  toolkit::testing::TempDir temp{"orvella-prefs"};
  fs::path dir = temp.path();
  fs::path file;
};

TEST_F(PreferencesTest, LivesInTheAppFolderOfRoamingAppData) {
  // The path is built from the given root alone, so a made-up root such as "/r" is enough to check
  // it.
  EXPECT_EQ(SharedPreferences::defaultFile("/r"),
            fs::path("/r/velkar/orvellachat/shared_preferences.json"));
}

TEST_F(PreferencesTest, ValuesSurviveReopeningTheFile) {
  auto prefs = SharedPreferences::open(file);
  EXPECT_TRUE(written(prefs->setString("userLogin", "+66 81 234 5678")));
  EXPECT_TRUE(written(prefs->setBool("pin_session_abc", true)));
  // This value is larger than 2^31, so the round trip shows that getInt keeps 64-bit integers.
  EXPECT_TRUE(written(prefs->setInt("latest_announcement_seen_timestamp", 1734300000123)));
  EXPECT_TRUE(written(prefs->setInt("negative", -5)));
  EXPECT_TRUE(written(prefs->setString("language", "th")));
  EXPECT_TRUE(written(prefs->remove("language")));
  // Removing a key that was never set still completes with true.
  EXPECT_TRUE(written(prefs->remove("never-set")));

  auto reopened = SharedPreferences::open(file);
  EXPECT_EQ(reopened->getString("userLogin"), "+66 81 234 5678");
  EXPECT_EQ(reopened->getBool("pin_session_abc"), true);
  EXPECT_EQ(reopened->getInt("latest_announcement_seen_timestamp"), 1734300000123);
  EXPECT_EQ(reopened->getInt("negative"), -5);
  EXPECT_FALSE(reopened->containsKey("language"));
  // Keys come back in the order they were first set, and "language", set and then removed, is
  // absent.
  EXPECT_EQ(reopened->getKeys(),
            (std::vector<std::string>{"userLogin", "pin_session_abc",
                                      "latest_announcement_seen_timestamp", "negative"}));
  // Once the writes have settled, no file with the ".tmp" suffix may remain beside the preferences
  // file.
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
}

TEST_F(PreferencesTest, ReadsSeeWritesBeforeTheirFuturesComplete) {
  auto prefs = SharedPreferences::open(file);
  (void)prefs->setString("userLogin", "a");  // not awaited, as the app does
  // The value can be read straight away, before the write future has been run.
  EXPECT_EQ(prefs->getString("userLogin"), "a");
  (void)prefs->remove("userLogin");
  EXPECT_FALSE(prefs->getString("userLogin"));
  // Lets the pending writes finish before the fixture and its folder are destroyed.
  loop.runUntilIdle();
}

TEST_F(PreferencesTest, AValueOfAnotherTypeReadsAsAbsent) {
  fs::create_directories(file.parent_path());
  // One value of each JSON type; "huge" is 2^64-1, which is outside the signed 64-bit range, so it
  // cannot be read as an int.
  writeFile(file, R"({"s": "true", "b": true, "i": 7, "d": 1.5, "n": null, "o": {"x": 1},
                     "huge": 18446744073709551615})");
  auto prefs = SharedPreferences::open(file);
  // The string "true" is not a bool, and 1.5 and null are not int or string, so each getter
  // reports absent rather than converting.
  EXPECT_FALSE(prefs->getBool("s"));
  EXPECT_FALSE(prefs->getInt("s"));
  EXPECT_FALSE(prefs->getInt("b"));
  EXPECT_FALSE(prefs->getString("i"));
  EXPECT_FALSE(prefs->getBool("i"));
  EXPECT_FALSE(prefs->getInt("d"));
  EXPECT_FALSE(prefs->getString("n"));
  EXPECT_FALSE(prefs->getString("o"));
  EXPECT_FALSE(prefs->getInt("huge"));
  EXPECT_EQ(prefs->getInt("i"), 7);
  // Values this store does not write are kept as they are when it writes the file.
  EXPECT_TRUE(written(prefs->setBool("b", false)));
  // The object under "o" is never written by this store, yet it is still there after the file is
  // rewritten.
  EXPECT_EQ(SharedPreferences::open(file)->containsKey("o"), true);
}

TEST_F(PreferencesTest, ADamagedFileIsSetAsideAndTheAppStartsEmpty) {
  fs::create_directories(file.parent_path());
  // The samples are a truncated object, an array, a bare string, an empty file and leading raw
  // bytes; none of them is a JSON object.
  for (const std::string& damaged :
       {std::string("{\"userLogin\": "), std::string("[1, 2]"), std::string("\"text\""),
        std::string(""), std::string("\xff\xfe{}")}) {
    writeFile(file, damaged);
    toolkit::DebugLogCapture log(false);
    auto prefs = SharedPreferences::open(file);
    EXPECT_TRUE(prefs->getKeys().empty());
    EXPECT_TRUE(log.contains("set aside")) << damaged;
    // The damaged file is moved away, so nothing remains at the preferences path until the next
    // write.
    EXPECT_FALSE(fs::exists(file));
    // This write recreates the file, so the next loop iteration overwrites a valid file with its
    // damaged sample.
    EXPECT_TRUE(written(prefs->setString("k", "v")));
    EXPECT_EQ(SharedPreferences::open(file)->getString("k"), "v");
  }
  // Each damaged copy is kept under its own name, none overwritten.
  EXPECT_EQ(readFile(fs::path(file) += ".corrupt-1"), "{\"userLogin\": ");
  EXPECT_EQ(readFile(fs::path(file) += ".corrupt-3"), "\"text\"");
  EXPECT_TRUE(fs::exists(fs::path(file) += ".corrupt-5"));
}

TEST_F(PreferencesTest, AFailedWriteFailsItsFutureButKeepsTheValueInMemory) {
  // A plain file stands where the preferences folder should be, so the folder cannot be created
  // and every write fails.
  const fs::path blocker = dir / "not-a-folder";
  writeFile(blocker, "x");
  auto prefs = SharedPreferences::open(blocker / "shared_preferences.json");
  EXPECT_EQ(testing::failureKind(loop, prefs->setString("userLogin", "a")), toolkit::ErrorKind::io);
  // The failed write still leaves the new value readable in memory.
  EXPECT_EQ(prefs->getString("userLogin"), "a");
}

TEST_F(PreferencesTest, GetInstanceSharesOneInstancePerConfiguredFile) {
  SharedPreferences::configure(file);
  auto first = testing::settle(loop, SharedPreferences::getInstance()).value();
  EXPECT_TRUE(written(first->setInt("n", 1)));
  auto second = testing::settle(loop, SharedPreferences::getInstance()).value();
  // The same configured file yields the same shared pointer.
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->getInt("n"), 1);

  // Configuring another file makes getInstance open a separate instance, which does not see "n".
  SharedPreferences::configure(dir / "other.json");
  auto other = testing::settle(loop, SharedPreferences::getInstance()).value();
  EXPECT_NE(other, first);
  EXPECT_FALSE(other->containsKey("n"));
}

}  // namespace
}  // namespace packages::os
