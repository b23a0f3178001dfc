// Gesture recognizers: tap, long press and drag, driven by the pointer events of the box that
// owns them and decided in the gesture arena.
#pragma once

#include <functional>
#include <vector>

#include "toolkit/async/timer.h"
#include "toolkit/widgets/gestures/arena.h"
#include "toolkit/widgets/gestures/events.h"

namespace toolkit {

// Movement (logical pixels) after which a press is no longer a tap or long press.
inline constexpr double kTouchSlop = 18;
inline constexpr Duration kLongPressTimeout = std::chrono::milliseconds(500);

struct TapDetails {
  Offset globalPosition{};
  Offset localPosition{};
  PointerDeviceKind kind = PointerDeviceKind::mouse;
};

struct DragStartDetails {
  Offset globalPosition{};
  Offset localPosition{};
};
struct DragUpdateDetails {
  Offset delta{};  // since the previous update
  Offset globalPosition{};
  Offset localPosition{};
};
struct DragEndDetails {
  Offset velocity{};  // logical pixels per second at release
};

enum class DragAxis { any, horizontal, vertical };

// Base of recognizers; a recognizer tracks one pointer at a time. Owned by a render box; its
// destructor leaves any arena it is in.
class GestureRecognizer : public GestureArenaMember {
 public:
  ~GestureRecognizer() override;
  // A pointer went down on the owning box; join its arena if interested.
  virtual void addPointer(const PointerEvent& down, PointerDispatch& dispatch) = 0;
  // Later events of any pointer routed to the owning box (localPosition set).
  virtual void handleEvent(const PointerEvent& event) = 0;

 protected:
  void join(const PointerEvent& down, PointerDispatch& dispatch);
  void resolve(bool accepted);
  void stopTracking() { pointer_ = -1; }
  bool tracking(const PointerEvent& e) const { return pointer_ >= 0 && e.device == pointer_; }

  GestureArena* arena_ = nullptr;
  int pointer_ = -1;
  PointerEvent down_{};
};

class TapGestureRecognizer final : public GestureRecognizer {
 public:
  struct Callbacks {
    std::function<void(const TapDetails&)> onTapDown{};  // when the press is known to be ours
    std::function<void(const TapDetails&)> onTapUp{};
    std::function<void()> onTap{};
    std::function<void()> onTapCancel{};     // a press reported down did not become a tap
    std::function<void()> onSecondaryTap{};  // right button
  };
  Callbacks callbacks{};

  void addPointer(const PointerEvent& down, PointerDispatch& dispatch) override;
  void handleEvent(const PointerEvent& event) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void giveUp();
  void finish();
  void reset();
  bool won_ = false;
  bool sentDown_ = false;
  bool haveUp_ = false;
  bool secondary_ = false;
  PointerEvent up_{};
};

class LongPressGestureRecognizer final : public GestureRecognizer {
 public:
  struct Callbacks {
    std::function<void(const TapDetails&)> onLongPressStart{};
    std::function<void()> onLongPress{};
    std::function<void(const TapDetails&)> onLongPressEnd{};  // the pointer went up afterwards
  };
  Callbacks callbacks{};
  Duration delay = kLongPressTimeout;

  void addPointer(const PointerEvent& down, PointerDispatch& dispatch) override;
  void handleEvent(const PointerEvent& event) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void giveUp();
  void fire();
  void reset();
  Timer timer_{};
  bool won_ = false;
  bool timerFired_ = false;
  bool fired_ = false;
};

// Two taps close together in time and place. While it waits for the second press, a single
// tap recognizer in the same arena waits too (and fires once the wait is over).
class DoubleTapGestureRecognizer final : public GestureRecognizer {
 public:
  struct Callbacks {
    std::function<void()> onDoubleTap{};
  };
  Callbacks callbacks{};
  Duration timeout = std::chrono::milliseconds(300);  // from the first release to the 2nd press
  double slop = 100;                                  // how far apart the two presses may be

  ~DoubleTapGestureRecognizer() override;
  void addPointer(const PointerEvent& down, PointerDispatch& dispatch) override;
  void handleEvent(const PointerEvent& event) override;
  void acceptGesture(int) override {}
  void rejectGesture(int pointer) override;

 private:
  void reset();
  int first_ = -1;   // pointer of the first press
  int second_ = -1;  // pointer of the second press
  bool firstUp_ = false;
  Offset firstPosition_{};
  Offset pressPosition_{};  // of the press under way
  EventLoop* loop_ = nullptr;
  Timer timer_{};
};

class DragGestureRecognizer final : public GestureRecognizer {
 public:
  struct Callbacks {
    std::function<void(const DragStartDetails&)> onStart{};
    std::function<void(const DragUpdateDetails&)> onUpdate{};
    std::function<void(const DragEndDetails&)> onEnd{};
    std::function<void()> onCancel{};
  };
  Callbacks callbacks{};
  DragAxis axis = DragAxis::any;

  void addPointer(const PointerEvent& down, PointerDispatch& dispatch) override;
  void handleEvent(const PointerEvent& event) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void start();
  Offset constrain(Offset d) const;
  Offset velocity() const;
  void reset();
  struct Sample {
    Offset position{};
    std::chrono::microseconds time{};
  };
  std::vector<Sample> samples_{};
  PointerEvent last_{};
  bool won_ = false;
  bool slopPassed_ = false;
  bool started_ = false;
};

}  // namespace toolkit
