/*
 * Render boxes that turn pointer events into user callbacks, or that change how hit testing
 * reaches their subtree. RenderPointerListener maps each event kind to at most one callback.
 * RenderGestureDetector feeds events to gesture recognizers, which it creates only for callbacks
 * that are actually set. RenderMouseRegion reports hover, enter and exit, and catches errors
 * thrown by enter and exit. RenderAbsorbPointer and RenderIgnorePointer override hitTest to stop
 * the search below them.
 */
#include "toolkit/widgets/rendering/pointer_box.h"

#include "toolkit/widgets/framework/errors.h"

namespace toolkit {

void RenderPointerListener::handleEvent(const PointerEvent& e, const HitTestEntry&,
                                        PointerDispatch& dispatch) {
  // Stays null for leave, and for scroll when there is no scroll handler or the dispatch refuses
  // the claim; in those cases nothing is called.
  const std::function<void(const PointerEvent&)>* cb = nullptr;
  switch (e.kind) {
    case PointerEventKind::down:
      cb = &callbacks.onPointerDown;
      break;
    case PointerEventKind::move:
      cb = &callbacks.onPointerMove;
      break;
    case PointerEventKind::up:
      cb = &callbacks.onPointerUp;
      break;
    case PointerEventKind::cancel:
      cb = &callbacks.onPointerCancel;
      break;
    case PointerEventKind::hover:
      cb = &callbacks.onPointerHover;
      break;
    case PointerEventKind::scroll:
      // The signal is claimed only when a scroll handler exists, so a listener without
      // onPointerScroll leaves the scroll for others to claim.
      if (callbacks.onPointerScroll && dispatch.claimSignal()) cb = &callbacks.onPointerScroll;
      break;
    case PointerEventKind::leave:
      break;
  }
  // Both checks are needed: cb may be null, and the std::function it points to may be empty.
  if (cb && *cb) (*cb)(e);
}

void RenderGestureDetector::setCallbacks(const GestureCallbacks& c) {
  // Creates the recognizer of the unique_ptr's element type the first time it is needed, and
  // destroys it once no callback needs it.
  auto need = [](auto& ptr, bool wanted) {
    using R = typename std::remove_reference_t<decltype(ptr)>::element_type;
    if (wanted && !ptr) ptr = std::make_unique<R>();
    // Kept when no longer wanted but a gesture is under way would be odd; drop it.
    if (!wanted) ptr.reset();
  };
  // One recognizer serves every tap callback, including the secondary tap.
  need(tap_, c.onTap || c.onTapDown || c.onTapUp || c.onTapCancel || c.onSecondaryTap);
  if (tap_) tap_->callbacks = {c.onTapDown, c.onTapUp, c.onTap, c.onTapCancel, c.onSecondaryTap};
  need(doubleTap_, bool(c.onDoubleTap));
  if (doubleTap_) doubleTap_->callbacks = {c.onDoubleTap};
  need(longPress_, c.onLongPress || c.onLongPressStart || c.onLongPressEnd);
  if (longPress_) longPress_->callbacks = {c.onLongPressStart, c.onLongPress, c.onLongPressEnd};
  need(vertical_, c.onVerticalDragStart || c.onVerticalDragUpdate || c.onVerticalDragEnd);
  if (vertical_) {
    vertical_->axis = DragAxis::vertical;
    // Drag recognizers get an empty fourth callback; among the drag-like recognizers only pan is
    // given a cancel callback.
    vertical_->callbacks = {c.onVerticalDragStart, c.onVerticalDragUpdate, c.onVerticalDragEnd, {}};
  }
  need(horizontal_, c.onHorizontalDragStart || c.onHorizontalDragUpdate || c.onHorizontalDragEnd);
  if (horizontal_) {
    horizontal_->axis = DragAxis::horizontal;
    horizontal_->callbacks = {
        c.onHorizontalDragStart, c.onHorizontalDragUpdate, c.onHorizontalDragEnd, {}};
  }
  need(pan_, c.onPanStart || c.onPanUpdate || c.onPanEnd || c.onPanCancel);
  if (pan_) pan_->callbacks = {c.onPanStart, c.onPanUpdate, c.onPanEnd, c.onPanCancel};
}

void RenderGestureDetector::handleEvent(const PointerEvent& e, const HitTestEntry&,
                                        PointerDispatch& dispatch) {
  // Recognizers see each event in this fixed order; null entries are recognizers that setCallbacks
  // did not create.
  GestureRecognizer* all[] = {tap_.get(),      doubleTap_.get(),  longPress_.get(),
                              vertical_.get(), horizontal_.get(), pan_.get()};
  for (GestureRecognizer* r : all) {
    if (!r) continue;
    // A down event registers the pointer with each recognizer through the dispatch; every other
    // event kind goes straight to the recognizer's handleEvent.
    if (e.kind == PointerEventKind::down) {
      r->addPointer(e, dispatch);
    } else {
      r->handleEvent(e);
    }
  }
}

void RenderMouseRegion::handleEvent(const PointerEvent& e, const HitTestEntry&, PointerDispatch&) {
  if (e.kind == PointerEventKind::hover && onHover) onHover(e);
}

void RenderMouseRegion::handleEnter(const PointerEvent& e) {
  if (!onEnter) return;
  // Any exception from the callback is reported under the event phase and not rethrown.
  try {
    onEnter(e);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::event, "MouseRegion onEnter");
  }
}

void RenderMouseRegion::handleExit(const PointerEvent& e) {
  if (!onExit) return;
  try {
    onExit(e);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::event, "MouseRegion onExit");
  }
}

bool RenderAbsorbPointer::hitTest(HitTestResult& result, Offset position) {
  // While absorbing, children are never tested; the box reports a hit anywhere inside its own size
  // and adds no entry to result here.
  if (!absorbing_) return RenderProxyBox::hitTest(result, position);
  return size_.contains(position);
}

bool RenderIgnorePointer::hitTest(HitTestResult& result, Offset position) {
  // While ignoring, the box reports no hit and its children are not tested.
  return !ignoring_ && RenderProxyBox::hitTest(result, position);
}

}  // namespace toolkit
