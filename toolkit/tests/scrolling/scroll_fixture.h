// Helpers shared by the scrolling tests: items of known size with a text, a list of them,
// wheel steps and mouse hovers.
#pragma once

#include <functional>
#include <memory>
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

// The middle of the tester's default 800 x 600 window.
inline constexpr Offset kMiddle{400, 300};

// A lazy list of `count` items, 50 px tall unless `height` says otherwise.
inline WidgetPtr list(std::shared_ptr<ScrollController> controller, int count,
                      std::function<double(int)> height = {}, bool reverse = false) {
  return make<ListView>({
      .reverse = reverse,
      .controller = std::move(controller),
      .itemCount = count,
      .itemBuilder = [height](BuildContext&, int i) { return item(i, height ? height(i) : 50.0); },
  });
}

// One wheel event at `at`; positive dy scrolls down as a mouse wheel turned towards the user.
inline void wheel(WidgetTester& t, Offset at, double dy, double dx = 0) {
  t.sendPointer(
      PointerEvent{.kind = PointerEventKind::scroll, .position = at, .scrollDelta = {dx, dy}});
  t.pump();
}

// The mouse moves to `at` (no button held).
inline void hoverAt(WidgetTester& t, Offset at) {
  t.sendPointer(PointerEvent{.kind = PointerEventKind::hover,
                             .device = 7,
                             .deviceKind = PointerDeviceKind::mouse,
                             .position = at});
  t.pump();
}

}  // namespace toolkit::scroll_test
