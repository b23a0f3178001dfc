// Renders every control in the light and the dark theme to PNG (build dir, controls-out/) for
// looking at; the checks only make sure each page builds and paints without errors.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "toolkit/input/keys.h"
#include "toolkit/testing/control_samples.h"

namespace toolkit::controls_test {
namespace {

struct GalleryPage {
  const char* name;
  WidgetList (*build)();
  void (*act)(WidgetTester&) = nullptr;
};

class Gallery : public ::testing::TestWithParam<GalleryPage> {};

TEST_P(Gallery, RendersInLightAndDark) {
  for (const bool dark : {false, true}) {
    WidgetTester tester({.surfaceSize = {720, 900}});
    ControlsApp app;
    tester.pumpWidget(app.app(GetParam().build(), dark ? ThemeData::dark() : ThemeData::light()));
    tester.pump(100ms);
    if (GetParam().act) GetParam().act(tester);
    tester.pump(300ms);
    EXPECT_FALSE(tester.hasErrors());
    tester.writePng(outPath(std::string(GetParam().name) + (dark ? "_dark.png" : "_light.png")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Gallery,
    ::testing::Values(
        GalleryPage{"buttons", control_samples::buttons},
        GalleryPage{"selection", control_samples::selection},
        GalleryPage{"held", control_samples::held,
                    [](WidgetTester& t) {
                      // Focus on the button (the slider comes first in Tab
                      // order), then the slider's thumb held: its label shows.
                      t.sendKey(keys::tab);
                      t.sendKey(keys::tab);
                      t.startGesture(find::byKey(valueKey(control_samples::kSliderKey)).center());
                    }},
        GalleryPage{
            "menu", control_samples::menu,
            [](WidgetTester& t) { t.tap(find::byKey(valueKey(control_samples::kMenuKey))); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace toolkit::controls_test
