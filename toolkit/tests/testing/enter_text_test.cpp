// enterText replaces what a field holds; insertText types at the caret the tap placed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/input/text_field.h"
#include "toolkit/shell/shell.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets/basic.h"

namespace toolkit {
namespace {

struct EnterCase {
  const char* name;
  std::string before;
  std::string typed;
  bool replace;  // enterText, else insertText
  std::string after;
  friend void PrintTo(const EnterCase& c, std::ostream* out) { *out << c.name; }
};

class EnterTextTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterTextTest, LeavesTheFieldWithTheExpectedText) {
  const EnterCase& c = GetParam();
  WidgetTester tester;
  auto controller = std::make_shared<TextEditingController>(c.before);
  std::vector<std::string> changes;
  tester.pumpWidget(
      make<App>({.home = make<Scaffold>(
                     {.body = make<Align>({
                          .alignment = Alignment::topLeft(),
                          .child = make<SizedBox>({
                              .width = 300,
                              .child = make<TextField>({
                                  .key = valueKey("field"),
                                  .controller = controller,
                                  .onChanged = [&](const std::string& t) { changes.push_back(t); },
                              }),
                          }),
                      })})}));
  tester.pumpAndSettle();
  const Finder field = find::byKey(valueKey("field"));
  c.replace ? tester.enterText(field, c.typed) : tester.insertText(field, c.typed);
  tester.pump();
  EXPECT_EQ(controller->text(), c.after);
  // The field reports the result as one user edit, not a clear followed by typing.
  if (c.after != c.before) {
    EXPECT_THAT(changes, ::testing::ElementsAre(c.after));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnterTextTest,
    ::testing::Values(EnterCase{"ReplacesOldText", "old words", "new", true, "new"},
                      EnterCase{"FillsAnEmptyField", "", "hello", true, "hello"},
                      EnterCase{"EmptyTextClears", "old words", "", true, ""},
                      EnterCase{"ReplacesThaiText", "สวัสดี", "ลาก่อน", true, "ลาก่อน"},
                      // The tap at the middle of a short text in a wide field lands after it.
                      EnterCase{"InsertKeepsOldText", "old", " more", false, "old more"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace toolkit
