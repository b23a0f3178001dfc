// Animation controllers and curves on the fake clock, driven by frames.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/shell/animation.h"

namespace toolkit {
namespace {

using namespace std::chrono_literals;

// The curves are sampled at 21 points, 0 and then steps of 1/20. Each value may fall at most 1e-9
// below the one before, so rounding noise passes but any real dip fails.
TEST(CurvesTest, StandardCurvesRunFromZeroToOneMonotonically) {
  for (const Curve* c : {&curves::linear, &curves::easeIn, &curves::easeOut, &curves::easeInOut}) {
    EXPECT_DOUBLE_EQ((*c)(0), 0);
    EXPECT_DOUBLE_EQ((*c)(1), 1);
    double last = 0;
    for (int i = 1; i <= 20; ++i) {
      const double v = (*c)(i / 20.0);
      EXPECT_GE(v, last - 1e-9);
      last = v;
    }
  }
  // Ease-out is ahead of linear early on, ease-in behind it.
  EXPECT_GT(curves::easeOut(0.25), 0.25);
  EXPECT_LT(curves::easeIn(0.25), 0.25);
  // Ease-in-out crosses the midpoint at the midpoint, within 1e-6.
  EXPECT_NEAR(curves::easeInOut(0.5), 0.5, 1e-6);
}

class AnimationTest : public ::testing::Test {
 protected:
  // Each test starts with a plain label already pumped as the tree.
  void SetUp() override { tester.pumpWidget(shell_test::label("host")); }
  WidgetTester tester;
};

TEST_F(AnimationTest, ForwardReachesTheUpperBoundAtItsDuration) {
  AnimationController c({.duration = 300ms});
  std::vector<AnimationStatus> statuses;
  c.addStatusListener([&](AnimationStatus s) { statuses.push_back(s); });
  int changes = 0;
  c.addListener([&] { ++changes; });
  c.forward();
  // The first pump only marks the start time. So 150ms later the 300ms run is at exactly half, and
  // another 150ms lands on the upper bound 1.
  tester.pump();  // first frame: time starts
  tester.pump(150ms);
  EXPECT_NEAR(c.value(), 0.5, 1e-9);
  tester.pump(150ms);
  EXPECT_DOUBLE_EQ(c.value(), 1);
  EXPECT_FALSE(c.isAnimating());
  EXPECT_EQ(statuses,
            (std::vector<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed}));
  EXPECT_GE(changes, 2);
  // Once completed, the controller may cost at most one more frame before everything settles.
  EXPECT_LE(tester.pumpAndSettle(), 1);  // at most the frame already asked for
}

TEST_F(AnimationTest, ReverseFromHalfwayTakesHalfTheTime) {
  // Starting at 0.5 with a 200ms duration, going back to 0 covers half the range. So 100ms after
  // the start frame the value is 0 and the status is dismissed.
  AnimationController c({.duration = 200ms, .value = 0.5});
  c.reverse();
  tester.pump();
  tester.pump(100ms);
  EXPECT_DOUBLE_EQ(c.value(), 0);
  EXPECT_EQ(c.status(), AnimationStatus::dismissed);
}

TEST_F(AnimationTest, AnimateToFollowsTheCurve) {
  AnimationController c({.duration = 1s, .upperBound = 100});
  // animateTo runs for its own 400ms, not the controller's 1s. After 100ms the time fraction is
  // 0.25, so the value is 100 × easeOut(0.25).
  c.animateTo(100, 400ms, curves::easeOut);
  tester.pump();
  tester.pump(100ms);
  EXPECT_NEAR(c.value(), 100 * curves::easeOut(0.25), 1e-6);
  tester.pump(300ms);
  EXPECT_DOUBLE_EQ(c.value(), 100);
}

TEST_F(AnimationTest, RepeatKeepsRunningUntilStopped) {
  AnimationController c({.duration = 100ms});
  // repeat(true) turns back at each end. 150ms into a 100ms run is 100ms up and 50ms down, so the
  // value is 0.5 with status reverse.
  c.repeat(true);
  tester.pump();
  tester.pump(150ms);  // half way back
  EXPECT_NEAR(c.value(), 0.5, 1e-9);
  EXPECT_EQ(c.status(), AnimationStatus::reverse);
  EXPECT_TRUE(c.isAnimating());
  c.stop();
  EXPECT_LE(tester.pumpAndSettle(), 1);
}

TEST_F(AnimationTest, DestroyingARunningControllerStopsItsFrames) {
  {
    // The controller lives only in this block, so it is destroyed while still animating with a
    // frame already requested.
    AnimationController c({.duration = 1s});
    c.forward();
    tester.pump();
  }
  tester.pump(100ms);  // the cancelled tick must not reach the destroyed controller
  EXPECT_LE(tester.pumpAndSettle(), 1);
}

}  // namespace
}  // namespace toolkit
