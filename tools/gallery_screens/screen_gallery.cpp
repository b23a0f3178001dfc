#include "screen_gallery.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "packages/os/preferences.h"

namespace gallery {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app::testing::ScreenHarness;
using toolkit::Brightness;

fs::path render(const ScreenScene& scene, const std::string& language, Brightness brightness,
                const std::function<void(ScreenHarness&)>& seed, const fs::path& out) {
  ScreenHarness harness(
      {.tester = {
           .surfaceSize = scene.size, .brightness = brightness, .failOnUntakenErrors = false}});
  seed(harness);
  harness.await(harness.await(packages::os::SharedPreferences::getInstance())
                    ->setString("language", language));
  harness.showScreen(scene.screen(harness));
  harness.settle();
  if (scene.act) scene.act(harness);
  // Let photos arrive and routes finish their transitions.
  for (int i = 0; i < 30; ++i) {
    harness.settle();
    harness.tester().pump(50ms);
  }
  const fs::path file = out / (scene.name + "_" + language + "_" +
                               (brightness == Brightness::dark ? "dark" : "light") + ".png");
  harness.tester().writePng(file.string());
  for (const toolkit::CollectedError& error : harness.tester().takeErrors())
    std::cerr << scene.name << ": " << error.description << "\n";
  return file;
}

}  // namespace

int runScreenGallery(int argc, char** argv, const std::string& program,
                     const std::function<void(ScreenHarness&)>& seed,
                     const std::vector<ScreenScene>& scenes) {
  std::string defaultOut = program + "-out";
  std::replace(defaultOut.begin(), defaultOut.end(), '_', '-');
  fs::path out = defaultOut;
  std::vector<std::string> languages{"en", "th", "kh"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--languages" && i + 1 < argc) {
      languages.clear();
      std::stringstream list(argv[++i]);
      for (std::string code; std::getline(list, code, ',');)
        languages.push_back(code);
    } else {
      std::cerr << "usage: " << program << " [--out <folder>] [--languages en,th,kh]\n";
      return 2;
    }
  }
  fs::create_directories(out);
  int failed = 0;
  for (const ScreenScene& scene : scenes) {
    for (const std::string& language : languages) {
      for (Brightness brightness : {Brightness::light, Brightness::dark}) {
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
