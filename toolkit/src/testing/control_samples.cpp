/*
 * Builds fixed lists of sample controls for tests to pump and inspect: one of buttons, one of
 * selection and status controls, one holding a single popup menu, and one of keyed controls. Every
 * callback is a no-op lambda and every value is a literal, so interacting with a sample changes
 * nothing these lists hold. Each call builds all its widgets anew. Entries given a key through
 * valueKey use the key constants from the header, which tests can look them up by. The label
 * helper turns each caption into a Text.
 */
#include "toolkit/testing/control_samples.h"

#include <string>

#include "toolkit/controls/controls.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit::control_samples {

namespace {

// Moves the caption into the Text's data, so a temporary passed in is not copied a second time;
// every caption in this file goes through here.
WidgetPtr label(std::string s) {
  return make<Text>({.data = std::move(s)});
}

}  // namespace

// Returns button samples in order. First come three rows, each of one button kind (elevated, text,
// outlined), shown with a handler, without one, and with an icon and a custom style. Then come a
// 400-wide box holding a styled elevated button, a row of icon buttons and plain icons, a card
// holding a list tile, a divider and a tinted list tile.
WidgetList buttons() {
  // One shared no-op handler. Passing it is what gives a control a press or tap callback, while
  // the entries captioned Disabled leave onPressed unset, so each row shows the same kind both
  // with and without a handler.
  const auto tap = [] {};
  // Spacing 12 puts that gap between neighbours in each row, while the icon-button row gives no
  // spacing. The second IconButton and the two bare Icons have no handler. The outlined Block
  // button sets a side, a radius and a minimum height of 50 on top of the red foreground that the
  // Report text button also uses.
  return {
      make<Row>({.spacing = 12,
                 .children = {make<ElevatedButton>({.onPressed = tap, .child = label("Elevated")}),
                              make<ElevatedButton>({.child = label("Disabled")}),
                              make<ElevatedButton>({.onPressed = tap,
                                                    .icon = make<Icon>({.icon = Icons::send}),
                                                    .child = label("With icon")})}}),
      make<Row>({.spacing = 12,
                 .children = {make<TextButton>({.onPressed = tap, .child = label("Text")}),
                              make<TextButton>({.child = label("Disabled")}),
                              make<TextButton>({.onPressed = tap,
                                                .style = {.foregroundColor = colors::red},
                                                .icon = make<Icon>({.icon = Icons::flag}),
                                                .child = label("Report")})}}),
      make<Row>(
          {.spacing = 12,
           .children = {make<OutlinedButton>({.onPressed = tap, .child = label("Outlined")}),
                        make<OutlinedButton>({.child = label("Disabled")}),
                        make<OutlinedButton>({.onPressed = tap,
                                              .style = {.foregroundColor = colors::red,
                                                        .side = BorderSide{colors::red, 1},
                                                        .borderRadius = BorderRadius::circular(4),
                                                        .minHeight = 50.0},
                                              .icon = make<Icon>({.icon = Icons::block}),
                                              .child = label("Block")})}}),
      make<SizedBox>(
          {.width = 400,
           .child = make<ElevatedButton>({.onPressed = tap,
                                          .style = {.backgroundColor = Color(0xFF2884DF),
                                                    .foregroundColor = colors::white,
                                                    .borderRadius = BorderRadius::circular(28),
                                                    .minHeight = 45.0},
                                          .child = label("Full width, 45 high, radius 28")})}),
      make<Row>({.children = {make<IconButton>(
                                  {.icon = make<Icon>({.icon = Icons::delete_}), .onPressed = tap}),
                              make<IconButton>({.icon = make<Icon>({.icon = Icons::send})}),
                              make<IconButton>({.icon = make<Icon>({.icon = Icons::favorite}),
                                                .onPressed = tap,
                                                .color = colors::red}),
                              make<Icon>({.icon = Icons::transgender, .color = colors::blue}),
                              make<Icon>({.icon = Icons::campaign, .size = 40})}}),
      make<Card>({.child = make<ListTile>({.leading = make<Icon>({.icon = Icons::info}),
                                           .title = label("List tile in a card"),
                                           .subtitle = label("A subtitle that says more"),
                                           .trailing = make<Icon>({.icon = Icons::chevronRight}),
                                           .onTap = tap})}),
      make<Divider>(),
      make<ListTile>({.title = label("Tinted tile"), .tileColor = Color(0x1F2196F3), .onTap = tap}),
  };
}

