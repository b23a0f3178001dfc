/*
 * Turns pointer events into tap, long-press, double-tap and drag callbacks, each recognizer
 * competing in the gesture arena for its pointer. A recognizer joins on a qualifying down and
 * follows moves, ups and cancels for that pointer. It asks the arena to accept or reject it, and
 * the arena's acceptGesture and rejectGesture calls then decide which callbacks fire. State is
 * cleared before the final user callbacks run, and exceptions from callbacks are reported as
 * event-phase framework errors instead of propagating.
 */
#include "toolkit/widgets/gestures/recognizers.h"

#include "toolkit/widgets/framework/errors.h"

namespace toolkit {

namespace {
// User callbacks run inside event dispatch; one that throws is reported and the gesture goes on.
template <class F, class... A>
void invoke(const F& f, const char* what, A&&... args) {
  // An unset callback is skipped; reportCurrent runs inside the catch, so the current exception is
  // the one thrown.
  if (!f) return;
  try {
    f(std::forward<A>(args)...);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::event, what);
  }
}

TapDetails detailsOf(const PointerEvent& e) {
  return {e.position, e.localPosition, e.deviceKind};
}
}  // namespace

GestureRecognizer::~GestureRecognizer() {
  // Removes this recognizer from every arena so no arena keeps a pointer to it.
  if (arena_) arena_->removeMember(*this);
}

void GestureRecognizer::join(const PointerEvent& down, PointerDispatch& dispatch) {
  arena_ = &dispatch.arena();
  // A pointer_ of zero or more marks the recognizer busy; addPointer refuses further downs until
  // then.
  pointer_ = down.device;
  down_ = down;
  arena_->add(down.device, *this);
}

void GestureRecognizer::resolve(bool accepted) {
  if (arena_ && pointer_ >= 0) arena_->resolve(pointer_, *this, accepted);
}

// ---- tap ------------------------------------------------------------------------------------

void TapGestureRecognizer::addPointer(const PointerEvent& down, PointerDispatch& dispatch) {
  if (pointer_ >= 0) return;
  const bool primary =
      (down.buttons & kPrimaryButton) || down.deviceKind == PointerDeviceKind::touch;
  const bool secondary = (down.buttons & kSecondaryButton) != 0;
  const bool wantsPrimary =
      callbacks.onTap || callbacks.onTapDown || callbacks.onTapUp || callbacks.onTapCancel;
  // Joins only if a callback wants this kind of press, e.g. a right click with no onSecondaryTap
  // never enters the arena.
  if (!(primary && wantsPrimary) && !(secondary && callbacks.onSecondaryTap)) return;
  // A press with both buttons counts as primary.
  secondary_ = !primary;
  join(down, dispatch);
}

void TapGestureRecognizer::handleEvent(const PointerEvent& e) {
  if (!tracking(e)) return;
  switch (e.kind) {
    case PointerEventKind::move:
      if ((e.position - down_.position).distance() > kTouchSlop) giveUp();
      break;
    case PointerEventKind::up:
      up_ = e;
      haveUp_ = true;
      // If the arena has not decided yet, the up is kept and acceptGesture calls finish later.
      if (won_) finish();
      break;
    case PointerEventKind::cancel:
      giveUp();
      break;
    default:
      break;
  }
}

void TapGestureRecognizer::giveUp() {
  // Once won the arena is gone; the recognizer cancels itself.
  if (won_) {
    rejectGesture(pointer_);
  } else {
    resolve(false);
  }
}

void TapGestureRecognizer::acceptGesture(int) {
  won_ = true;
  if (!sentDown_) {
    sentDown_ = true;
    // Secondary taps get no down or cancel callbacks.
    if (!secondary_) invoke(callbacks.onTapDown, "onTapDown", detailsOf(down_));
  }
  if (haveUp_) finish();
}

void TapGestureRecognizer::rejectGesture(int) {
  if (sentDown_ && !secondary_) invoke(callbacks.onTapCancel, "onTapCancel");
  reset();
}

void TapGestureRecognizer::finish() {
  // Copied because reset clears them before the callbacks run.
  const PointerEvent up = up_;
  const bool secondary = secondary_;
  // Reset first: a callback may rebuild and start another gesture on this recognizer.
  reset();
  if (secondary) {
    invoke(callbacks.onSecondaryTap, "onSecondaryTap");
  } else {
    invoke(callbacks.onTapUp, "onTapUp", detailsOf(up));
    invoke(callbacks.onTap, "onTap");
  }
}

void TapGestureRecognizer::reset() {
  stopTracking();
  won_ = sentDown_ = haveUp_ = secondary_ = false;
}

// ---- long press -----------------------------------------------------------------------------

