// Renders the input widgets in light and dark to PNG files under the build's input-out folder,
// for looking at. The checks here only make sure each picture was drawn.
#include <filesystem>

#include <gtest/gtest.h>

#include "input_fixture.h"
#include "toolkit/shell/icon_glyph.h"

namespace toolkit {
namespace {

using namespace input_test;

// The 24-size glyph used for every prefix and suffix icon below.
WidgetPtr icon(char32_t codepoint) {
  return make<IconGlyph>({.codepoint = codepoint, .size = 24});
}

// Builds seven fields, one per look: a resting label, a focused outlined field with a prefix icon,
// an always-floating label, error text, a borderless 1 to 4 line field, a filled disabled field
// and an obscured password. filled, multi and focus come from the caller, so the test can focus
// and select after building.
WidgetList gallery(const std::shared_ptr<TextEditingController>& filled,
                   const std::shared_ptr<TextEditingController>& multi, const FocusNodePtr& focus) {
  const InputBorderStyle outline8{.kind = InputBorderStyle::Kind::outline, .radius = 8};
  return {
      make<TextField>(
          {.decoration = InputDecoration{.labelText = "Label resting inside", .hintText = "hint"}}),
      make<TextField>(
          {.controller = filled,
           .focusNode = focus,
           .decoration =
               InputDecoration{.labelText = "Focused, outlined radius 28",
                               .prefixIcon = icon(glyphs::search),
                               .border = InputBorderStyle{.kind = InputBorderStyle::Kind::outline,
                                                          .radius = 28}}}),
      make<TextField>(
          {.decoration = InputDecoration{.labelText = "Code",
                                         .hintText = "digits only",
                                         .floatingLabelBehavior = FloatingLabelBehavior::always,
                                         .prefixIcon = icon(glyphs::settings),
                                         .border = outline8}}),
      make<TextField>({.decoration = InputDecoration{.hintText = "type the reason",
                                                     .errorText = "please type the reason",
                                                     .prefixIcon = icon(glyphs::person),
                                                     .border = outline8}}),
      make<TextField>(
          {.controller = multi,
           .decoration =
               InputDecoration{.hintText = "Write a message",
                               .suffixIcon = icon(glyphs::add),
                               .border = InputBorderStyle{.kind = InputBorderStyle::Kind::none}},
           .minLines = 1,
           .maxLines = 4}),
      make<TextField>(
          {.decoration = InputDecoration{.labelText = "Filled, disabled", .filled = true},
           .enabled = false}),
      make<TextField>({.controller = std::make_shared<TextEditingController>("secret"),
                       .decoration = InputDecoration{.labelText = "Password",
                                                     .helperText = "at least 6 characters"},
                       .obscureText = true}),
  };
}

// Parameterised on Brightness, so each instance renders both pictures in its own theme.
class Gallery : public ::testing::TestWithParam<Brightness> {};

TEST_P(Gallery, RendersEveryFieldKind) {
  const bool dark = GetParam() == Brightness::dark;
  // The 420 by 760 surface sets the size of the written pictures.
  WidgetTester tester({.surfaceSize = {420, 760}});
  InputApp fixture;
  auto filled = std::make_shared<TextEditingController>("Selected words here");
  auto multi = std::make_shared<TextEditingController>("First line\nsecond line\nthird");
  FocusNodePtr focus = makeFocusNode();
  tester.pumpWidget(
      fixture.app(gallery(filled, multi, focus), dark ? ThemeData::dark() : ThemeData::light()));
  // Focus and selection are set after the first pump. The filled field is then drawn focused, with
  // bytes 9 to 14 of "Selected words here" selected, which is "words".
  focus->requestFocus();
  filled->setSelection({9, 14});
  tester.pump();
  // The output folder comes from a build-time macro. create_directories does nothing if the folder
  // already exists.
  const std::string dir = ORVELLA_INPUT_OUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = dir + (dark ? "/text_fields_dark.png" : "/text_fields_light.png");
  tester.writePng(path);
  // Checks only that the file is over 1000 bytes, as a sign a picture was written, not what it
  // shows.
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  // The caret after the text, with an IME composition underlined before it.
  filled->setSelection(TextSelection::collapsed(filled->text().size()));
  // maybeInstance() is dereferenced without a check; a manager exists here because the app was
  // pumped and a node focused above.
  FocusManager::maybeInstance()->handleTextComposing(" ni hao");
  tester.pump();
  const std::string caret = dir + (dark ? "/caret_dark.png" : "/caret_light.png");
  tester.writePng(caret);
  EXPECT_GT(std::filesystem::file_size(caret), 1000u);
}

// The name generator gives each instance the suffix "light" or "dark" instead of an index.
INSTANTIATE_TEST_SUITE_P(Themes, Gallery, ::testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) {
                           return info.param == Brightness::dark ? "dark" : "light";
                         });

}  // namespace
}  // namespace toolkit
