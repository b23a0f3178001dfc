// Decoration and layout of text fields: where the label rests and floats, when the hint shows,
// multi-line growth, and IME composition.
#include <gtest/gtest.h>

#include "input_fixture.h"

namespace toolkit {
namespace {

using namespace input_test;

// Each test builds its fields through fixture.app and shares one controller and focus node, so it
// can move focus and read the text back.
class DecorationTest : public ::testing::Test {
 protected:
  // single() fails unless exactly one Text shows this string, so label and hint strings must
  // differ.
  double topOf(const std::string& text) {
    return find::text(text).single().findRenderObject()->globalRect().top;
  }
  // Measures the EditableText, the editing area alone, so line growth is not hidden by the
  // decoration's padding.
  double fieldHeight() {
    return find::byType<EditableText>().single().findRenderObject()->size().height;
  }

  WidgetTester tester;
  InputApp fixture;
  std::shared_ptr<TextEditingController> controller = std::make_shared<TextEditingController>();
  FocusNodePtr node = makeFocusNode();
};

TEST_F(DecorationTest, AutomaticLabelRestsInsideUntilFocusedOrFilled) {
  tester.pumpWidget(fixture.app({make<TextField>({
      .controller = controller,
      .focusNode = node,
      .decoration = InputDecoration{.labelText = "Name", .hintText = "your name"},
  })}));
  // Measured before focus, when the label rests where the text would go, within 1 pixel of the
  // editable's top.
  const double resting = topOf("Name");
  EXPECT_THAT(find::text("your name"), findsNothing());  // the label takes the hint's place
  const double editableTop =
      find::byType<EditableText>().single().findRenderObject()->globalRect().top;
  EXPECT_NEAR(resting, editableTop, 1);
  // Taken before focusing, so the field's height can be compared once the label floats.
  const double height = find::byType<TextField>().single().findRenderObject()->size().height;
  node->requestFocus();
  tester.pump();
  EXPECT_LT(topOf("Name"), resting);
  EXPECT_THAT(find::text("your name"), findsOneWidget());
  // Floating does not make the field jump.
  EXPECT_EQ(find::byType<TextField>().single().findRenderObject()->size().height, height);
  // Any typed text hides the hint again.
  typeText(tester, "Ann");
  EXPECT_THAT(find::text("your name"), findsNothing());
  node->unfocus();
  tester.pump();
  EXPECT_LT(topOf("Name"), resting);  // stays up over the text
}

TEST_F(DecorationTest, AlwaysFloatingLabelShowsWithTheHintOnAnOutlinedBorder) {
  tester.pumpWidget(fixture.app({make<TextField>({
      .controller = controller,
      .decoration =
          InputDecoration{
              .labelText = "Code",
              .hintText = "6 digits",
              .floatingLabelBehavior = FloatingLabelBehavior::always,
              .border = InputBorderStyle{.kind = InputBorderStyle::Kind::outline, .radius = 8},
          },
  })}));
  // With the label always floating, the hint shows without focus and sits below the label.
  EXPECT_THAT(find::text("6 digits"), findsOneWidget());
  EXPECT_LT(topOf("Code"), topOf("6 digits"));
}

TEST_F(DecorationTest, ThemeDecorationAppliesUnlessTheFieldOverridesIt) {
  ThemeData theme = ThemeData::light();
  theme.inputDecorationTheme.errorStyle = TextStyle{.fontSize = 16};
  // The theme's 16-point error style reaches the first field, while the second field's own
  // 10-point style wins, so the themed error line is taller.
  tester.pumpWidget(fixture.app(
      {make<TextField>({
           .decoration = InputDecoration{.errorText = "themed"},
       }),
       make<TextField>({
           .decoration =
               InputDecoration{.errorText = "local", .errorStyle = TextStyle{.fontSize = 10}},
       })},
      theme));
  const auto height = [](const char* t) {
    return find::text(t).single().findRenderObject()->size().height;
  };
  EXPECT_GT(height("themed"), height("local"));
}

TEST_F(DecorationTest, MultiLineFieldGrowsToMaxLinesThenScrolls) {
  tester.pumpWidget(fixture.app({make<TextField>({
      .controller = controller,
      .focusNode = node,
      .decoration =
          InputDecoration{.hintText = "Write a message",
                          .border = InputBorderStyle{.kind = InputBorderStyle::Kind::none}},
      .minLines = 1,
      .maxLines = 4,
  })}));
  const double one = fieldHeight();
  node->requestFocus();
  typeText(tester, "1");
  std::vector<double> heights;
  // Each pass adds a line: heights[0] is two lines, heights[2] four, and heights[4] holds six
  // lines but stays at the four-line height.
  for (int line = 2; line <= 6; ++line) {
    press(tester, keys::enter);
    typeText(tester, std::to_string(line));
    heights.push_back(fieldHeight());
  }
  EXPECT_NEAR(heights[0], 2 * one, 1);
  EXPECT_NEAR(heights[2], 4 * one, 1);
  EXPECT_DOUBLE_EQ(heights[4], heights[2]);  // capped at four lines
  EXPECT_EQ(controller->text(), "1\n2\n3\n4\n5\n6");
  // Up moves a line within the text.
  press(tester, keys::up);
  // The caret ends at offset 11, one column into line "6" (offset 10); Up keeps that column on
  // line "5" (offset 8), giving 9.
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(9));
}

TEST_F(DecorationTest, ImeCompositionIsReplacedByTheCommittedText) {
  tester.pumpWidget(fixture.app({make<TextField>({.controller = controller, .focusNode = node})}));
  node->requestFocus();
  typeText(tester, "a");
  FocusManager& m = *FocusManager::maybeInstance();
  // Each composing update replaces the previous composing text, so "ni" ends up after "a" and
  // covers offsets 1 to 3.
  m.handleTextComposing("n");
  m.handleTextComposing("ni");
  tester.pump();
  EXPECT_EQ(controller->text(), "ani");
  EXPECT_EQ(controller->value().composing, (TextRange{1, 3}));
  // The platform ends composition, then commits the result.
  m.handleTextComposing("");
  typeText(tester, "\xe4\xbd\xa0");
  EXPECT_EQ(controller->text(), "a\xe4\xbd\xa0");
  EXPECT_TRUE(controller->value().composing.empty());
  // The committed sequence is 3 bytes, so the caret lands at 1 + 3 = 4; offsets here count bytes.
  EXPECT_EQ(controller->selection(), TextSelection::collapsed(4));
  // An end of composition with none going on leaves a selection alone.
  press(tester, keys::a, kCtrl);
  // Ctrl+A has selected bytes 0 to 4; an empty composing update arrives with nothing being
  // composed and must leave that selection.
  m.handleTextComposing("");
  EXPECT_EQ(controller->text(), "a\xe4\xbd\xa0");
  EXPECT_EQ(controller->selection(), (TextSelection{0, 4}));
}

}  // namespace
}  // namespace toolkit
