// The language and show-me dialogs opened from the settings screen: preselection by code or key
// (also when a string table lacks the texts), SAVE only after a choice made in this opening, the
// preference written before the app restarts in the new language, and a failing write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/language_dialog.h"
#include "dialogs/show_me_dialog.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "screens/settings_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/testing/shell_readers.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace toolkit;

using Radio = RadioListTile<std::string>;

// The keys of the radio rows drawn selected, in order.
std::vector<std::string> selectedRows() {
  std::vector<std::string> keys;
  const Finder rows = find::byType<Radio>();
  for (int i = 0; i < rows.count(); ++i) {
    const auto& p = rows.at(i).widget<Radio>().props;
    if (p.groupValue == p.value) keys.push_back(p.value);
  }
  return keys;
}

// The radio row of `key`.
Finder rowWithKey(const std::string& key) {
  return find::byWidgetPredicate("radio " + key, [key](const Widget& w) {
    auto* radio = dynamic_cast<const Radio*>(&w);
    return radio != nullptr && radio->props.value == key;
  });
}

// SAVE is the last text button of the dialog.
bool saveEnabled() {
  return bool(
      find::descendant({.of = find::byType<Dialog>(), .matching = find::byType<TextButton>()})
          .last()
          .widget<TextButton>()
          .props.onPressed);
}

std::optional<std::string> languagePreference(testing::ScreenHarness& screen) {
  return screen.await(packages::os::SharedPreferences::getInstance())->getString("language");
}

class SettingsDialogsTest : public testing::ScreenTest {
 protected:
  void openDialogFromRow(const std::string& title) {
    backend().signIn(
        "u1", {{fields::kUserSettings, backend::Map{{fields::kUserMinAge, 18},
                                                    {fields::kUserMaxAge, 100},
                                                    {fields::kUserShowMe, values::kShowMeMale},
                                                    {fields::kUserMaxDistance, 50.0},
                                                    {fields::kUserAlwaysAskPin, false}}}});
    showScreen(make<SettingsScreen>());
    ASSERT_TRUE(pumpUntilFound(find::byType<ListView>()));
    const Finder row =
        find::ancestor({.of = find::text(title), .matching = find::byType<ListTile>()});
    for (int i = 0; i < 10 && !(row.exists() && row.rect().bottom <= 800); ++i) {
      tester().drag(find::byType<ListView>(), {0, -200});
      tester().pump();
    }
    tester().tap(row);
    ASSERT_TRUE(pumpUntilFound(find::byType<Dialog>()));
  }

  void tapRow(const std::string& key) {
    tester().tap(rowWithKey(key));
    tester().pump();
  }

  // A string table folder whose tables hold only `entries` (JSON members).
  void useTables(const std::string& entries) {
    const fs::path lang = backend().dir() / "bundle" / "assets" / "lang";
    fs::create_directories(lang);
    for (const char* code : {"en", "th", "kh"})
      std::ofstream(lang / (std::string(code) + ".json")) << "{" << entries << "}";
    AssetBundle::setDefaultBundle(std::make_shared<FileAssetBundle>(backend().dir() / "bundle"));
  }
};

struct LanguageCase {
  const char* start;     // the language preference at start
  const char* rowTitle;  // the settings row in that language
  const char* saveText;  // SAVE in that language
  const char* chosen;    // the code chosen
  const char* newTitle;  // the settings title in the chosen language
};

