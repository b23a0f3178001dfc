// Gestures as scripts of input steps: what a tap, a long press, a drag, a fling, typing into a
// field, a key press or a wheel turn sends, and when. WidgetTester plays a script on its fake
// clock; the test driver of a running program plays the same script in real time, so both act
// on a screen the same way.
#pragma once

#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/widgets/gestures/events.h"

namespace toolkit {

// One step. Pointer events carry no time stamp: the player stamps them with its clock.
struct InputStep {
  enum class Kind {
    pointer,  // send `pointer`
    key,      // send `key`
    text,     // deliver `text` as committed input to the focused field
    wait,     // let `wait` pass; with `frames`, frames are drawn meanwhile (at least one)
  };
  Kind kind = Kind::wait;
  PointerEvent pointer{};
  KeyEvent key{};
  std::string text{};
  Duration wait{};
  bool frames = false;
};
using InputScript = std::vector<InputStep>;

// Pointer moves of a drag are this far apart in time, like a 60 Hz input device.
inline constexpr Duration kPointerMoveInterval = std::chrono::milliseconds(16);
// How long a long press holds by default: past the recognizer's delay.
inline constexpr Duration kDefaultLongPressHold = std::chrono::milliseconds(600);

// Down and up at `at`, with pointer `device`.
InputScript tapScript(int device, Offset at);
// Down, frames for `hold`, up.
InputScript longPressScript(int device, Offset at, Duration hold = kDefaultLongPressHold);
// Down at `start`, moves by `offset` in steps of at most 20 logical pixels, up.
InputScript dragScript(int device, Offset start, Offset offset);
// A quick drag whose moves reach `speed` logical pixels per second; throws
// std::invalid_argument for a speed that is not positive.
InputScript flingScript(int device, Offset start, Offset offset, double speed);
// Key down (with `character`) and key up.
InputScript keyScript(int keyCode, int modifiers = 0, std::string character = {});
// Replaces the whole text of the field at `at` as a person would: tap it, a frame, select all
// (Ctrl+A), then type `text`; an empty `text` deletes the selection instead.
InputScript replaceTextScript(int device, Offset at, const std::string& text);
// Taps the field at `at`, a frame, then types `text` where the caret landed.
InputScript insertTextScript(int device, Offset at, const std::string& text);
// One wheel turn of the mouse over `at`; a positive dy scrolls down, towards the content's end.
InputScript wheelScript(int device, Offset at, Offset scrollDelta);

// Building blocks of the scripts (a held gesture of WidgetTester moves step by step).
PointerEvent pointerEvent(PointerEventKind kind, int device, Offset position, int buttons = 0,
                          Offset delta = {});
KeyEvent keyEvent(KeyEventKind kind, int keyCode, int modifiers, std::string character = {});

}  // namespace toolkit
