/*
 * Renders gallery scenes to PNG files through a WidgetTester and turns the command line into an
 * exit code. run reads --out with parseOut, creates the folder, then calls renderScene for each
 * scene in light and then in dark. renderScene builds a fresh tester from windowOptions and pumps
 * the scene's root. It calls settle after each step (root, act, typed text) so that loads and
 * animations finish before the next one. The collected errors are checked with throwIfErrors only
 * just before the PNG is written, so a scene that reported any leaves no file.
 */
#include "gallery_harness.h"

#include <iostream>
#include <stdexcept>
#include <system_error>

namespace gallery_common {

using namespace std::chrono_literals;

toolkit::WidgetTesterOptions windowOptions(toolkit::Size size, toolkit::Brightness brightness,
                                           std::vector<toolkit::Locale> locales,
                                           double devicePixelRatio) {
  return {.surfaceSize = size,
          .devicePixelRatio = devicePixelRatio,
          .brightness = brightness,
          .locales = std::move(locales),
          // The harness takes the errors itself and fails the run; there is no test to fail.
          .failOnUntakenErrors = false};
}

void requireNavigator(const toolkit::GlobalKey<toolkit::NavigatorState>& navigator) {
  if (!navigator.currentState()) throw std::runtime_error("the app did not show its navigator");
}

void settle(toolkit::WidgetTester& tester, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // Each pass advances fake time by one 16 ms frame. With the default of 40, a busy app is cut
    // off after 640 ms of fake time, while a settled one stops after its first frame.
    tester.pump(16ms);
    if (!tester.engine().frameRequested() && !tester.loop().hasReadyWork()) break;
  }
}

void throwIfErrors(toolkit::WidgetTester& tester, const std::string& what) {
  const auto errors = tester.takeErrors();
  if (errors.empty()) return;
  std::string list;
  for (const auto& e : errors)
    list += "\n  " + e.description;
  throw std::runtime_error(what + " reported errors:" + list);
}

std::filesystem::path renderScene(const Scene& scene, toolkit::Brightness brightness,
                                  const std::filesystem::path& out) {
  const std::string mode = brightness == toolkit::Brightness::dark ? "dark" : "light";
  const std::string what = scene.name + " (" + mode + ")";
  toolkit::WidgetTester tester(windowOptions(scene.size, brightness, scene.locales));
  Stage stage = scene.stage();
  tester.pumpWidget(std::move(stage.root));
  settle(tester);
  if (stage.act) {
    stage.act(tester);
    settle(tester);
  }
  if (!scene.typed.empty()) {
    // A false return means no field took the text. This throws before the error check, so the
    // scene fails and nothing is written.
    if (!tester.engine().sendText(scene.typed)) {
      throw std::runtime_error(what + ": no field took the typed text");
    }
    settle(tester);
  }
  throwIfErrors(tester, what);
  // For example, scene "hello" in dark gives <out>/hello_dark.png.
  const auto file = out / (scene.name + "_" + mode + ".png");
  tester.writePng(file.string());
  return file;
}

std::optional<std::filesystem::path> parseOut(int argc, char** argv, std::string_view program,
                                              std::filesystem::path defaultOut) {
  std::filesystem::path out = std::move(defaultOut);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // --out takes the next argument, and a later --out replaces an earlier one. A trailing --out
    // with nothing after it falls to the error branch.
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::cerr << program << ": "
                << (arg == "--out" ? "--out needs a folder"
                                   : "unknown argument " + std::string(arg))
                << "\nusage: " << program << " [--out <folder>]\n";
      return std::nullopt;
    }
  }
  return out;
}

int run(int argc, char** argv, std::string_view program, std::filesystem::path defaultOut,
        const std::vector<Scene>& scenes) {
  const auto out = parseOut(argc, argv, program, std::move(defaultOut));
  if (!out) return 2;
  std::error_code ec;
  // The error_code overload reports failure in ec instead of throwing, and a folder that already
  // exists is not an error.
  std::filesystem::create_directories(*out, ec);
  if (ec) {
    std::cerr << program << ": cannot create " << out->string() << ": " << ec.message() << "\n";
    return 1;
  }
  int failures = 0;
  for (const auto& scene : scenes) {
    for (auto brightness : {toolkit::Brightness::light, toolkit::Brightness::dark}) {
      try {
        std::cout << renderScene(scene, brightness, *out).string() << "\n";
      } catch (const std::exception& ex) {
        std::cerr << program << ": " << scene.name << ": " << ex.what() << "\n";
        ++failures;
      }
    }
  }
  // One scene failing only in dark still gives 1.
  return failures == 0 ? 0 : 1;
}

}  // namespace gallery_common