class LanguageSaveTest : public SettingsDialogsTest,
                         public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageSaveTest, SavesAnotherChoiceAndRestartsInIt) {
  const LanguageCase& c = GetParam();
  screen.await(packages::os::SharedPreferences::getInstance())->setString("language", c.start);
  openDialogFromRow(c.rowTitle);
  EXPECT_EQ(selectedRows(), std::vector<std::string>{c.start});
  EXPECT_FALSE(saveEnabled());
  tapRow(c.start);  // the preselected row: still nothing chosen in this opening
  EXPECT_FALSE(saveEnabled());
  tapRow(c.chosen);
  EXPECT_EQ(selectedRows(), std::vector<std::string>{c.chosen});
  ASSERT_TRUE(saveEnabled());

  auto* before = &find::byType<SettingsScreen>().state<SettingsScreenState>();
  tester().tap(find::text(c.saveText));
  ASSERT_TRUE(pumpUntil([&] {
    auto screen = find::byType<SettingsScreen>();
    return screen.exists() && &screen.state<SettingsScreenState>() != before &&
           find::text(c.newTitle).exists();
  }));
  EXPECT_EQ(languagePreference(screen), c.chosen);
  EXPECT_EQ(AppLocalizations::of(find::byType<SettingsScreen>().single()).translate("lang"),
            c.chosen);
  EXPECT_THAT(find::byType<Dialog>(), findsNothing());
  // The models outside the tree keep their data.
  EXPECT_EQ(UserModel::instance().user().userId, "u1");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSaveTest,
                         ::testing::Values(LanguageCase{"en", "Language", "SAVE", "kh", "ការកំណត់"},
                                           LanguageCase{"th", "ภาษา", "บันทึก", "en", "Settings"}));

TEST_F(SettingsDialogsTest, LanguageWithMissingTextsMarksNoRowAndStillSaves) {
  useTables(R"("settings": "Settings", "language": "Language")");
  openDialogFromRow("Language");
  EXPECT_THAT(selectedRows(), ::testing::IsEmpty());
  // The names are the languages' own, whatever the tables hold.
  EXPECT_THAT(find::text("ไทย"), findsOneWidget());
  EXPECT_FALSE(saveEnabled());
  tapRow("th");
  EXPECT_EQ(selectedRows(), std::vector<std::string>{"th"});
  ASSERT_TRUE(saveEnabled());
  auto* before = &find::byType<SettingsScreen>().state<SettingsScreenState>();
  tester().tap(find::byWidgetPredicate("save", [](const Widget& w) {
                 return dynamic_cast<const TextButton*>(&w) != nullptr;
               }).last());
  ASSERT_TRUE(pumpUntil([&] {
    auto screen = find::byType<SettingsScreen>();
    return screen.exists() && &screen.state<SettingsScreenState>() != before;
  }));
  EXPECT_EQ(languagePreference(screen), "th");
}

TEST_F(SettingsDialogsTest, AFailingPreferenceWriteKeepsTheDialogAndRestartsNothing) {
  openDialogFromRow("Language");
  packages::os::SharedPreferences::configure("/proc/orvella-no-such-folder/prefs.json");
  tapRow("th");
  auto* before = &find::byType<SettingsScreen>().state<SettingsScreenState>();
  tester().tap(find::text("SAVE"));
  ASSERT_TRUE(pumpUntil([&] { return tester().hasErrors(); }));
  settle();
  EXPECT_EQ(tester().takeErrors().size(), 1u);
  EXPECT_THAT(find::byType<Dialog>(), findsOneWidget());
  EXPECT_EQ(&find::byType<SettingsScreen>().state<SettingsScreenState>(), before);
  EXPECT_EQ(AppLocalizations::of(find::byType<SettingsScreen>().single()).translate("lang"), "en");
}

TEST_F(SettingsDialogsTest, ShowMeWithMissingTextsMarksOnlyTheStoredRow) {
  useTables(R"("settings": "Settings", "show_me": "Show me")");
  openDialogFromRow("Show me");
  // Every row shows the empty text; the stored key still marks exactly its own row.
  EXPECT_EQ(selectedRows(), std::vector<std::string>{"male"});
  EXPECT_FALSE(saveEnabled());
  tapRow("transgender");
  EXPECT_EQ(selectedRows(), std::vector<std::string>{"transgender"});
  ASSERT_TRUE(saveEnabled());
}

TEST_F(SettingsDialogsTest, ATapOutsideClosesTheLanguageDialogAndWritesNothing) {
  openDialogFromRow("Language");
  tapRow("kh");
  tester().tapAt({5, 795});
  ASSERT_TRUE(pumpUntil([&] { return !find::byType<Dialog>().exists(); }));
  settle();
  EXPECT_EQ(languagePreference(screen), std::nullopt);
}

}  // namespace
}  // namespace app
