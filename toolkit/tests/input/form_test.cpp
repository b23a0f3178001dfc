// Forms: validation shows each field's error under it, save hands values over, reset restores,
// and a field follows text set on its controller by code.
#include <gtest/gtest.h>

#include "input_fixture.h"

namespace toolkit {
namespace {

using namespace input_test;

// pumpForm builds a two-field Form that is reachable through the GlobalKey form. state() then
// drives validate, save and reset on it. Each field's onSaved appends a "name=value" string to
// saved.
class FormTest : public ::testing::Test {
 protected:
  // The reason field is backed by the shared controller reason, so tests can read and set its
  // text. The code field keeps its own text, starts at "42", and accepts only digits through its
  // formatter.
  void pumpForm(AutovalidateMode mode = AutovalidateMode::disabled) {
    tester.pumpWidget(fixture.app({make<Form>({
        .key = form,
        .autovalidateMode = mode,
        .child = make<Column>({
            .crossAxisAlignment = CrossAxisAlignment::stretch,
            .children =
                {
                    make<TextFormField>({
                        .key = valueKey("reason"),
                        .controller = reason,
                        .decoration = {.hintText = "type the reason",
                                       .border = InputBorderStyle{.kind = InputBorderStyle::Kind::outline,
                                                                  .radius = 8}},
                        .validator = [](const std::string& v) -> std::optional<std::string> {
                          // Empty text fails, and so does text made only of spaces.
                          if (trimmed(v).empty()) return "please type the reason";
                          return std::nullopt;
                        },
                        .onSaved = [this](const std::string& v) { saved.push_back("reason=" + v); },
                    }),
                    make<TextFormField>({
                        .key = valueKey("code"),
                        .initialValue = "42",
                        .decoration = {.labelText = "code"},
                        .inputFormatters = {allowCharacters("[0-9]")},
                        .validator = [](const std::string& v) -> std::optional<std::string> {
                          // Counts bytes of the std::string. With the digits-only formatter each
                          // accepted character is one byte, so "42" passes and "427" or "421"
                          // fail.
                          if (v.size() != 2) return "two digits";
                          return std::nullopt;
                        },
                        .onSaved = [this](const std::string& v) { saved.push_back("code=" + v); },
                    }),
                },
        }),
    })}));
  }
  // Drops leading spaces only: "  ab " gives "ab ", and an empty or all-space string gives "".
  static std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a);
  }
  // Dereferences currentState() without a check, so it is valid only after pumpForm has mounted
  // the Form.
  FormState& state() { return *form.currentState(); }

  WidgetTester tester;
  InputApp fixture;
  GlobalKey<FormState> form;
  std::shared_ptr<TextEditingController> reason = std::make_shared<TextEditingController>();
  std::vector<std::string> saved;
};

TEST_F(FormTest, ValidateShowsTheErrorUnderItsFieldUntilFixed) {
  pumpForm();
  EXPECT_THAT(find::text("please type the reason"), findsNothing());
  EXPECT_FALSE(state().validate());
  tester.pump();
  const Finder error = find::text("please type the reason");
  ASSERT_THAT(error, findsOneWidget());
  // Under its own field, above the next one.
  const Rect field = find::byKey(valueKey("reason")).single().findRenderObject()->globalRect();
  const Rect text = error.single().findRenderObject()->globalRect();
  const Rect next = find::byKey(valueKey("code")).single().findRenderObject()->globalRect();
  EXPECT_GE(text.top, field.top + 40);
  EXPECT_LE(text.bottom, field.bottom + 0.5);
  EXPECT_LE(text.bottom, next.top);
  EXPECT_THAT(find::text("two digits"), findsNothing());  // the other field is valid

  // Once text is entered the form validates. After a pump, the Finder built earlier for the error
  // finds nothing.
  tester.enterText(find::byKey(valueKey("reason")), "spam");
  EXPECT_TRUE(state().validate());
  tester.pump();
  EXPECT_THAT(error, findsNothing());
}

// Inserting "x7" into "42" keeps only "7", giving "427". That fails the two-digit rule, yet save()
// still calls both onSaved callbacks. reset() restores the controller to empty and the code field
// to its initial "42", and no error stays shown.
TEST_F(FormTest, SaveHandsEveryValueOverAndResetRestoresThem) {
  pumpForm();
  tester.enterText(find::byKey(valueKey("reason")), "rude");
  tester.insertText(find::byKey(valueKey("code")), "x7");  // the filter drops x: "427"
  EXPECT_FALSE(state().validate());
  state().save();
  EXPECT_EQ(saved, (std::vector<std::string>{"reason=rude", "code=427"}));
  state().reset();
  tester.pump();
  EXPECT_EQ(reason->text(), "");
  EXPECT_THAT(find::text("two digits"), findsNothing());
  saved.clear();
  state().save();
  EXPECT_EQ(saved, (std::vector<std::string>{"reason=", "code=42"}));
}

// validate() reads the controller's current text with no pump in between, whether the text was set
// by setText or cleared.
TEST_F(FormTest, ValidationSeesTextSetOnTheControllerByCode) {
  pumpForm();
  reason->setText("set by code");
  EXPECT_TRUE(state().validate());
  reason->clear();
  EXPECT_FALSE(state().validate());
}

// With onUserInteraction, nothing shows at first. Editing code to "421" shows its error after a
// pump, while the untouched reason field stays silent. Backspace back to "42" removes the error
// within press's pump.
TEST_F(FormTest, AutovalidatingFormChecksAfterEachChange) {
  pumpForm(AutovalidateMode::onUserInteraction);
  EXPECT_THAT(find::text("two digits"), findsNothing());
  tester.insertText(find::byKey(valueKey("code")), "1");  // "421"
  tester.pump();
  EXPECT_EQ(find::text("two digits").count(), 1);
  EXPECT_THAT(find::text("please type the reason"), findsNothing());  // not touched yet
  // The error appearing under the field leaves it focused and editing.
  press(tester, keys::backspace);
  EXPECT_THAT(find::text("two digits"), findsNothing());
}

}  // namespace
}  // namespace toolkit
