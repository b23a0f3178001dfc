// Pointer and key events as the binding receives them from the embedder.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "toolkit/painting/geometry.h"

namespace toolkit {

enum class PointerDeviceKind { mouse, touch, stylus, trackpad };
// leave: the mouse left the window (hover regions get their exit).
enum class PointerEventKind { down, move, up, cancel, hover, scroll, leave };

inline constexpr int kPrimaryButton = 1;
inline constexpr int kSecondaryButton = 2;
inline constexpr int kMiddleButton = 4;

struct PointerEvent {
  PointerEventKind kind = PointerEventKind::hover;
  int device = 0;  // one id per mouse or touch contact; events of one press share it
  PointerDeviceKind deviceKind = PointerDeviceKind::mouse;
  Offset position{};     // logical pixels in the window
  Offset localPosition;  // in the receiving box's coordinates (set at dispatch)
  Offset delta;          // movement since the previous event of this device (move, hover)
  int buttons = 0;       // kPrimaryButton | ... while pressed
  Offset scrollDelta{};  // scroll: logical pixels, positive is down / right
  std::chrono::microseconds timeStamp{0};
  int modifiers = 0;  // KeyModifier bits

  bool isDown() const { return kind == PointerEventKind::down; }
  bool isUp() const { return kind == PointerEventKind::up; }
};

// The pointer's look over a region; the engine maps it to a system cursor.
enum class MouseCursor {
  defer,  // let the region behind decide
  basic,
  click,
  text,
  forbidden,
  grab,
  grabbing,
  resizeLeftRight,
  resizeUpDown,
  wait,
  none,
};

enum KeyModifier : int {
  kModifierShift = 1,
  kModifierControl = 2,
  kModifierAlt = 4,
  kModifierMeta = 8,
};

enum class KeyEventKind { down, repeat, up };

// A physical key change. keyCode uses the Windows virtual-key numbering the host reports.
struct KeyEvent {
  KeyEventKind kind = KeyEventKind::down;
  int keyCode = 0;
  int modifiers = 0;
  std::string character{};  // UTF-8 text the key produced, if any
};

}  // namespace toolkit
