// The harness of the gallery programs: each program lists its scenes and hands them to run(),
// which renders every scene in light and dark to PNG files over the WidgetTester (fake time, no
// window). A scene that reports a framework or uncaught error fails the run, so that a broken
// screen is never taken for a rendered one. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/shell/app.h"
#include "toolkit/testing/widget_tester.h"

namespace gallery_common {

// What a scene renders: its root widget, and what to do to it once the first frames settled.
struct Stage {
  toolkit::WidgetPtr root;
  // May be empty. Throws (std::runtime_error) to fail the scene, e.g. when a key it needs is not
  // mounted.
  std::function<void(toolkit::WidgetTester&)> act;
};

struct Scene {
  std::string name;  // file-name safe
  toolkit::Size size{500, 760};
  std::vector<toolkit::Locale> locales{{"en", "US"}};
  // Called once per rendering (light, dark), so that each gets its own widgets and keys.
  std::function<Stage()> stage;
  // Typed into the focused field after `act` settled; empty: nothing.
  std::string typed;
};

// Throws std::runtime_error when `navigator` is not mounted: the app did not get to its home
// screen, and acting on it would only crash.
void requireNavigator(const toolkit::GlobalKey<toolkit::NavigatorState>& navigator);

// `scene` staged as the app `makeApp` builds around fresh `Keys` (global keys, copies share them),
// with `act` run on those keys once the navigator `navigatorOf(keys)` shows the home screen.
template <class Keys>
Scene withApp(Scene scene, std::function<toolkit::WidgetPtr(const Keys&)> makeApp,
              const toolkit::GlobalKey<toolkit::NavigatorState>& (*navigatorOf)(const Keys&),
              std::function<void(const Keys&)> act) {
  scene.stage = [makeApp = std::move(makeApp), navigatorOf, act = std::move(act)] {
    Keys keys;
    return Stage{.root = makeApp(keys), .act = [keys, navigatorOf, act](toolkit::WidgetTester&) {
                   requireNavigator(navigatorOf(keys));
                   act(keys);
                 }};
  };
  return scene;
}

// Options of a tester that collects errors for the caller instead of failing a test.
toolkit::WidgetTesterOptions windowOptions(toolkit::Size size, toolkit::Brightness brightness,
                                           std::vector<toolkit::Locale> locales = {{"en", "US"}},
                                           double devicePixelRatio = 1.0);

// Frames 16 ms of fake time apart until the app stops asking for frames (loads, pushes, sheets
// and their animations settle), at most `maxFrames`.
void settle(toolkit::WidgetTester& tester, int maxFrames = 40);

// Throws std::runtime_error naming `what` and listing the errors reported since the last call;
// does nothing when there were none.
void throwIfErrors(toolkit::WidgetTester& tester, const std::string& what);

// Renders `scene` to <out>/<name>_<light|dark>.png and returns the path. Throws
// std::runtime_error when the scene reported errors or no field took `typed`, and
// toolkit::PaintingError when the file cannot be written.
std::filesystem::path renderScene(const Scene& scene, toolkit::Brightness brightness,
                                  const std::filesystem::path& out);

// Reads `--out <folder>` (default `defaultOut`). Prints the usage to stderr and returns nothing
// for an unknown argument or a missing value.
std::optional<std::filesystem::path> parseOut(int argc, char** argv, std::string_view program,
                                              std::filesystem::path defaultOut);

// The whole program: parses the arguments, creates the folder, renders every scene in light and
// dark (a failing scene does not stop the others), prints each file written to stdout and each
// failure to stderr. Returns the exit code: 0 all rendered, 1 some failed, 2 bad arguments.
int run(int argc, char** argv, std::string_view program, std::filesystem::path defaultOut,
        const std::vector<Scene>& scenes);

}  // namespace gallery_common
