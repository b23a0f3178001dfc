// The pointer's shape over what is under it: a hand over what can be pressed, a text beam over
// fields, the arrow elsewhere (plain text, a disabled control, a scroll view's bar).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/controls/controls.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/testing/column_app.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets.h"

namespace toolkit {
namespace {

TEST(Cursor, FollowsWhatIsUnderTheMouse) {
  // Backs the switch's value. onChanged writes it, but nothing here rebuilds the tree from it.
  bool on = false;
  WidgetTester t;
  // Stretch makes every child as wide as the app, so each keyed widget's centre lies over that
  // widget.
  ColumnApp app{.crossAxisAlignment = CrossAxisAlignment::stretch};
  t.pumpWidget(app.app({
      make<Text>({.key = valueKey("plain"), .data = "Plain text"}),
      make<ElevatedButton>(
          {.key = valueKey("button"), .onPressed = [] {}, .child = make<Text>({.data = "Send"})}),
      make<TextButton>({.key = valueKey("disabled"), .child = make<Text>({.data = "Disabled"})}),
      make<TextField>({.key = valueKey("field")}),
      make<TextField>({.key = valueKey("disabled field"), .enabled = false}),
      make<ListTile>(
          {.key = valueKey("tile"), .title = make<Text>({.data = "A tile"}), .onTap = [] {}}),
      make<Switch>({.key = valueKey("switch"), .value = on, .onChanged = [&](bool v) { on = v; }}),
      make<SizedBox>({.key = valueKey("list"),
                      .height = 100,
                      .child = make<ListView>({
                          .itemCount = 100,
                          .itemBuilder =
                              [](BuildContext&, int i) {
                                return make<SizedBox>(
                                    {.height = 50,
                                     .child = make<Text>({.data = "row " + std::to_string(i)})});
                              },
                      })}),
  }));
  // Pairs a widget's key with the cursor expected while the mouse hovers at its centre.
  struct Case {
    const char* over;
    MouseCursor cursor;
  };
  // Controls without a handler (the TextButton with no onPressed) or with enabled=false expect the
  // arrow, like plain text. The list's rows are plain Text, so they expect the arrow too.
  const Case cases[] = {
      {"plain", MouseCursor::basic},          {"button", MouseCursor::click},
      {"disabled", MouseCursor::basic},       {"field", MouseCursor::text},
      {"disabled field", MouseCursor::basic}, {"tile", MouseCursor::click},
      {"switch", MouseCursor::click},         {"list", MouseCursor::basic},
  };
  for (const Case& c : cases) {
    // Adds the key to any failure message from this pass of the loop.
    SCOPED_TRACE(c.over);
    // Each hover is followed by a pump, so the engine's cursor has been updated before it is read.
    const Offset at = find::byKey(valueKey(std::string(c.over))).center();
    t.sendPointer(PointerEvent{
        .kind = PointerEventKind::hover, .deviceKind = PointerDeviceKind::mouse, .position = at});
    t.pump();
    EXPECT_EQ(t.engine().cursor(), c.cursor);
  }
  // The scroll view's bar shows under the mouse and keeps the arrow.
  const Rect list = find::byKey(valueKey(std::string("list"))).rect();
  // 4 px in from the list's right edge and 10 px below its top puts the mouse on the bar.
  t.sendPointer(PointerEvent{.kind = PointerEventKind::hover,
                             .deviceKind = PointerDeviceKind::mouse,
                             .position = {list.right - 4, list.top + 10}});
  t.pump();
  EXPECT_EQ(t.engine().cursor(), MouseCursor::basic);
}

}  // namespace
}  // namespace toolkit
