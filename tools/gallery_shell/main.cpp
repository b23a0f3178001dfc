// gallery_shell --out <folder>: writes <scene>_<light|dark>.png for every shell scene.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/headless/headless_engine.h"
#include "scenes.h"
#include "toolkit/widgets/binding.h"

namespace {

using namespace std::chrono_literals;

// Frames and fake time until the app stops asking for frames (the loads and pushes settle).
void settle(engine::HeadlessEngine& e) {
  for (int i = 0; i < 20; ++i) {
    e.loop().runUntilIdle();
    e.drawFrame();
    e.loop().advance(16ms);
    if (!e.frameRequested() && !e.loop().hasReadyWork()) break;
  }
}

int render(const gallery_shell::Scene& scene, toolkit::Brightness brightness,
           const std::filesystem::path& out) {
  engine::HeadlessEngine e(
      {.surfaceSize = scene.size, .devicePixelRatio = 1.0, .brightness = brightness});
  gallery_shell::Keys keys;
  e.setRootWidget(gallery_shell::makeApp(keys));
  settle(e);
  if (!keys.navigator.currentState()) {
    std::cerr << scene.name << ": the app did not show its navigator\n";
    return 1;
  }
  scene.act(keys);
  settle(e);
  const char* mode = brightness == toolkit::Brightness::dark ? "dark" : "light";
  const auto file = out / (scene.name + "_" + mode + ".png");
  e.writePng(file.string());
  std::cout << file.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = "gallery-shell-out";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--out") out = argv[i + 1];
  }
  std::filesystem::create_directories(out);
  int failures = 0;
  for (const auto& scene : gallery_shell::scenes()) {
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
