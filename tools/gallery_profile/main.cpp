// gallery_profile --out <folder> [--languages en,th,kh]: writes <scene>_<language>_<light|dark>.png
// for the profile tab with its four cards, the delete confirmation over it, and the profile
// editor (its top, with four of the nine gallery slots filled, and scrolled to a full gallery).
// Each rendering runs the real screens over a temporary store whose photos are uploaded to the
// store's files as the app stores them.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "constants/fields.h"
#include "models/user_model.h"
#include "png_avatar.h"
#include "screen_gallery.h"
#include "screens/edit_profile_screen.h"
#include "tabs/profile_tab.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace toolkit;
using app::testing::ScreenHarness;

std::string uploadOwnPhoto(ScreenHarness& harness, const std::string& tag, const char* folder) {
  const fs::path file = harness.backend().dir() / ("own_" + tag + ".png");
  seed::writeAvatarPng(file, std::hash<std::string>()("me" + tag), 360);
  return harness.await(app::UserModel::instance().uploadFile(file, folder, "me"));
}

// The signed-in user with a photo, a bio and four gallery slots filled (0, 1, 4 and 7).
void seedOwnProfile(ScreenHarness& harness) {
  backend::Map gallery;
  for (int slot : {0, 1, 4, 7}) {
    gallery.set("image_" + std::to_string(slot),
                uploadOwnPhoto(harness, std::to_string(slot), app::upload_folders::kGallery));
  }
  gallery::seedPeople(
      harness, {{app::fields::kUserPhotoLink,
                 uploadOwnPhoto(harness, "profile", app::upload_folders::kProfiles)},
                {app::fields::kUserBirthYear, 1996},
                {app::fields::kUserBirthMonth, 3},
                {app::fields::kUserBirthDay, 14},
                {app::fields::kUserBio, "Street food, night markets and photography. Say hello!"},
                {app::fields::kUserGallery, gallery}});
}

// Fills the slots still empty and makes the stored record the held one.
void fillGallery(ScreenHarness& harness) {
  app::UserModel& model = app::UserModel::instance();
  for (int slot = 0; slot < 9; ++slot) {
    const std::string key = "image_" + std::to_string(slot);
    if (model.user().gallery.find(key) != nullptr) continue;
    const std::string link = uploadOwnPhoto(harness, key, app::upload_folders::kGallery);
    harness.await(
        model.updateUserData({{app::fields::kUserGallery + std::string(".") + key, link}}, "me"));
  }
  model.updateUserObject(*harness.backend().read("Users/me"));
}

WidgetPtr profileTab(ScreenHarness&) {
  return make<Scaffold>({.body = make<app::ProfileTab>()});
}

WidgetPtr editor(ScreenHarness&) {
  return make<app::EditProfileScreen>();
}

using Scene = gallery::ScreenScene;

std::vector<Scene> scenes() {
  return {
      {"profile_tab", {500, 1250}, profileTab, {}},
      {"delete_confirmation",
       {500, 900},
       profileTab,
       [](ScreenHarness& h) { h.tester().tap(find::byKey(valueKey("sign_out_card_delete"))); }},
      {"edit_profile", {500, 1000}, editor, {}},
      {"edit_profile_gallery_full",
       {500, 900},
       [](ScreenHarness& h) {
         fillGallery(h);
         return editor(h);
       },
       [](ScreenHarness& h) {
         h.tester().drag(find::byType<SingleChildScrollView>().first(), {0, -260});
       }},
      {"edit_profile_bottom",
       {500, 900},
       editor,
       [](ScreenHarness& h) {
         h.tester().drag(find::byType<SingleChildScrollView>().first(), {0, -1200});
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return gallery::runScreenGallery(argc, argv, "gallery_profile", seedOwnProfile, scenes());
}
