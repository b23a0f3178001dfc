// Buttons and ink wells: taps, the disabled state, keyboard activation, style values and the
// press highlight.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "toolkit/input/keys.h"
#include "toolkit/widgets/gestures/detector.h"

namespace toolkit::controls_test {
namespace {

enum class Kind { elevated, text, outlined, icon };

WidgetPtr button(Kind kind, std::function<void()> onPressed, KeyPtr key = valueKey("b")) {
  WidgetPtr label = make<Text>({.data = "Go"});
  switch (kind) {
    case Kind::elevated:
      return make<ElevatedButton>({.key = key, .onPressed = onPressed, .child = label});
    case Kind::text:
      return make<TextButton>({.key = key, .onPressed = onPressed, .child = label});
    case Kind::outlined:
      return make<OutlinedButton>({.key = key, .onPressed = onPressed, .child = label});
    case Kind::icon:
      return make<IconButton>(
          {.key = key, .icon = make<Icon>({.icon = Icons::send}), .onPressed = onPressed});
  }
  return nullptr;
}

class EveryButton : public ::testing::TestWithParam<Kind> {};

TEST_P(EveryButton, TapAndEnterPressIt) {
  WidgetTester tester;
  ControlsApp app;
  int presses = 0;
  tester.pumpWidget(app.app({button(GetParam(), [&] { ++presses; })}));

  tester.tap(find::byKey(valueKey("b")));
  tester.pump();
  EXPECT_EQ(presses, 1);

  // Tab brings focus to the only focusable control; Enter and Space press it.
  tester.sendKey(keys::tab);
  tester.pump();
  EXPECT_TRUE(tester.sendKey(keys::enter));
  tester.pump();
  EXPECT_EQ(presses, 2);
  tester.sendKey(keys::space);
  tester.pump();
  EXPECT_EQ(presses, 3);
}

TEST_P(EveryButton, DisabledIgnoresTapsAndKeys) {
  WidgetTester tester;
  ControlsApp app;
  int behind = 0;
  // A tap on a disabled button reaches no handler of the button; the detector around it sees
  // an ordinary tap, proving the press really happened.
  tester.pumpWidget(app.app(
      {make<GestureDetector>({.onTap = [&] { ++behind; }, .child = button(GetParam(), nullptr)})}));

  tester.tap(find::byKey(valueKey("b")));
  tester.pump();
  EXPECT_EQ(behind, 1);

  // Nothing to focus: Tab goes nowhere and Enter is not taken.
  EXPECT_EQ(FocusManager::maybeInstance() ? FocusManager::maybeInstance()->primaryFocus() : nullptr,
            nullptr);
  tester.sendKey(keys::tab);
  tester.pump();
  EXPECT_FALSE(tester.sendKey(keys::enter));
}

INSTANTIATE_TEST_SUITE_P(Buttons, EveryButton,
                         ::testing::Values(Kind::elevated, Kind::text, Kind::outlined, Kind::icon));

TEST(ButtonStyle, HeightWidthAndIconAreHonoured) {
  WidgetTester tester;
  ControlsApp app;
  tester.pumpWidget(app.app({
      make<SizedBox>({.width = 300,
                      .child = make<ElevatedButton>(
                          {.key = valueKey("wide"),
                           .onPressed = [] {},
                           .style = {.borderRadius = BorderRadius::circular(28), .minHeight = 45.0},
                           .child = make<Text>({.data = "Continue"})})}),
      make<OutlinedButton>({.key = valueKey("icon"),
                            .onPressed = [] {},
                            .icon = make<Icon>({.icon = Icons::flag}),
                            .child = make<Text>({.data = "Report"})}),
  }));
  const Rect wide = find::byKey(valueKey("wide")).rect();
  EXPECT_DOUBLE_EQ(wide.width(), 300);
  EXPECT_DOUBLE_EQ(wide.height(), 45);
  // The label stays centred in a button wider than its content.
  EXPECT_NEAR(find::text("Continue").center().dx, wide.center().dx, 1);

  // The icon comes before the label, in the label's colour and the button's icon size.
  const Rect icon = findIcon(Icons::flag).rect();
  EXPECT_LT(icon.right, find::text("Report").rect().left);
  EXPECT_DOUBLE_EQ(icon.width(), 18);
}

TEST(InkWell, PressHighlightFadesInAndOut) {
  WidgetTester tester;
  ControlsApp app;
  tester.pumpWidget(
      app.app({make<SizedBox>({.width = 200,
                               .height = 60,
                               .child = make<InkWell>({.key = valueKey("well"),
                                                       .onTap = [] {},
                                                       .highlightColor = Color(0xFF000000),
                                                       .child = SizedBox::expand()})})}));
  const Offset sample = find::byKey(valueKey("well")).rect().topLeft() + Offset{10, 10};
  const Offset centre = find::byKey(valueKey("well")).center();
  const uint32_t idle = pixelAt(tester, sample);

  TestGesture press = tester.startGesture(centre);
  tester.pump();  // the highlight's first frame
  tester.pump(250ms);
  const uint32_t held = pixelAt(tester, sample);
  EXPECT_NE(held, idle);

  press.up();
  tester.pump();
  tester.pump(300ms);
  // Back to the untouched look once the pointer has also left (hover has a layer of its own).
  tester.sendPointer({.kind = PointerEventKind::leave, .position = centre});
  tester.pump(300ms);
  EXPECT_EQ(pixelAt(tester, sample), idle);
}

}  // namespace
}  // namespace toolkit::controls_test

namespace toolkit::controls_test {
namespace {

TEST(InkWell, DisabledWhilePressedNeitherTapsNorKeepsItsHighlight) {
  WidgetTester tester;
  ControlsApp app;
  int taps = 0;
  std::function<void(bool)> setEnabled;
  tester.pumpWidget(app.app({make<ValueHost<bool>>(true, [&](bool enabled, auto set) {
    setEnabled = set;
    return make<SizedBox>({.width = 200,
                           .height = 60,
                           .child = make<InkWell>(
                               {.key = valueKey("well"),
                                .onTap = enabled ? std::function<void()>([&] { ++taps; }) : nullptr,
                                .highlightColor = Color(0xFF000000),
                                .child = SizedBox::expand()})});
  })}));
  const Offset sample = find::byKey(valueKey("well")).rect().topLeft() + Offset{10, 10};
  const uint32_t idle = pixelAt(tester, sample);

  TestGesture press = tester.startGesture(find::byKey(valueKey("well")).center());
  tester.pump();
  tester.pump(250ms);
  setEnabled(false);
  tester.pump();
  press.up();
  tester.pump(300ms);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(pixelAt(tester, sample), idle);
}

}  // namespace
}  // namespace toolkit::controls_test
