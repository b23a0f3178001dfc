// Switches, checkboxes and radios: a press reports the new value, the owner's rebuild shows
// it, disabled controls report nothing, and radio tiles select from anywhere on the row.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "toolkit/input/keys.h"

namespace toolkit::controls_test {
namespace {

// The two toggle kinds that share the parameterised tests below. Radios are tested separately
// because they report a value of their own rather than a bool.
enum class Toggle { switchControl, checkbox };

// Both kinds are built under the same key "t", so every finder below works for either one. Passing
// a null onChanged gives the control that DisabledIsInert expects to ignore both taps and keys.
WidgetPtr toggle(Toggle kind, bool value, std::function<void(bool)> onChanged) {
  if (kind == Toggle::switchControl) {
    return make<Switch>({.key = valueKey("t"), .value = value, .onChanged = onChanged});
  }
  return make<Checkbox>({.key = valueKey("t"), .value = value, .onChanged = onChanged});
}

class EveryToggle : public ::testing::TestWithParam<Toggle> {};

TEST_P(EveryToggle, PressFlipsTheOwnersValue) {
  WidgetTester tester;
  ControlsApp app;
  std::vector<bool> reported;
  // ValueHost holds the value and calls this builder again after set, so the control always shows
  // what its owner holds. Starting from false, the first tap reports true, and the rebuilt control
  // then reports false on the second tap.
  tester.pumpWidget(app.app({make<ValueHost<bool>>(false, [&](bool v, auto set) {
    return toggle(GetParam(), v, [&reported, set](bool next) {
      reported.push_back(next);
      set(next);
    });
  })}));
  tester.tap(find::byKey(valueKey("t")));
  tester.pumpAndSettle();
  tester.tap(find::byKey(valueKey("t")));
  tester.pumpAndSettle();
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));

  // From the keyboard as well.
  tester.sendKey(keys::tab);
  // Tab moves focus onto the control and space presses it. After the two taps the value is back to
  // false, so this press must report true.
  tester.sendKey(keys::space);
  tester.pumpAndSettle();
  EXPECT_EQ(reported.back(), true);
}

TEST_P(EveryToggle, DisabledIsInert) {
  WidgetTester tester;
  ControlsApp app;
  tester.pumpWidget(app.app({toggle(GetParam(), true, nullptr)}));
  tester.tap(find::byKey(valueKey("t")));
  tester.pump();
  tester.sendKey(keys::tab);
  // sendKey returns whether anything handled the key. A disabled control must not handle it, even
  // after tab has visited it.
  EXPECT_FALSE(tester.sendKey(keys::space));
}

INSTANTIATE_TEST_SUITE_P(Toggles, EveryToggle,
                         ::testing::Values(Toggle::switchControl, Toggle::checkbox));

TEST(RadioListTile, TappingATitleSelectsItsValue) {
  WidgetTester tester;
  ControlsApp app;
  // Three tiles share one group. The group starts as nullopt, so no tile is selected before the
  // first tap.
  const std::vector<std::string> reasons{"Spam", "Abuse", "Other"};
  std::vector<std::string> reported;
  tester.pumpWidget(app.app(
      {make<SizedBox>({.width = 300,
                       .child = make<ValueHost<std::optional<std::string>>>(
                           std::nullopt, [&](const std::optional<std::string>& group, auto set) {
                             WidgetList tiles;
                             for (const auto& r : reasons) {
                               tiles.push_back(make<RadioListTile<std::string>>(
                                   {.value = r,
                                    .groupValue = group,
                                    .onChanged =
                                        [&reported, set](const std::string& v) {
                                          reported.push_back(v);
                                          set(v);
                                        },
                                    .title = make<Text>({.data = r})}));
                             }
                             return make<Column>({.children = std::move(tiles)});
                           })})}));

  // The tap lands on the title text rather than on the radio, because the tile must take a press
  // anywhere on its row.
  tester.tap(find::text("Abuse"));
  tester.pumpAndSettle();
  tester.tap(find::text("Other"));
  tester.pumpAndSettle();
  EXPECT_EQ(reported, (std::vector<std::string>{"Abuse", "Other"}));
}

TEST(Radio, PressReportsItsValueUnlessDisabled) {
  WidgetTester tester;
  ControlsApp app;
  // Neither radio has the value 0, so a 0 after a press means nothing was reported.
  int reported = 0;
  tester.pumpWidget(app.app({make<Row>(
      {.children = {make<Radio<int>>({.key = valueKey("r1"),
                                      .value = 1,
                                      .groupValue = 2,
                                      .onChanged = [&](const int& v) { reported = v; }}),
                    make<Radio<int>>({.key = valueKey("r2"), .value = 2, .groupValue = 2})}})}));
  // r1 is not the selected radio (the group value is 2), so its press reports its own value, 1.
  tester.tap(find::byKey(valueKey("r1")));
  tester.pump();
  EXPECT_EQ(reported, 1);
  // The disabled one ignores the press.
  reported = 0;
  // r2 has no onChanged, which makes it disabled. A report from it would have changed reported
  // from 0 to 2.
  tester.tap(find::byKey(valueKey("r2")));
  tester.pump();
  EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace toolkit::controls_test
