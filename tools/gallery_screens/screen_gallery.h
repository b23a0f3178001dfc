#pragma once

// The shared driver of the gallery programs that render the app's real screens over a
// temporary store: each scene is rendered once per language and brightness to
// <out>/<scene>_<language>_<light|dark>.png.

#include <functional>
#include <string>
#include <vector>

#include "backend/value.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/widgets/framework/widget.h"

namespace gallery {

struct ScreenScene {
  std::string name;
  toolkit::Size size{500, 900};
  // What the first screen is; null: a plain page to open dialogs over.
  std::function<toolkit::WidgetPtr(app::testing::ScreenHarness&)> screen;
  // Run once the first screen is built; then the tree is let settle.
  std::function<void(app::testing::ScreenHarness&)> act;
};

// Parses `--out <folder>` (default "<program>-out" with '_' as '-') and `--languages en,th,kh`,
// seeds a fresh store with `seed` for every rendering and renders every scene. Errors a scene
// reports are printed and do not stop it; a scene that throws is counted. Returns the exit code:
// 0 when every rendering was written, 1 when one failed, 2 on bad arguments.
// The people the screen galleries show, all near the signed-in user (who stands in Bangkok).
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
const std::vector<Person>& people();

// Signs in "me" (Mali Srisuk in Bangkok, with `ownFields` on top) and adds every one of
// people() with a profile photo and gallery uploaded to the store's files as the app stores
// them. The model's wall clock then ticks a millisecond per reading from a fixed instant, so
// every rendering shows the same times.
void seedPeople(app::testing::ScreenHarness& harness, const backend::Map& ownFields = {});

int runScreenGallery(int argc, char** argv, const std::string& program,
                     const std::function<void(app::testing::ScreenHarness&)>& seed,
                     const std::vector<ScreenScene>& scenes);

}  // namespace gallery
