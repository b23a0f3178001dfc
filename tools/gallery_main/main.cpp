// gallery_main --out <folder> [--languages en,th,kh]: writes <scene>_<language>_<light|dark>.png
// for the discover grid on the home screen, a card with a long Khmer name, the profile screen
// with a full gallery (portrait and landscape windows) and the match, report, flag and block
// dialogs. Each rendering runs the real screens over a temporary store seeded with users whose
// photos are uploaded to the store's files, as the app shows them.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_root.h"
#include "constants/fields.h"
#include "dialogs/flag_user_dialog.h"
#include "dialogs/its_match_dialog.h"
#include "dialogs/report_dialog.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "plugins/geo/geo_fire_point.h"
#include "png_avatar.h"
#include "screen_gallery.h"
#include "screens/home_screen.h"
#include "screens/profile_screen.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/profile_card.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace toolkit;
using app::testing::ScreenHarness;

using gallery::people;
using gallery::Person;
using gallery::seedPeople;

app::User userOf(ScreenHarness& harness, const std::string& id) {
  return app::User::fromDocument(*harness.backend().read("Users/" + id));
}

using Scene = gallery::ScreenScene;

WidgetPtr profileOf(ScreenHarness& harness, const std::string& id) {
  return make<app::ProfileScreen>(
      {.user = userOf(harness, id), .showLikeButtons = true, .hideChatButton = false});
}

std::vector<Scene> scenes() {
  const auto plainPage = [](ScreenHarness&) -> WidgetPtr {
    return make<app::ProfileScreen>({.user = app::UserModel::instance().user()});
  };
  return {
      {"discover_grid",
       {500, 900},
       [](ScreenHarness&) { return make<app::HomeScreen>({}); },
       [](ScreenHarness& h) {
         h.pumpUntil([] { return find::byType<app::ProfileCard>().count() >= 6; });
       }},
      {"card_long_khmer_name",
       {220, 360},
       [](ScreenHarness& h) -> WidgetPtr {
         return make<Center>(
             {.child = make<SizedBox>({
                  .width = 166,
                  .height = 277,
                  .child = make<app::ProfileCard>({.pageTag = "matches", .user = userOf(h, "p01")}),
              })});
       },
       {}},
      {"profile_full_gallery",
       {500, 900},
       [](ScreenHarness& h) { return profileOf(h, "p01"); },
       {}},
      {"profile_landscape", {900, 700}, [](ScreenHarness& h) { return profileOf(h, "p02"); }, {}},
      {"its_match_dialog",
       {500, 900},
       [](ScreenHarness& h) { return profileOf(h, "p02"); },
       [](ScreenHarness& h) { app::showItsMatchDialog(userOf(h, "p02")); }},
      {"report_sheet",
       {500, 900},
       [](ScreenHarness& h) { return profileOf(h, "p03"); },
       [](ScreenHarness&) { app::ReportDialog::show("p03"); }},
      {"flag_dialog_other",
       {500, 900},
       plainPage,
       [](ScreenHarness& h) {
         app::FlagUserDialog::show("p03");
         h.pumpUntilFound(find::byType<app::FlagUserDialog>());
         h.tester().pump(400ms);
         // The last reason is "other": choose it and ask to report with nothing typed.
         const Finder radios = find::byType<RadioListTile<std::string>>();
         h.tester().tap(radios.last());
         h.tester().pump();
         const Finder buttons = find::descendant(
             {.of = find::byType<app::FlagUserDialog>(), .matching = find::byType<TextButton>()});
         h.tester().tap(buttons.last());
       }},
      {"block_confirmation",
       {500, 900},
       [](ScreenHarness& h) { return profileOf(h, "p04"); },
       [](ScreenHarness& h) {
         h.pumpUntilFound(find::byType<app::ProfileScreen>());
         find::byType<app::ProfileScreen>().state<app::ProfileScreenState>()._blockUser();
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return gallery::runScreenGallery(
      argc, argv, "gallery_main", [](ScreenHarness& h) { seedPeople(h); }, scenes());
}