void LongPressGestureRecognizer::addPointer(const PointerEvent& down, PointerDispatch& dispatch) {
  if (pointer_ >= 0) return;
  const bool primary =
      (down.buttons & kPrimaryButton) || down.deviceKind == PointerDeviceKind::touch;
  // Without an event loop no timer can run, so the press is never entered.
  if (!primary || !dispatch.loop()) return;
  join(down, dispatch);
  timer_ = Timer::oneShot(*dispatch.loop(), delay, [this] {
    timerFired_ = true;
    if (won_) {
      fire();
    } else {
      // The delay ran out before the arena decided, so the recognizer claims it; fire follows from
      // acceptGesture.
      resolve(true);
    }
  });
}

void LongPressGestureRecognizer::handleEvent(const PointerEvent& e) {
  if (!tracking(e)) return;
  switch (e.kind) {
    case PointerEventKind::move:
      // Once fired, movement no longer cancels the press.
      if (!fired_ && (e.position - down_.position).distance() > kTouchSlop) giveUp();
      break;
    case PointerEventKind::up:
      if (fired_) {
        const PointerEvent up = e;
        reset();
        invoke(callbacks.onLongPressEnd, "onLongPressEnd", detailsOf(up));
      } else {
        giveUp();
      }
      break;
    case PointerEventKind::cancel:
      if (fired_) {
        reset();
      } else {
        giveUp();
      }
      break;
    default:
      break;
  }
}

void LongPressGestureRecognizer::giveUp() {
  if (won_) {
    reset();
  } else {
    resolve(false);
  }
}

void LongPressGestureRecognizer::acceptGesture(int) {
  won_ = true;
  if (timerFired_) fire();
}

void LongPressGestureRecognizer::rejectGesture(int) {
  reset();
}

void LongPressGestureRecognizer::fire() {
  // Both the timer and acceptGesture can reach here; the flag makes the callbacks run once.
  if (fired_) return;
  fired_ = true;
  invoke(callbacks.onLongPressStart, "onLongPressStart", detailsOf(down_));
  invoke(callbacks.onLongPress, "onLongPress");
}

void LongPressGestureRecognizer::reset() {
  timer_.cancel();
  stopTracking();
  won_ = timerFired_ = fired_ = false;
}

// ---- double tap -----------------------------------------------------------------------------

DoubleTapGestureRecognizer::~DoubleTapGestureRecognizer() {
  // Let a held arena go, so the single tap waiting in it is not stuck.
  if (arena_ && first_ >= 0 && firstUp_) arena_->release(first_);
}

void DoubleTapGestureRecognizer::addPointer(const PointerEvent& down, PointerDispatch& dispatch) {
  const bool primary =
      (down.buttons & kPrimaryButton) || down.deviceKind == PointerDeviceKind::touch;
  // Needs a primary press, a loop for the timeout and an onDoubleTap callback.
  if (!primary || !dispatch.loop() || !callbacks.onDoubleTap) return;
  // A down within slop of the first press, after the first went up and before the timeout, becomes
  // the second pointer; any other down starts over.
  if (first_ >= 0 && firstUp_ && second_ < 0 &&
      (down.position - firstPosition_).distance() <= slop) {
    timer_.cancel();
    second_ = down.device;
    pressPosition_ = down.position;
    arena_->add(second_, *this);
    return;
  }
  // A down that does not qualify as the second drops the earlier attempt and starts a new first
  // tap.
  if (first_ >= 0) reset();
  arena_ = &dispatch.arena();
  first_ = down.device;
  firstPosition_ = pressPosition_ = down.position;
  arena_->add(first_, *this);
  loop_ = dispatch.loop();
}

void DoubleTapGestureRecognizer::handleEvent(const PointerEvent& e) {
  const bool isFirst = e.device == first_ && !firstUp_;
  const bool isSecond = second_ >= 0 && e.device == second_;
  if (!isFirst && !isSecond) return;
  switch (e.kind) {
    case PointerEventKind::move:
      // pressPosition_ moves to the second down, so the slop is measured from the latest press.
      if ((e.position - pressPosition_).distance() > kTouchSlop) reset();
      break;
    case PointerEventKind::up:
      if (isFirst) {
        firstUp_ = true;
        // Holding the first arena stops a sweep from giving it to a single-tap competitor while a
        // second tap may still come.
        arena_->hold(first_);
        // With no second down before the timeout, reset gives up and releases the hold.
        timer_ = Timer::oneShot(*loop_, timeout, [this] { reset(); });
      } else {
        const int first = first_, second = second_;
        GestureArena* arena = arena_;
        // Cleared first, so any rejectGesture reaching this recognizer during resolution finds no
        // pointer to reset.
        first_ = second_ = -1;
        firstUp_ = false;
        arena->resolve(first, *this, true);
        // If accepting only marked an eager winner, releasing runs any pending sweep; if the arena
        // is already gone, release does nothing.
        arena->release(first);
        arena->resolve(second, *this, true);
        invoke(callbacks.onDoubleTap, "onDoubleTap");
      }
      break;
    case PointerEventKind::cancel:
      reset();
      break;
    default:
      break;
  }
}

