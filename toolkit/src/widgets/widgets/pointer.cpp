/*
 * Pointer widgets that keep their settings on a render object. Each createRenderObject makes the
 * object and then calls updateRenderObject, so the first configuration and later rebuilds share
 * one path. Listener and MouseRegion copy their callbacks across. AbsorbPointer and IgnorePointer
 * set a single flag. GestureDetector passes its whole callback set and picks a hit-test behavior.
 */
#include "toolkit/widgets/widgets/pointer.h"

#include "toolkit/widgets/gestures/detector.h"

namespace toolkit {

std::unique_ptr<RenderObject> Listener::createRenderObject(BuildContext& ctx) const {
  auto r = std::make_unique<RenderPointerListener>();
  updateRenderObject(ctx, *r);
  return r;
}
void Listener::updateRenderObject(BuildContext&, RenderObject& ro) const {
  auto& r = static_cast<RenderPointerListener&>(ro);
  // The whole set of six callbacks is replaced on every update, so a callback dropped from the
  // props is replaced too.
  r.callbacks = {props.onPointerDown,   props.onPointerMove,  props.onPointerUp,
                 props.onPointerCancel, props.onPointerHover, props.onPointerScroll};
  r.setBehavior(props.behavior);
}

std::unique_ptr<RenderObject> MouseRegion::createRenderObject(BuildContext& ctx) const {
  auto r = std::make_unique<RenderMouseRegion>();
  updateRenderObject(ctx, *r);
  return r;
}
void MouseRegion::updateRenderObject(BuildContext&, RenderObject& ro) const {
  auto& r = static_cast<RenderMouseRegion&>(ro);
  r.onEnter = props.onEnter;
  r.onExit = props.onExit;
  r.onHover = props.onHover;
  // The callbacks are assigned directly, while cursor and opaque go through setters.
  r.setCursor(props.cursor);
  r.setOpaque(props.opaque);
}

std::unique_ptr<RenderObject> AbsorbPointer::createRenderObject(BuildContext& ctx) const {
  auto r = std::make_unique<RenderAbsorbPointer>();
  updateRenderObject(ctx, *r);
  return r;
}
void AbsorbPointer::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderAbsorbPointer&>(ro).setAbsorbing(props.absorbing);
}

std::unique_ptr<RenderObject> IgnorePointer::createRenderObject(BuildContext& ctx) const {
  auto r = std::make_unique<RenderIgnorePointer>();
  updateRenderObject(ctx, *r);
  return r;
}
void IgnorePointer::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderIgnorePointer&>(ro).setIgnoring(props.ignoring);
}

std::unique_ptr<RenderObject> GestureDetector::createRenderObject(BuildContext& ctx) const {
  auto r = std::make_unique<RenderGestureDetector>();
  updateRenderObject(ctx, *r);
  return r;
}
void GestureDetector::updateRenderObject(BuildContext&, RenderObject& ro) const {
  auto& r = static_cast<RenderGestureDetector&>(ro);
  const Props& p = props;
  r.setCallbacks({p.onTapDown, p.onTapUp, p.onTap, p.onTapCancel, p.onSecondaryTap, p.onDoubleTap,
                  p.onLongPress, p.onLongPressStart, p.onLongPressEnd, p.onPanStart, p.onPanUpdate,
                  p.onPanEnd, p.onPanCancel, p.onVerticalDragStart, p.onVerticalDragUpdate,
                  p.onVerticalDragEnd, p.onHorizontalDragStart, p.onHorizontalDragUpdate,
                  p.onHorizontalDragEnd});
  // An explicit behavior wins. Otherwise a detector with a child defers to it, and one without a
  // child is translucent.
  r.setBehavior(
      p.behavior.value_or(p.child ? HitTestBehavior::deferToChild : HitTestBehavior::translucent));
}

}  // namespace toolkit
