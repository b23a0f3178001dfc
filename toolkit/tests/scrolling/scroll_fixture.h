// Helpers shared by the scrolling tests: items of known size with a text, wheel steps.
#pragma once

#include <string>

#include "toolkit/scrolling/scrolling.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets.h"

namespace toolkit::scroll_test {

inline std::string itemName(int i) {
  return "item " + std::to_string(i);
}

// An item `height` tall (full width) labelled "item <i>".
inline WidgetPtr item(int i, double height = 50) {
  return make<SizedBox>(
      {.key = valueKey(itemName(i)), .height = height, .child = make<Text>({.data = itemName(i)})});
}

inline Finder itemFinder(int i) {
  return find::byKey(valueKey(itemName(i)));
}

// One wheel event at `at`; positive dy scrolls down as a mouse wheel turned towards the user.
inline void wheel(WidgetTester& t, Offset at, double dy, double dx = 0) {
  t.sendPointer(
      PointerEvent{.kind = PointerEventKind::scroll, .position = at, .scrollDelta = {dx, dy}});
  t.pump();
}

}  // namespace toolkit::scroll_test
