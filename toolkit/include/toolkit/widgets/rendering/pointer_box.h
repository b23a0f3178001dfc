// Boxes that take part in pointer handling: raw listeners, gesture detectors, hover regions,
// and boxes that block or hide their subtree from hit testing.
#pragma once

#include <functional>
#include <memory>

#include "toolkit/widgets/gestures/recognizers.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

struct PointerCallbacks {
  std::function<void(const PointerEvent&)> onPointerDown{};
  std::function<void(const PointerEvent&)> onPointerMove{};
  std::function<void(const PointerEvent&)> onPointerUp{};
  std::function<void(const PointerEvent&)> onPointerCancel{};
  std::function<void(const PointerEvent&)> onPointerHover{};
  // Wheel events; only the innermost listener with this callback receives one.
  std::function<void(const PointerEvent&)> onPointerScroll{};
};

class RenderPointerListener final : public RenderProxyBoxWithHitTestBehavior {
 public:
  PointerCallbacks callbacks{};
  void handleEvent(const PointerEvent& event, const HitTestEntry& entry,
                   PointerDispatch& dispatch) override;
};

struct GestureCallbacks {
  std::function<void(const TapDetails&)> onTapDown{};
  std::function<void(const TapDetails&)> onTapUp{};
  std::function<void()> onTap{};
  std::function<void()> onTapCancel{};
  std::function<void()> onSecondaryTap{};
  std::function<void()> onDoubleTap{};
  std::function<void()> onLongPress{};
  std::function<void(const TapDetails&)> onLongPressStart{};
  std::function<void(const TapDetails&)> onLongPressEnd{};
  std::function<void(const DragStartDetails&)> onPanStart{};
  std::function<void(const DragUpdateDetails&)> onPanUpdate{};
  std::function<void(const DragEndDetails&)> onPanEnd{};
  std::function<void()> onPanCancel{};
  std::function<void(const DragStartDetails&)> onVerticalDragStart{};
  std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate{};
  std::function<void(const DragEndDetails&)> onVerticalDragEnd{};
  std::function<void(const DragStartDetails&)> onHorizontalDragStart{};
  std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate{};
  std::function<void(const DragEndDetails&)> onHorizontalDragEnd{};
};

// Owns the recognizers its callbacks call for; recognizers persist across updates so a gesture
// in progress survives a rebuild.
class RenderGestureDetector final : public RenderProxyBoxWithHitTestBehavior {
 public:
  void setCallbacks(const GestureCallbacks& callbacks);
  void handleEvent(const PointerEvent& event, const HitTestEntry& entry,
                   PointerDispatch& dispatch) override;

 private:
  std::unique_ptr<TapGestureRecognizer> tap_{};
  std::unique_ptr<DoubleTapGestureRecognizer> doubleTap_{};
  std::unique_ptr<LongPressGestureRecognizer> longPress_{};
  std::unique_ptr<DragGestureRecognizer> pan_{}, vertical_{}, horizontal_{};
};

class RenderMouseRegion final : public RenderProxyBoxWithHitTestBehavior {
 public:
  std::function<void(const PointerEvent&)> onEnter{};
  std::function<void(const PointerEvent&)> onExit{};
  std::function<void(const PointerEvent&)> onHover{};
  void setCursor(MouseCursor c) { cursor_ = c; }
  MouseCursor cursor() const { return cursor_; }
  // An opaque region hides regions behind it from the pointer.
  void setOpaque(bool opaque) {
    setBehavior(opaque ? HitTestBehavior::opaque : HitTestBehavior::translucent);
  }
  void handleEvent(const PointerEvent& event, const HitTestEntry& entry,
                   PointerDispatch& dispatch) override;
  void handleEnter(const PointerEvent& event);
  void handleExit(const PointerEvent& event);

 private:
  MouseCursor cursor_ = MouseCursor::defer;
};

// Hit within its bounds, but the subtree gets nothing (absorbing).
class RenderAbsorbPointer final : public RenderProxyBox {
 public:
  void setAbsorbing(bool a) { absorbing_ = a; }
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  bool absorbing_ = true;
};

// Invisible to hit testing while ignoring; boxes behind get the events.
class RenderIgnorePointer final : public RenderProxyBox {
 public:
  void setIgnoring(bool i) { ignoring_ = i; }
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  bool ignoring_ = true;
};

}  // namespace toolkit
