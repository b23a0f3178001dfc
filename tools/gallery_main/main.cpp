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

struct Person {
  std::string id;
  std::string name;
  std::string locality;
  std::string country;
  double latitude;
  double longitude;
  int birthYear;
  int galleryImages;
};

// Near the signed-in user (who stands in Bangkok), so that every one is within reach.
const std::vector<Person>& people() {
  static const std::vector<Person> list{
      {"p01", "សុខ ចាន់ដារ៉ា ព្រះរាជបុត្រីនៃកម្ពុជា", "ភ្នំពេញ", "Cambodia", 13.80, 100.55, 1996, 9},
      {"p02", "Somchai Wongsakul", "Bangkok", "Thailand", 13.76, 100.52, 1992, 3},
      {"p03", "ณัฐธิดา ศรีสวัสดิ์", "Nonthaburi", "Thailand", 13.86, 100.51, 1999, 1},
      {"p04", "Anna Maria Lee", "Bangkok", "Thailand", 13.70, 100.60, 1990, 0},
      {"p05", "Visal Keo", "Siem Reap", "Cambodia", 13.90, 100.40, 1994, 2},
      {"p06", "Kanya Boonmee", "Pathum Thani", "Thailand", 14.02, 100.53, 1998, 0},
      {"p07", "David Chen", "Bangkok", "Thailand", 13.74, 100.56, 1988, 4},
      {"p08", "ស្រីនាង", "Battambang", "Cambodia", 13.60, 100.70, 2000, 0},
      {"p09", "Lina Park", "Samut Prakan", "Thailand", 13.59, 100.60, 1995, 1},
  };
  return list;
}

std::uint64_t hashOf(const std::string& text) {
  return std::hash<std::string>()(text);
}

// Uploads a generated photo the way the app stores profile and gallery pictures.
std::string uploadPhoto(ScreenHarness& harness, const std::string& owner, const std::string& tag,
                        const char* folder) {
  const fs::path file = harness.backend().dir() / ("photo_" + owner + tag + ".png");
  seed::writeAvatarPng(file, hashOf(owner + tag), 360);
  return harness.await(app::UserModel::instance().uploadFile(file, folder, owner));
}

void seedPeople(ScreenHarness& harness) {
  app::testing::TestBackend& backend = harness.backend();
  int clock = 0;
  app::UserModel::instance().setWallClock([&clock] {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(1700000000000 + ++clock));
  });
  backend.signIn("me", {{app::fields::kUserFullname, "Mali Srisuk"},
                        {app::fields::kUserCountry, "Thailand"},
                        {app::fields::kUserLocality, "Bangkok"},
                        {app::fields::kUserGeoPoint, app::GeoFirePoint(13.7563, 100.5018).data()}});
  for (const Person& person : people()) {
    backend::Map gallery;
    for (int i = 0; i < person.galleryImages; ++i) {
      gallery.set("image_" + std::to_string(i), uploadPhoto(harness, person.id, std::to_string(i),
                                                            app::upload_folders::kGallery));
    }
    backend.addUser(person.id,
                    {{app::fields::kUserFullname, person.name},
                     {app::fields::kUserPhotoLink,
                      uploadPhoto(harness, person.id, "profile", app::upload_folders::kProfiles)},
                     {app::fields::kUserLocality, person.locality},
                     {app::fields::kUserCountry, person.country},
                     {app::fields::kUserBirthYear, person.birthYear},
                     {app::fields::kUserBio,
                      "Coffee, long walks by the river and old films. Looking for friends to "
                      "explore the city with."},
                     {app::fields::kUserIsVerified, person.galleryImages > 2},
                     {app::fields::kUserGallery, gallery},
                     {app::fields::kUserGeoPoint,
                      app::GeoFirePoint(person.latitude, person.longitude).data()}});
  }
}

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
  return gallery::runScreenGallery(argc, argv, "gallery_main", seedPeople, scenes());
}
