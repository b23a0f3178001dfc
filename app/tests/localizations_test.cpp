// Loading the string tables: which table the preference picks, how values are read, and what a
// broken table does to the one already loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "localization/app_localizations.h"
#include "packages/os/preferences.h"
#include "support/backend_fixture.h"
#include "toolkit/async/error.h"
#include "toolkit/images/asset_bundle.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A small bundle of our own: "assets/lang/<code>.json" files with the given contents.
class TableBundle {
 public:
  // create_directories succeeds when the folder already exists, so put can be called once per
  // code; the temporary ofstream is closed at the end of the statement, so the file is complete
  // before any bundle reads it.
  void put(const std::string& code, const std::string& text) {
    fs::create_directories(dir_.path() / "assets" / "lang");
    std::ofstream(dir_.path() / "assets" / "lang" / (code + ".json")) << text;
  }
  // The bundle root is the temporary folder itself, so a code is looked up as
  // assets/lang/<code>.json beneath it.
  std::shared_ptr<const toolkit::AssetBundle> bundle() const {
    return std::make_shared<toolkit::FileAssetBundle>(dir_.path());
  }

 private:
  TempDir dir_;
};

// The real tables shipped with the app.
std::shared_ptr<const toolkit::AssetBundle> appBundle() {
  // The bundle is rooted one level above the configured assets directory, the same shape
  // TableBundle builds.
  return std::make_shared<toolkit::FileAssetBundle>(fs::path(ORVELLA_APP_ASSETS_DIR).parent_path());
}

class LocalizationsTest : public testing::BackendTest {
 protected:
  void SetUp() override {
    // Static so the preferences store is configured once for the process, with a file that
    // outlives every test; SetUp runs before each test, and the clear below keeps a language
    // stored by one test from reaching the next.
    static TempDir dir;
    static bool configured = false;
    if (!configured) {
      packages::os::SharedPreferences::configure(dir.path() / "prefs.json");
      configured = true;
    }
    prefs = backend.await(packages::os::SharedPreferences::getInstance());
    backend.await(prefs->clear());
  }
  std::shared_ptr<packages::os::SharedPreferences> prefs;
};

TEST_F(LocalizationsTest, PreferencePicksTheTableEnglishWithoutOne) {
  struct Case {
    std::optional<std::string> preference;
    std::string lang;
  };
  for (const Case& c :
       {Case{std::nullopt, "en"}, Case{"th", "th"}, Case{"kh", "kh"}, Case{"en", "en"}}) {
    SCOPED_TRACE(c.preference.value_or("none"));
    // Cleared each round so a language set by an earlier case does not carry into a later one.
    backend.await(prefs->clear());
    if (c.preference) backend.await(prefs->setString("language", *c.preference));
    // A new object per case, so the table is read afresh under the current preference.
    AppLocalizations strings(appBundle());
    EXPECT_TRUE(backend.await(strings.load()));
    // Each shipped table's "lang" value names its own code, which shows which file was read.
    EXPECT_EQ(strings.translate("lang"), c.lang);
    EXPECT_FALSE(strings.translate("sign_in_with_phone_number").empty());
  }
}

TEST_F(LocalizationsTest, DelegateIgnoresTheLocaleItIsAskedFor) {
  backend.await(prefs->setString("language", "th"));
  _AppLocalizationsDelegate delegate(appBundle());
  // Asked for English, it still returns the table named by the stored preference.
  auto strings = backend.await(delegate.load({"en", ""}));
  EXPECT_EQ(strings->translate("lang"), "th");
}

TEST_F(LocalizationsTest, SetlangLoadsWithoutWritingThePreference) {
  AppLocalizations strings(appBundle());
  backend.await(strings.load());
  const AppLocalizations copy = strings;  // a screen holding the same table
  EXPECT_TRUE(backend.await(strings.setlang("kh")));
  // The copy sees the new table, so copies share one loaded table rather than each holding their
  // own.
  EXPECT_EQ(copy.translate("lang"), "kh");
  EXPECT_FALSE(prefs->containsKey("language"));
}

TEST_F(LocalizationsTest, ValuesBecomeTextAndMissingKeysAreEmpty) {
  TableBundle files;
  files.put("en", R"({"title": "Hi", "count": 5, "ratio": 2.5, "flag": true, "none": null,
                      "list": [1, "a"]})");
  AppLocalizations strings(files.bundle());
  EXPECT_EQ(strings.translate("title"), "");  // nothing loaded yet
  backend.await(strings.load());
  EXPECT_EQ(strings.translate("title"), "Hi");
  // Non-string values come back as their JSON text: 5 becomes "5", null becomes "null", and the
  // list is printed compactly as [1,"a"].
  EXPECT_EQ(strings.translate("count"), "5");
  EXPECT_EQ(strings.translate("ratio"), "2.5");
  EXPECT_EQ(strings.translate("flag"), "true");
  EXPECT_EQ(strings.translate("none"), "null");
  EXPECT_EQ(strings.translate("list"), R"([1,"a"])");
  EXPECT_EQ(strings.translate("missing"), "");
}

TEST_F(LocalizationsTest, BrokenOrMissingTableFailsAndKeepsThePreviousOne) {
  TableBundle files;
  files.put("en", R"({"title": "Hi"})");
  // th is valid JSON but not an object, kh is cut off mid-object, and fr has no file at all.
  files.put("th", R"(["not", "an", "object"])");
  files.put("kh", R"({"title": )");
  AppLocalizations strings(files.bundle());
  backend.await(strings.load());
  struct Case {
    const char* code;
    toolkit::ErrorKind kind;
  };
  for (const Case& c :
       {Case{"th", toolkit::ErrorKind::format}, Case{"kh", toolkit::ErrorKind::format},
        Case{"fr", toolkit::ErrorKind::notFound}}) {
    EXPECT_EQ(toolkit::errorKindOf(backend.awaitError(strings.setlang(c.code))), c.kind) << c.code;
    // Each failed switch leaves the English table loaded.
    EXPECT_EQ(strings.translate("title"), "Hi") << c.code;
  }
  // A code that would leave the table folder is refused, not read.
  EXPECT_EQ(toolkit::errorKindOf(backend.awaitError(strings.setlang("../../secret"))),
            toolkit::ErrorKind::argument);
}

TEST(AppLocalizationsDelegate, SupportsExactlyTheThreeLanguagesWithoutCountry) {
  // Only the code with an empty country is matched: en-US is refused, and km differs from the kh
  // code the app uses.
  const _AppLocalizationsDelegate delegate;
  struct Case {
    toolkit::Locale locale;
    bool supported;
  };
  const Case cases[] = {
      {{"en", ""}, true},    {{"th", ""}, true},  {{"kh", ""}, true},  {{"en", "US"}, false},
      {{"th", "TH"}, false}, {{"km", ""}, false}, {{"fr", ""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(delegate.isSupported(c.locale), c.supported) << c.locale.toString();
  }
}

}  // namespace
}  // namespace app