void DoubleTapGestureRecognizer::rejectGesture(int pointer) {
  if (pointer == first_ || pointer == second_) reset();
}

void DoubleTapGestureRecognizer::reset() {
  timer_.cancel();
  const int first = first_, second = second_;
  // Read before the fields are cleared, as it decides whether the first arena needs releasing.
  const bool held = firstUp_;
  first_ = second_ = -1;
  firstUp_ = false;
  // Before any down there is no arena, so there is nothing to give up.
  if (!arena_) return;
  // Give up in both arenas, then let the first one be decided (a waiting single tap wins).
  if (second >= 0) arena_->resolve(second, *this, false);
  if (first >= 0) {
    arena_->resolve(first, *this, false);
    // Releasing after rejecting lets a pending sweep hand the first pointer to a waiting single
    // tap.
    if (held) arena_->release(first);
  }
}

// ---- drag -----------------------------------------------------------------------------------

void DragGestureRecognizer::addPointer(const PointerEvent& down, PointerDispatch& dispatch) {
  if (pointer_ >= 0) return;
  const bool primary =
      (down.buttons & kPrimaryButton) || down.deviceKind == PointerDeviceKind::touch;
  if (!primary) return;
  join(down, dispatch);
  last_ = down;
  // The sample history starts with the down position and time.
  samples_.assign(1, {down.position, down.timeStamp});
}

Offset DragGestureRecognizer::constrain(Offset d) const {
  switch (axis) {
    case DragAxis::horizontal:
      return {d.dx, 0};
    case DragAxis::vertical:
      return {0, d.dy};
    case DragAxis::any:
      break;
  }
  return d;
}

void DragGestureRecognizer::handleEvent(const PointerEvent& e) {
  if (!tracking(e)) return;
  switch (e.kind) {
    case PointerEventKind::move: {
      samples_.push_back({e.position, e.timeStamp});
      // Keeps at most the last 20 samples; the 21st push drops the oldest.
      if (samples_.size() > 20) samples_.erase(samples_.begin());
      // Deltas are projected onto the axis, e.g. a horizontal drag turns a move of (5, 8) into (5,
      // 0).
      const Offset delta = constrain(e.position - last_.position);
      last_ = e;
      if (started_) {
        invoke(callbacks.onUpdate, "onUpdate",
               DragUpdateDetails{delta, e.position, e.localPosition});
      } else if (constrain(e.position - down_.position).distance() > kTouchSlop) {
        slopPassed_ = true;
        if (won_) {
          start();
        } else {
          // Claims the arena; onStart follows once acceptGesture arrives.
          resolve(true);
        }
      }
      break;
    }
    case PointerEventKind::up:
      if (started_) {
        // Taken before reset clears the samples it reads.
        const Offset v = velocity();
        reset();
        invoke(callbacks.onEnd, "onEnd", DragEndDetails{v});
      } else if (won_) {
        // Won without passing the slop: no drag began, so no callback runs.
        reset();
      } else {
        resolve(false);
      }
      break;
    case PointerEventKind::cancel:
      if (started_) {
        reset();
        invoke(callbacks.onCancel, "onCancel");
      } else if (won_) {
        reset();
      } else {
        resolve(false);
      }
      break;
    default:
      break;
  }
}

void DragGestureRecognizer::acceptGesture(int) {
  // Winning as the only contender does not make a drag yet; the pointer must also move.
  won_ = true;
  if (slopPassed_) start();
}

void DragGestureRecognizer::start() {
  started_ = true;
  // The start position is the latest event seen, which is the one that crossed the slop or a later
  // one before acceptance.
  invoke(callbacks.onStart, "onStart", DragStartDetails{last_.position, last_.localPosition});
}

void DragGestureRecognizer::rejectGesture(int) {
  reset();
}

Offset DragGestureRecognizer::velocity() const {
  // Average over the samples of the last 100 ms: enough for fling decisions without noise.
  if (samples_.size() < 2) return {};
  const Sample& newest = samples_.back();
  const Sample* oldest = &newest;
  // Example: samples at 40, 90 and 150 ms; 150 minus 90 is within 100 ms, 150 minus 40 is not, so
  // the oldest is the 90 ms sample. A 30 px move over 0.06 s gives 500 px/s.
  for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
    if (newest.time - it->time > std::chrono::milliseconds(100)) break;
    oldest = &*it;
  }
  const double dt = std::chrono::duration<double>(newest.time - oldest->time).count();
  // Equal timestamps would divide by zero, so a zero velocity is returned.
  if (dt <= 0) return {};
  return constrain((newest.position - oldest->position) * (1 / dt));
}

void DragGestureRecognizer::reset() {
  stopTracking();
  won_ = slopPassed_ = started_ = false;
  // Clearing the samples makes a later velocity call return zero until new events arrive.
  samples_.clear();
}

}  // namespace toolkit
