/*
 * Renders the app's real screens to PNG files, building a fresh test store for every rendering.
 * runScreenGallery parses the command line, then calls render for each scene, language and
 * brightness. render builds a new ScreenHarness, runs the caller's seed, stores the language
 * preference, shows the scene's screen, runs its act and pumps frames before writing the image.
 * seedPeople is the usual seed: it signs in "me", installs a deterministic wall clock on the
 * UserModel singleton and adds each entry of people() with photos that uploadPhoto generates and
 * uploads. An exception from one rendering is caught and counted, so the remaining renderings
 * still run.
 */
#include "screen_gallery.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "constants/fields.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "plugins/geo/geo_fire_point.h"
#include "png_avatar.h"

namespace gallery {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::testing::ScreenHarness;
using toolkit::Brightness;

// Uploads a generated photo the way the app stores profile and gallery pictures.
std::string uploadPhoto(ScreenHarness& harness, const std::string& owner, const std::string& tag,
                        const char* folder) {
  // The file name joins owner and tag so every photo gets its own file. The same pair, hashed,
  // seeds the generated image, so a person's photo is drawn the same way in every rendering.
  const fs::path file = harness.backend().dir() / ("photo_" + owner + tag + ".png");
  seed::writeAvatarPng(file, std::hash<std::string>()(owner + tag), 360);
  // Blocks until the upload finishes and returns the link from uploadFile, which the caller stores
  // in the user's record.
  return harness.await(app::UserModel::instance().uploadFile(file, folder, owner));
}

fs::path render(const ScreenScene& scene, const std::string& language, Brightness brightness,
                const std::function<void(ScreenHarness&)>& seed, const fs::path& out) {
  // Untaken errors do not fail the rendering. They are collected and printed after the image is
  // written.
  ScreenHarness harness(
      {.tester = {
           .surfaceSize = scene.size, .brightness = brightness, .failOnUntakenErrors = false}});
  // Seeding happens before the screen is built, so the screen reads the seeded user and people on
  // its first build.
  seed(harness);
  // The inner await obtains the preferences instance and the outer one waits for the write. Both
  // finish before showScreen, so the screen starts in the requested language.
  harness.await(harness.await(packages::os::SharedPreferences::getInstance())
                    ->setString("language", language));
  harness.showScreen(scene.screen(harness));
  harness.settle();
  // act is optional; a scene without one is captured exactly as first shown.
  if (scene.act) scene.act(harness);
  // Let photos arrive and routes finish their transitions.
  for (int i = 0; i < 30; ++i) {
    harness.settle();
    harness.tester().pump(50ms);
  }
  // For example, scene "profile_tab" in "th" with dark brightness is written to
  // <out>/profile_tab_th_dark.png.
  const fs::path file = out / (scene.name + "_" + language + "_" +
                               (brightness == Brightness::dark ? "dark" : "light") + ".png");
  harness.tester().writePng(file.string());
  // Errors are taken after the image is written and are only printed; they do not change the
  // return value or the exit code.
  for (const toolkit::CollectedError& error : harness.tester().takeErrors())
    std::cerr << scene.name << ": " << error.description << "\n";
  return file;
}

}  // namespace

// A function-local static: it is built on the first call and shared by every rendering. The last
// field is how many gallery images seedPeople uploads for that person.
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

void seedPeople(ScreenHarness& harness, const backend::Map& ownFields) {
  app::testing::TestBackend& backend = harness.backend();
  // The counter lives in a shared_ptr that the lambda holds, so it outlives this call. It restarts
  // at zero for each seeding.
  auto clock = std::make_shared<std::int64_t>(0);
  // Each reading adds one millisecond: the first returns 1700000000001 ms after the epoch, the
  // second 1700000000002.
  app::UserModel::instance().setWallClock([clock] {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(1700000000000 + ++*clock));
  });
  backend::Map own{{app::fields::kUserFullname, "Mali Srisuk"},
                   {app::fields::kUserCountry, "Thailand"},
                   {app::fields::kUserLocality, "Bangkok"},
                   {app::fields::kUserGeoPoint, app::GeoFirePoint(13.7563, 100.5018).data()}};
  // set overwrites defaults key by key. seedOwnProfile, for instance, adds a photo, birth date,
  // bio and gallery while the name and place stay as above.
  for (const auto& [key, value] : ownFields)
    own.set(key, value);
  backend.signIn("me", own);
  for (const Person& person : people()) {
    backend::Map gallery;
    // Slots are filled contiguously from image_0. A count of 0 leaves the gallery map empty.
    for (int i = 0; i < person.galleryImages; ++i) {
      gallery.set("image_" + std::to_string(i), uploadPhoto(harness, person.id, std::to_string(i),
                                                            app::upload_folders::kGallery));
    }
    // A person is marked verified only with more than two gallery images: p07 with 4 is verified,
    // p05 with 2 is not.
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

int runScreenGallery(int argc, char** argv, const std::string& program,
                     const std::function<void(ScreenHarness&)>& seed,
                     const std::vector<ScreenScene>& scenes) {
  // For example, "gallery_profile" gives the default folder "gallery-profile-out".
  std::string defaultOut = program + "-out";
  std::replace(defaultOut.begin(), defaultOut.end(), '_', '-');
  fs::path out = defaultOut;
  std::vector<std::string> languages{"en", "th", "kh"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value falls through to the usage branch, as does any
    // unknown argument.
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--languages" && i + 1 < argc) {
      languages.clear();
      // Splits on commas, so "en,th" renders two languages. An empty piece between two commas is
      // kept as an empty code.
      std::stringstream list(argv[++i]);
      for (std::string code; std::getline(list, code, ',');)
        languages.push_back(code);
    } else {
      std::cerr << "usage: " << program << " [--out <folder>] [--languages en,th,kh]\n";
      return 2;
    }
  }
  // Created up front because render writes straight into it.
  fs::create_directories(out);
  int failed = 0;
  for (const ScreenScene& scene : scenes) {
    for (const std::string& language : languages) {
      for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        // Only std::exception is caught. Each failed rendering is counted once, per language and
        // brightness.
        try {
          std::cout << render(scene, language, brightness, seed, out).string() << "\n";
        } catch (const std::exception& error) {
          std::cerr << scene.name << " (" << language << "): " << error.what() << "\n";
          ++failed;
        }
      }
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace gallery
