// gallery_pickers --out <folder>: writes <scene>_<light|dark>.png for every picker scene.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/headless/headless_engine.h"
#include "scenes.h"

namespace {

using namespace std::chrono_literals;

// Frames and fake time until the app stops asking for frames (loads, pushes and sheets settle).
void settle(engine::HeadlessEngine& e) {
  for (int i = 0; i < 40; ++i) {
    e.loop().runUntilIdle();
    e.drawFrame();
    e.loop().advance(16ms);
    if (!e.frameRequested() && !e.loop().hasReadyWork()) break;
  }
}

int render(const gallery_pickers::Scene& scene, toolkit::Brightness brightness,
           const std::filesystem::path& out) {
  engine::HeadlessEngine e({.surfaceSize = scene.size,
                            .devicePixelRatio = 1.0,
                            .brightness = brightness,
                            .locales = scene.locales});
  toolkit::GlobalKey<toolkit::NavigatorState> navigator;
  e.setRootWidget(gallery_pickers::makeApp(navigator));
  settle(e);
  if (!navigator.currentState()) {
    std::cerr << scene.name << ": the app did not show its navigator\n";
    return 1;
  }
  scene.act(navigator);
  settle(e);
  if (!scene.typed.empty()) {
    if (!e.sendText(scene.typed)) {
      std::cerr << scene.name << ": no field took the typed text\n";
      return 1;
    }
    settle(e);
  }
  const char* mode = brightness == toolkit::Brightness::dark ? "dark" : "light";
  const auto file = out / (scene.name + "_" + mode + ".png");
  e.writePng(file.string());
  std::cout << file.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = "gallery-pickers-out";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--out") out = argv[i + 1];
  }
  std::filesystem::create_directories(out);
  int failures = 0;
  for (const auto& scene : gallery_pickers::scenes()) {
    for (auto b : {toolkit::Brightness::light, toolkit::Brightness::dark}) {
      try {
        failures += render(scene, b, out);
      } catch (const std::exception& ex) {
        std::cerr << scene.name << ": " << ex.what() << "\n";
        ++failures;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
