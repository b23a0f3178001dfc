// Sliders: press and drag report start / changes / end, snapping to divisions, keyboard steps,
// the disabled state, and the range slider's thumbs.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "toolkit/input/keys.h"

namespace toolkit::controls_test {
namespace {

struct Log {
  std::vector<double> starts, changes, ends;
};

// The window x of a fraction of the slider's track (the track is inset 24 at each end).
double trackX(const Finder& slider, double fraction) {
  const Rect r = slider.rect();
  return r.left + 24 + (r.width() - 48) * fraction;
}

WidgetPtr slider(Log& log, double value, bool enabled = true) {
  Slider::Props p{.key = valueKey("s"), .value = value, .min = 0, .max = 100, .divisions = 10};
  if (enabled) p.onChanged = [&log](double v) { log.changes.push_back(v); };
  p.onChangeStart = [&log](double v) { log.starts.push_back(v); };
  p.onChangeEnd = [&log](double v) { log.ends.push_back(v); };
  return make<SizedBox>({.width = 448, .child = make<Slider>(std::move(p))});
}

TEST(Slider, DragReportsSnappedValuesBetweenStartAndEnd) {
  WidgetTester tester;
  ControlsApp app;
  Log log;
  tester.pumpWidget(app.app({slider(log, 0)}));
  const Finder s = find::byKey(valueKey("s"));
  const double y = s.center().dy;

  TestGesture g = tester.startGesture({trackX(s, 0.22), y});
  tester.pump();
  EXPECT_EQ(log.starts, std::vector<double>{0});
  EXPECT_EQ(log.changes, std::vector<double>{20});
  g.moveTo({trackX(s, 0.24), y});  // snaps to the same step: no report
  g.moveTo({trackX(s, 0.61), y});
  g.moveTo({trackX(s, 1.5), y});  // beyond the end: the maximum
  tester.pump();
  EXPECT_TRUE(log.ends.empty());
  g.up();
  tester.pump();
  EXPECT_EQ(log.changes, (std::vector<double>{20, 60, 100}));
  EXPECT_EQ(log.starts.size(), 1u);
  EXPECT_EQ(log.ends, std::vector<double>{100});
}

TEST(Slider, TapWithoutMovingIsOneInteraction) {
  WidgetTester tester;
  ControlsApp app;
  Log log;
  tester.pumpWidget(app.app({slider(log, 50)}));
  const Finder s = find::byKey(valueKey("s"));
  tester.tapAt({trackX(s, 0.3), s.center().dy});
  tester.pump();
  EXPECT_EQ(log.starts, std::vector<double>{50});
  EXPECT_EQ(log.changes, std::vector<double>{30});
  EXPECT_EQ(log.ends, std::vector<double>{30});
}

TEST(Slider, DisabledReportsNothing) {
  WidgetTester tester;
  ControlsApp app;
  Log log;
  tester.pumpWidget(app.app({slider(log, 50, /*enabled=*/false)}));
  const Finder s = find::byKey(valueKey("s"));
  tester.dragFrom({trackX(s, 0.5), s.center().dy}, {100, 0});
  tester.pump();
  EXPECT_TRUE(log.starts.empty());
  EXPECT_TRUE(log.ends.empty());
}

TEST(Slider, ArrowKeysStepByOneDivision) {
  WidgetTester tester;
  ControlsApp app;
  Log log;
  tester.pumpWidget(app.app({slider(log, 50)}));
  tester.sendKey(keys::tab);
  tester.pump();
  EXPECT_TRUE(tester.sendKey(keys::right));
  EXPECT_TRUE(tester.sendKey(keys::left));
  EXPECT_EQ(log.changes, (std::vector<double>{60, 40}));
  EXPECT_EQ(log.ends, (std::vector<double>{60, 40}));
}

TEST(RangeSlider, PressMovesTheNearestThumbAndThumbsNeverCross) {
  WidgetTester tester;
  ControlsApp app;
  std::vector<RangeValues> changes, ends;
  tester.pumpWidget(app.app({make<SizedBox>(
      {.width = 448,
       .child = make<RangeSlider>({.key = valueKey("r"),
                                   .values = {20, 60},
                                   .min = 0,
                                   .max = 100,
                                   .onChanged = [&](RangeValues v) { changes.push_back(v); },
                                   .onChangeEnd = [&](RangeValues v) { ends.push_back(v); }})})}));
  const Finder r = find::byKey(valueKey("r"));
  const double y = r.center().dy;

  tester.tapAt({trackX(r, 0.7), y});
  tester.pump();
  ASSERT_FALSE(ends.empty());
  EXPECT_DOUBLE_EQ(ends.back().start, 20);
  EXPECT_NEAR(ends.back().end, 70, 0.01);

  // The widget was not rebuilt with new values, so the thumbs are still at 20 and 60: drag the
  // start thumb far past the end thumb.
  TestGesture g = tester.startGesture({trackX(r, 0.2), y});
  g.moveTo({trackX(r, 0.9), y});
  g.up();
  tester.pump();
  EXPECT_DOUBLE_EQ(ends.back().start, 60);
  EXPECT_DOUBLE_EQ(ends.back().end, 60);
  for (const RangeValues& v : changes)
    EXPECT_LE(v.start, v.end);
}

}  // namespace
}  // namespace toolkit::controls_test
