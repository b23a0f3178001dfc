// Keyboard scrolling: arrows, Page Up / Page Down, Home / End on the focused or hovered scroll
// view, and the keys that focused fields and sliders keep.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scroll_fixture.h"
#include "toolkit/controls/slider.h"
#include "toolkit/input/focus.h"
#include "toolkit/input/keys.h"
#include "toolkit/input/text_field.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/scaffold.h"

namespace toolkit {
namespace {

using namespace scroll_test;
using namespace std::chrono_literals;

// Puts the body into a Scaffold that is an App's home, the setting every test here builds its
// scroll views in.
WidgetPtr inApp(WidgetPtr body) {
  return make<App>({.home = make<Scaffold>({.body = std::move(body)})});
}

// Keys glide for 100 ms.
bool press(WidgetTester& t, int key) {
  // sendKey reports whether some handler took the key; the first pump handles it, and the 200 ms
  // pump outlasts the 100 ms glide so that offsets are read at their target.
  const bool taken = t.sendKey(key);
  t.pump();
  t.pump(200ms);
  return taken;
}

// Each case starts a list at from, focuses an item inside it and expects one key to land on to; a
// line is 50 px, a page 0.8 × 600 = 480, the end 100 × 50 − 600 = 4400, and page up from 300 stops
// at 0.
TEST(ScrollKeys, EachKeyOnAFocusedListMovesItAsSaid) {
  // 100 items of 50 px in a 600 px view: 4400 px to scroll; a page is 80 % of the view.
  struct Case {
    const char* name;
    bool reverse;
    int key;
    double from, to;
  };
  const Case cases[] = {
      {"down a line", false, keys::down, 0, 50},
      {"up a line", false, keys::up, 100, 50},
      {"page down", false, keys::pageDown, 0, 480},
      {"page up", false, keys::pageUp, 1000, 520},
      {"page up near the top", false, keys::pageUp, 300, 0},
      {"end", false, keys::end, 0, 4400},
      {"home", false, keys::home, 1000, 0},
      // A reversed list (a chat) starts at the bottom: up goes back in time.
      {"reversed: up a line", true, keys::up, 0, 50},
      {"reversed: down a line", true, keys::down, 100, 50},
      {"reversed: page up", true, keys::pageUp, 0, 480},
      {"reversed: home is the top", true, keys::home, 0, 4400},
      {"reversed: end is the bottom", true, keys::end, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<ScrollController>(c.from);
    auto node = makeFocusNode();
    // The item just below the one at the view's top is focused so that it is built and in view;
    // from 1000 gives item 21.
    const int focused = int(c.from / 50) + 1;
    WidgetTester t;
    t.pumpWidget(inApp(make<ListView>({
        .reverse = c.reverse,
        .controller = controller,
        .itemCount = 100,
        .itemBuilder =
            [&](BuildContext&, int i) {
              // Only the focused index is wrapped in Focus; the lambda captures node and focused
              // by reference, which both outlive this case's tester.
              return i == focused ? make<Focus>({.focusNode = node, .child = item(i)}) : item(i);
            },
    })));
    // Focus takes effect on the next pump; the assertion stops the case if the node did not get
    // primary focus.
    node->requestFocus();
    t.pump();
    ASSERT_TRUE(node->hasPrimaryFocus());
    EXPECT_TRUE(press(t, c.key));
    EXPECT_EQ(controller->offset(), c.to);
  }
}

// Item 0 holds focus, and five pages (2400 px) carry it far above the view, yet the keys must
// still reach the list.
TEST(ScrollKeys, KeysKeepScrollingAfterTheFocusedItemLeftTheList) {
  auto controller = std::make_shared<ScrollController>();
  auto node = makeFocusNode();
  WidgetTester t;
  t.pumpWidget(inApp(make<ListView>({
      .controller = controller,
      .itemCount = 100,
      .itemBuilder =
          [&](BuildContext&, int i) {
            return i == 0 ? make<Focus>({.focusNode = node, .child = item(i)}) : item(i);
          },
  })));
  node->requestFocus();
  t.pump();
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(press(t, keys::pageDown));
  EXPECT_EQ(controller->offset(), 5 * 480);
  // Held down: repeats add up from where the glide is going, not from where it is.
  t.sendKeyEvent({.kind = KeyEventKind::down, .keyCode = keys::up});
  t.sendKeyEvent({.kind = KeyEventKind::repeat, .keyCode = keys::up});
  t.sendKeyEvent({.kind = KeyEventKind::repeat, .keyCode = keys::up});
  t.pump();
  t.pump(200ms);
  EXPECT_EQ(controller->offset(), 5 * 480 - 150);
}

// The start offset of 100 keeps the field (item 4) and the slider (item 5) in view.
TEST(ScrollKeys, AFocusedFieldOrSliderKeepsItsKeys) {
  auto controller = std::make_shared<ScrollController>(100);
  auto fieldNode = makeFocusNode();
  auto sliderNode = makeFocusNode();
  auto text = std::make_shared<TextEditingController>("some text");
  double value = 0.5;
  WidgetTester t;
  t.pumpWidget(inApp(make<ListView>({
      .controller = controller,
      .itemCount = 100,
      .itemBuilder = [&](BuildContext&, int i) -> WidgetPtr {
        if (i == 4) return make<TextField>({.controller = text, .focusNode = fieldNode});
        if (i == 5) {
          return make<Slider>(
              {.value = value, .onChanged = [&](double v) { value = v; }, .focusNode = sliderNode});
        }
        return item(i);
      },
  })));
  hoverAt(t, kMiddle);  // the mouse over the list changes nothing while a field has focus
  fieldNode->requestFocus();
  t.pump();
  // While the field has focus, none of the scroll keys may move the list or take focus away from
  // the field; press's result is not checked here.
  for (int key : {keys::up, keys::down, keys::pageUp, keys::pageDown, keys::home, keys::end}) {
    SCOPED_TRACE(key);
    press(t, key);
    EXPECT_EQ(controller->offset(), 100);
    EXPECT_TRUE(fieldNode->hasPrimaryFocus());
  }
  // The slider keeps its arrows; the page keys still scroll the list around it.
  sliderNode->requestFocus();
  t.pump();
  // The slider takes the arrows and changes its value, leaving the offset at 100.
  EXPECT_TRUE(press(t, keys::up));
  EXPECT_TRUE(press(t, keys::down));
  EXPECT_TRUE(press(t, keys::right));
  EXPECT_EQ(controller->offset(), 100);
  EXPECT_GT(value, 0.5);
  // Page down is not the slider's, so the list scrolls one page: 100 + 480.
  EXPECT_TRUE(press(t, keys::pageDown));
  EXPECT_EQ(controller->offset(), 100 + 480);
}

TEST(ScrollKeys, WithNothingFocusedTheListUnderTheMouseScrolls) {
  auto left = std::make_shared<ScrollController>();
  auto right = std::make_shared<ScrollController>();
  // Each Expanded column takes half of the 800 px row, so x below 400 is the left list and x from
  // 400 up is the right one.
  auto column = [](std::shared_ptr<ScrollController> c) {
    return make<Expanded>({.child = list(std::move(c), 100)});
  };
  WidgetTester t;
  t.pumpWidget(inApp(make<Row>({.children = {column(left), column(right)}})));
  // No mouse over the window: nobody scrolls.
  EXPECT_FALSE(press(t, keys::pageDown));
  hoverAt(t, {600, 300});
  EXPECT_TRUE(press(t, keys::pageDown));
  EXPECT_EQ(left->offset(), 0);
  EXPECT_EQ(right->offset(), 480);
  hoverAt(t, {200, 300});
  EXPECT_TRUE(press(t, keys::end));
  EXPECT_EQ(left->offset(), 4400);
  // At its end the list lets the key go.
  EXPECT_FALSE(press(t, keys::down));
}

// Item 0 of the vertical outer list is a 100 px tall horizontal list of 40 boxes, each 100 px
// wide.
TEST(ScrollKeys, TheInnermostScrollViewThatCanMoveThatWayTakesTheKey) {
  auto outer = std::make_shared<ScrollController>();
  auto inner = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(inApp(make<ListView>({
      .controller = outer,
      .itemCount = 50,
      .itemBuilder = [&](BuildContext&, int i) -> WidgetPtr {
        if (i != 0) return item(i);
        return make<SizedBox>(
            {.height = 100,
             .child = make<ListView>({
                 .axis = Axis::horizontal,
                 .controller = inner,
                 .itemCount = 40,
                 .itemBuilder = [](BuildContext&, int) { return make<SizedBox>({.width = 100}); },
             })});
      },
  })));
  // (400, 50) lies over the inner list.
  hoverAt(t, {400, 50});
  EXPECT_TRUE(press(t, keys::right));
  EXPECT_EQ(inner->offset(), 50);
  EXPECT_EQ(outer->offset(), 0);
  // The inner list cannot move down, so the outer one takes the key and the inner one keeps its
  // 50.
  EXPECT_TRUE(press(t, keys::down));
  EXPECT_EQ(inner->offset(), 50);
  EXPECT_EQ(outer->offset(), 50);
}

// 2000 items, the first 30 of them 20 px and the rest 90 px, so the list's length is an estimate
// until the end is reached.
TEST(ScrollKeys, EndOnAListOfEstimatedLengthLandsOnTheRealEnd) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(inApp(list(controller, 2000, [](int i) { return i < 30 ? 20.0 : 90.0; })));
  hoverAt(t, kMiddle);
  EXPECT_TRUE(press(t, keys::end));
  // The extra frames come before the check that End settled on the real maxScrollExtent, with the
  // last item's bottom at the window's bottom.
  for (int i = 0; i < 10; ++i)
    t.pump();
  EXPECT_EQ(controller->offset(), controller->position().maxScrollExtent());
  EXPECT_EQ(itemFinder(1999).rect().bottom, 600);
  // Home must return to 0 with item 0 at the very top.
  EXPECT_TRUE(press(t, keys::home));
  EXPECT_EQ(controller->offset(), 0);
  EXPECT_EQ(itemFinder(0).rect().top, 0);
}

}  // namespace
}  // namespace toolkit