// Returns samples of controls that hold a value: switches, checkboxes and radios in one row, two
// radio list tiles, sliders and a range slider each in a 400-wide box, a row of progress
// indicators, a row of avatars and badges, and two dropdown form fields 300 wide.
WidgetList selection() {
  // A generic lambda that takes any arguments, so one object fits every onChanged here even though
  // they are called with different argument types. It discards what it gets, so nothing here
  // stores a new value. Controls meant to appear without a handler simply leave onChanged out.
  const auto ignore = [](auto&&...) {};
  // Each radio's value is compared with its groupValue: 1 against 1 is equal, the next (2 against
  // 1) is not, and the last (2 against 2) is equal but has no handler. The Spam tile equals its
  // group the same way and Abuse does not. The first slider runs from 18 to 80 in 62 divisions, so
  // each step is (80 - 18) / 62 = 1 and the value 30 sits on step 12 under the label 30.
  // Indicators built from {} carry no value, while the others carry a fixed fraction. The first
  // dropdown has no value and gives a hint; the second picks th and carries an error text.
  return {
      make<Row>(
          {.spacing = 8,
           .children = {make<Switch>({.value = true, .onChanged = ignore}),
                        make<Switch>({.value = false, .onChanged = ignore}),
                        make<Switch>({.value = true}),
                        make<Checkbox>({.value = true, .onChanged = ignore}),
                        make<Checkbox>({.value = false, .onChanged = ignore}),
                        make<SizedBox>({.width = 24,
                                        .height = 24,
                                        .child = make<Checkbox>({.value = true,
                                                                 .onChanged = ignore,
                                                                 .activeColor = colors::green})}),
                        make<Checkbox>({.value = true}),
                        make<Radio<int>>({.value = 1, .groupValue = 1, .onChanged = ignore}),
                        make<Radio<int>>({.value = 2, .groupValue = 1, .onChanged = ignore}),
                        make<Radio<int>>({.value = 2, .groupValue = 2})}}),
      make<SizedBox>(
          {.width = 400,
           .child = make<Column>(
               {.children = {make<RadioListTile<std::string>>({.value = "Spam",
                                                               .groupValue = std::string("Spam"),
                                                               .onChanged = ignore,
                                                               .title = label("Spam")}),
                             make<RadioListTile<std::string>>(
                                 {.value = "Abuse",
                                  .groupValue = std::string("Spam"),
                                  .onChanged = ignore,
                                  .title = label("Abuse"),
                                  .subtitle = label("Insults or threats")})}})}),
      make<SizedBox>({.width = 400,
                      .child = make<Slider>({.value = 30,
                                             .min = 18,
                                             .max = 80,
                                             .divisions = 62,
                                             .label = "30",
                                             .onChanged = ignore})}),
      make<SizedBox>({.width = 400,
                      .child = make<Slider>({.value = 0.5, .divisions = 4, .onChanged = ignore})}),
      make<SizedBox>({.width = 400,
                      .child = make<RangeSlider>({.values = {20, 60},
                                                  .min = 0,
                                                  .max = 100,
                                                  .labels = {"20", "60"},
                                                  .onChanged = ignore})}),
      make<SizedBox>({.width = 400, .child = make<Slider>({.value = 0.3})}),
      make<Row>(
          {.spacing = 16,
           .children =
               {make<CircularProgressIndicator>({}),
                make<CircularProgressIndicator>(
                    {.value = 0.7, .color = colors::green, .backgroundColor = Color(0x3300AA00)}),
                make<CircularProgressIndicator>({.strokeWidth = 2, .size = 16}),
                make<SizedBox>(
                    {.width = 200, .child = make<LinearProgressIndicator>({.value = 0.4})}),
                make<SizedBox>({.width = 120, .child = make<LinearProgressIndicator>({})})}}),
      make<Row>(
          {.spacing = 16,
           .children = {make<CircleAvatar>({.child = label("AB")}),
                        make<CircleAvatar>(
                            {.radius = 30,
                             .backgroundColor = colors::green,
                             .child = make<Icon>({.icon = Icons::check, .color = colors::white})}),
                        make<CircleAvatar>({.radius = 30,
                                            .backgroundColor = colors::amber,
                                            .child = make<Icon>({.icon = Icons::helpOutline})}),
                        make<Badge>({.label = label("3"),
                                     .child = make<Icon>({.icon = Icons::notifications})}),
                        make<Badge>({.child = make<Icon>({.icon = Icons::chat})}),
                        make<Badge>(
                            {.label = label("new"),
                             .backgroundColor = colors::blue,
                             .child = make<CircleAvatar>({.radius = 24, .child = label("CD")})})}}),
      make<SizedBox>(
          {.width = 300,
           .child = make<DropdownButtonFormField<std::string>>(
               {.items = {{.value = "en", .child = label("English")},
                          {.value = "th", .child = label("Thai")}},
                .hint = label("Choose a language"),
                .onChanged = ignore,
                .decoration = {.labelText = std::string("Language"),
                               .border = InputBorderStyle{.kind = InputBorderStyle::Kind::outline,
                                                          .radius = 8}}})}),
      make<SizedBox>({.width = 300,
                      .child = make<DropdownButtonFormField<std::string>>(
                          {.items = {{.value = "en", .child = label("English")},
                                     {.value = "th", .child = label("Thai")}},
                           .value = std::string("th"),
                           .onChanged = ignore,
                           .decoration = {.errorText = std::string("Please pick one")}})}),
  };
}

