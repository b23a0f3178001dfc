/*
 * Translates the engine's C pointer and key events into toolkit events, and toolkit cursors into
 * engine cursors. Positions and scroll deltas are divided by the device pixel ratio, so a ratio of
 * 2 turns x = 300 into 150; a ratio that is not positive counts as 1. Pointer phases are mapped
 * using the buttons held before the event, so extra presses and partial releases stay moves within
 * one gesture.
 */
#include "toolkit/embedding/abi_events.h"

namespace toolkit {

namespace {

// Each known engine modifier bit is copied to the toolkit's bit; any other bits are dropped.
int toModifiers(int32_t engineModifiers) {
  int m = 0;
  if (engineModifiers & ORVELLA_MOD_SHIFT) m |= kModifierShift;
  if (engineModifiers & ORVELLA_MOD_CONTROL) m |= kModifierControl;
  if (engineModifiers & ORVELLA_MOD_ALT) m |= kModifierAlt;
  if (engineModifiers & ORVELLA_MOD_META) m |= kModifierMeta;
  return m;
}

int toButtons(int32_t engineButtons) {
  int b = 0;
  if (engineButtons & ORVELLA_BUTTON_PRIMARY) b |= kPrimaryButton;
  if (engineButtons & ORVELLA_BUTTON_SECONDARY) b |= kSecondaryButton;
  if (engineButtons & ORVELLA_BUTTON_MIDDLE) b |= kMiddleButton;
  return b;
}

}  // namespace

std::optional<PointerEvent> toPointerEvent(const OrvellaPointerEvent& event,
                                           double devicePixelRatio, int buttonsBefore) {
  const double scale = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  PointerEvent out;
  out.device = 0;  // one mouse
  out.deviceKind = PointerDeviceKind::mouse;
  out.position = Offset{event.x / scale, event.y / scale};
  out.buttons = toButtons(event.buttons);
  out.modifiers = toModifiers(event.modifiers);
  // With nothing held before, a press is a down; with the primary already held, a secondary press
  // becomes a move.
  switch (event.phase) {
    case ORVELLA_POINTER_DOWN:
      // A second button pressed during a press is part of the same gesture.
      out.kind = buttonsBefore != 0 ? PointerEventKind::move : PointerEventKind::down;
      break;
    case ORVELLA_POINTER_MOVE:
      // Motion with no button held before is a hover.
      out.kind = buttonsBefore != 0 ? PointerEventKind::move : PointerEventKind::hover;
      break;
    case ORVELLA_POINTER_UP:
      // Releasing one of several held buttons does not end the gesture.
      out.kind = out.buttons != 0 ? PointerEventKind::move : PointerEventKind::up;
      break;
    case ORVELLA_POINTER_WHEEL:
      out.kind = PointerEventKind::scroll;
      out.scrollDelta = Offset{event.scroll_dx / scale, event.scroll_dy / scale};
      break;
    case ORVELLA_POINTER_LEAVE:
      out.kind = PointerEventKind::leave;
      break;
    // An unknown phase gives no event, and the embedded app then dispatches nothing.
    default:
      return std::nullopt;
  }
  return out;
}

KeyEvent toKeyEvent(const OrvellaKeyEvent& event) {
  KeyEvent out;
  switch (event.action) {
    case ORVELLA_KEY_UP:
      out.kind = KeyEventKind::up;
      break;
    case ORVELLA_KEY_REPEAT:
      out.kind = KeyEventKind::repeat;
      break;
    // Any action other than up or repeat, unknown ones included, counts as a press.
    default:
      out.kind = KeyEventKind::down;
      break;
  }
  // No character is set, so key events carry no text.
  out.keyCode = event.key_code;
  out.modifiers = toModifiers(event.modifiers);
  return out;
}

OrvellaCursor toEngineCursor(MouseCursor cursor) {
  switch (cursor) {
    case MouseCursor::text:
      return ORVELLA_CURSOR_TEXT;
    case MouseCursor::click:
    case MouseCursor::grab:
    case MouseCursor::grabbing:
      return ORVELLA_CURSOR_HAND;
    case MouseCursor::none:
      return ORVELLA_CURSOR_NONE;
    // Every other cursor falls back to the arrow.
    default:
      return ORVELLA_CURSOR_ARROW;
  }
}

}  // namespace toolkit
