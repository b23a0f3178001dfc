// The drop-down form field: choosing from its menu, validation inside a form with the error
// under the field, saving, reset, and a value bound to the owner's state.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "toolkit/input/form.h"

namespace toolkit::controls_test {
namespace {

// Each call returns fresh items with the values "male" and "female", shown as "Male" and "Female".
// The tests find the field's current choice by that label text.
std::vector<DropdownMenuItem<std::string>> genders() {
  return {{.value = "male", .child = make<Text>({.data = "Male"})},
          {.value = "female", .child = make<Text>({.data = "Female"})}};
}

// The form is reached through the GlobalKey, which is how validate, save and reset are called. The
// changes and saved vectors record every value their callbacks receive, in order, so comparing the
// whole vector checks both the value and that the callback fired exactly once.
TEST(DropdownFormField, ValidatesChoosesAndSaves) {
  WidgetTester tester;
  ControlsApp app;
  GlobalKey<FormState> form;
  std::vector<std::optional<std::string>> changes, saved;
  tester.pumpWidget(app.app({make<Form>(
      {.key = form,
       .child = make<SizedBox>({.width = 300,
                                .child = make<DropdownButtonFormField<std::string>>(
                                    {.key = valueKey("gender"),
                                     .items = genders(),
                                     .hint = make<Text>({.data = "Gender"}),
                                     .onChanged = [&](const auto& v) { changes.push_back(v); },
                                     .validator = [](const std::optional<std::string>& v)
                                         -> std::optional<std::string> {
                                       // An empty choice arrives as nullopt and yields the error
                                       // text. Any chosen value yields nullopt, which means valid.
                                       if (!v) return "Please choose";
                                       return std::nullopt;
                                     },
                                     .onSaved = [&](const auto& v) { saved.push_back(v); }})})})}));
  EXPECT_THAT(find::text("Gender"), findsOneWidget());

  // Validation fails before any choice because the field holds no value. The error text is only
  // findable after the following pump rebuilds the field.
  EXPECT_FALSE(form.currentState()->validate());
  tester.pump();
  ASSERT_THAT(find::text("Please choose"), findsOneWidget());
  // The error sits under the field: its top is below the bottom of the hint text.
  EXPECT_GT(find::text("Please choose").rect().top, find::text("Gender").rect().bottom);

  // The first tap opens the menu and the pump builds it. The two pumps after choosing let the
  // choice reach the field and the menu leave the tree, so exactly one "Female" remains.
  tester.tap(find::byKey(valueKey("gender")));
  tester.pump();
  tester.tap(find::text("Female"));
  tester.pump();
  tester.pump();
  EXPECT_EQ(changes, (std::vector<std::optional<std::string>>{"female"}));
  EXPECT_THAT(find::text("Female"), findsOneWidget());  // shown in the field; the menu is gone
  EXPECT_THAT(find::text("Gender"), findsNothing());

  // With "female" chosen the validator passes. The pump then removes the earlier error text.
  EXPECT_TRUE(form.currentState()->validate());
  tester.pump();
  EXPECT_THAT(find::text("Please choose"), findsNothing());
  form.currentState()->save();
  EXPECT_EQ(saved, (std::vector<std::optional<std::string>>{"female"}));

  // Reset clears the choice, so the hint shows again.
  form.currentState()->reset();
  tester.pump();
  EXPECT_THAT(find::text("Gender"), findsOneWidget());
}

// ValueHost starts at "male" and hands its setter out through setFromOutside during build. Calling
// the setter rebuilds the field with a new value, which checks that the field follows later values
// and not only the first one.
TEST(DropdownFormField, FollowsAValueBoundToItsOwner) {
  WidgetTester tester;
  ControlsApp app;
  std::function<void(std::string)> setFromOutside;
  tester.pumpWidget(app.app({make<ValueHost<std::string>>("male", [&](const std::string& v,
                                                                      auto set) {
    setFromOutside = set;
    return make<SizedBox>({.width = 300,
                           .child = make<DropdownButtonFormField<std::string>>(
                               {.items = genders(), .value = v, .onChanged = [](const auto&) {}})});
  })}));
  EXPECT_THAT(find::text("Male"), findsOneWidget());
  // The setter only schedules a rebuild through setState, so the next pump is needed before the
  // new label can be found.
  setFromOutside("female");
  tester.pump();
  EXPECT_THAT(find::text("Female"), findsOneWidget());
  EXPECT_THAT(find::text("Male"), findsNothing());
}

// This field has no onChanged, and a tap on it must not open a menu.
TEST(DropdownFormField, WithoutOnChangedItDoesNotOpen) {
  WidgetTester tester;
  ControlsApp app;
  tester.pumpWidget(app.app({make<SizedBox>(
      {.width = 300,
       .child = make<DropdownButtonFormField<std::string>>(
           {.key = valueKey("d"), .items = genders(), .hint = make<Text>({.data = "Gender"})})})}));
  tester.tap(find::byKey(valueKey("d")));
  tester.pump();
  // One route is just the home screen; an opened menu would have pushed a second.
  EXPECT_EQ(app.navigator.currentState()->routes().size(), 1u);
}

}  // namespace
}  // namespace toolkit::controls_test