// Returns a single row that places one keyed popup menu button at the end of its main axis, so a
// test can find the button by kMenuKey and open it.
WidgetList menu() {
  // The menu's initial value is block, which equals the value of the second of its three items;
  // the third item is built with enabled set to false.
  return {
      make<Row>(
          {.mainAxisAlignment = MainAxisAlignment::end,
           .children = {make<PopupMenuButton<std::string>>(
               {.key = valueKey(kMenuKey),
                .itemBuilder =
                    [](BuildContext&) {
                      // Each call of the builder makes a fresh list of items. The first two pair
                      // an icon with a caption in a row with a gap of 8, and the delete icon is
                      // drawn at size 20.
                      return std::vector<PopupMenuItem<std::string>>{
                          {.value = "delete",
                           .child = make<Row>(
                               {.spacing = 8,
                                .children = {make<Icon>({.icon = Icons::delete_, .size = 20}),
                                             label("Delete chat")}})},
                          {.value = "block",
                           .child = make<Row>(
                               {.spacing = 8,
                                .children = {make<Icon>({.icon = Icons::block}), label("Block")}})},
                          {.value = "off", .child = label("Disabled entry"), .enabled = false}};
                    },
                .initialValue = std::string("block")})}}),
  };
}

// Returns an empty box 40 high, then a slider with the same range, divisions, value and label as
// the first slider in selection() but carrying kSliderKey, then a keyed elevated button and an
// unkeyed outlined one.
WidgetList held() {
  // The same any-argument no-op as in selection(), so dragging the keyed slider stores nothing,
  // and the value this function builds stays 30.
  const auto ignore = [](auto&&...) {};
  // Only the slider and the first button get keys. The outlined button has none, so a test tells
  // the two buttons apart by key or by caption.
  return {
      make<SizedBox>({.height = 40}),
      make<SizedBox>({.width = 400,
                      .child = make<Slider>({.key = valueKey(kSliderKey),
                                             .value = 30,
                                             .min = 18,
                                             .max = 80,
                                             .divisions = 62,
                                             .label = "30",
                                             .onChanged = ignore})}),
      make<ElevatedButton>(
          {.key = valueKey(kFocusedButtonKey), .onPressed = [] {}, .child = label("Focused")}),
      make<OutlinedButton>({.onPressed = [] {}, .child = label("Not focused")}),
  };
}

}  // namespace toolkit::control_samples
