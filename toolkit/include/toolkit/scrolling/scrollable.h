// Scrollable: turns wheel and drag input into movement of a ScrollPosition, and tells ancestor
// ScrollNotificationListeners what happened. Scroll views build on it. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

// How user input may move a scrollable. Both stop at the ends.
enum class ScrollPhysics {
  clamping,  // wheel and drag scroll; drags past an end are reported as overscroll
  never,     // no user scrolling (content of a parent scroll view); wheel events pass upwards
};

struct ScrollNotification {
  enum class Kind { start, update, overscroll, end };
  Kind kind = Kind::update;
  Axis axis = Axis::vertical;
  bool reverse = false;
  bool dragging = false;  // caused by a pointer drag (not the wheel or an animation)
  double pixels = 0, minScrollExtent = 0, maxScrollExtent = 0, viewportDimension = 0;
  // update: how far the offset moved; overscroll: the part of the move an end stopped
  // (negative: before the start).
  double delta = 0;
};

// Hears the notifications of every scrollable below it (nearest listener first); returning
// true stops them from reaching listeners further up.
class ScrollNotificationListener final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::function<bool(const ScrollNotification&)> onNotification{};
    WidgetPtr child{};
  };
  explicit ScrollNotificationListener(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

// Wheel and drag scrolling, a scrollbar, and the keyboard: while focus is inside the scrollable
// (or nothing focused takes the key and the mouse is over it), Up / Down (Left / Right across a
// horizontal one) move it by a line, Page Up / Page Down by most of a view, Home / End to the
// top and the bottom. A focused text field keeps all of these keys; the innermost scrollable
// that can still move in the key's direction takes it.
class Scrollable final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    Axis axis = Axis::vertical;
    bool reverse = false;  // offset 0 at the bottom (right); input directions flip with it
    std::shared_ptr<ScrollController> controller{};  // null: the scrollable keeps its own
    ScrollPhysics physics = ScrollPhysics::clamping;
    // Snap to whole viewports after a drag; wheel notches flip one page (page views).
    bool pageSnapping = false;
    // A scrollbar over the content's far edge (see Scrollbar).
    bool scrollbar = true;
    // Builds the viewport that shows the content at the position's offset.
    std::function<WidgetPtr(BuildContext&, const std::shared_ptr<ScrollPosition>&)>
        viewportBuilder{};
  };
  explicit Scrollable(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
