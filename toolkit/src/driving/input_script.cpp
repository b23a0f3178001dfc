#include "toolkit/driving/input_script.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace toolkit {

namespace {

// Longest step of a drag; keeps gesture recognizers seeing a continuous motion.
constexpr double kMaxDragStep = 20.0;
// Virtual-key codes of the editing keys text entry presses.
constexpr int kSelectAllKey = 'A';
constexpr int kDeleteKey = 0x2E;

InputStep pointerStep(PointerEvent event) {
  return InputStep{.kind = InputStep::Kind::pointer, .pointer = std::move(event)};
}

InputStep keyStep(KeyEvent event) {
  return InputStep{.kind = InputStep::Kind::key, .key = std::move(event)};
}

InputStep waitStep(Duration wait, bool frames) {
  return InputStep{.kind = InputStep::Kind::wait, .wait = wait, .frames = frames};
}

void append(InputScript& to, InputScript more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Down, `steps` equal moves each after one move interval, up.
InputScript movingScript(int device, Offset start, Offset offset, int steps) {
  InputScript script{
      pointerStep(pointerEvent(PointerEventKind::down, device, start, kPrimaryButton))};
  Offset position = start;
  const Offset step = offset * (1.0 / steps);
  for (int i = 0; i < steps; ++i) {
    script.push_back(waitStep(kPointerMoveInterval, false));
    position = position + step;
    script.push_back(
        pointerStep(pointerEvent(PointerEventKind::move, device, position, kPrimaryButton, step)));
  }
  script.push_back(pointerStep(pointerEvent(PointerEventKind::up, device, position)));
  return script;
}

}  // namespace

// Assigned member by member: designated initializers that skip members trip -Wextra here.
PointerEvent pointerEvent(PointerEventKind kind, int device, Offset position, int buttons,
                          Offset delta) {
  PointerEvent e;
  e.kind = kind;
  e.device = device;
  e.deviceKind = PointerDeviceKind::touch;
  e.position = position;
  e.buttons = buttons;
  e.delta = delta;
  return e;
}

KeyEvent keyEvent(KeyEventKind kind, int keyCode, int modifiers, std::string character) {
  KeyEvent e;
  e.kind = kind;
  e.keyCode = keyCode;
  e.modifiers = modifiers;
  e.character = std::move(character);
  return e;
}

InputScript tapScript(int device, Offset at) {
  return {pointerStep(pointerEvent(PointerEventKind::down, device, at, kPrimaryButton)),
          pointerStep(pointerEvent(PointerEventKind::up, device, at))};
}

InputScript longPressScript(int device, Offset at, Duration hold) {
  // Frames while held, so that pressed-state visuals and the long-press timer both run.
  return {pointerStep(pointerEvent(PointerEventKind::down, device, at, kPrimaryButton)),
          waitStep(hold, true), pointerStep(pointerEvent(PointerEventKind::up, device, at))};
}

InputScript dragScript(int device, Offset start, Offset offset) {
  const int steps = std::max(2, int(std::ceil(offset.distance() / kMaxDragStep)));
  return movingScript(device, start, offset, steps);
}

InputScript flingScript(int device, Offset start, Offset offset, double speed) {
  if (speed <= 0) throw std::invalid_argument("fling speed must be > 0");
  // Evenly spaced moves one interval apart give the velocity tracker exactly `speed`.
  const double perStep = speed * std::chrono::duration<double>(kPointerMoveInterval).count();
  const int steps = std::max(2, int(std::ceil(offset.distance() / perStep)));
  return movingScript(device, start, offset, steps);
}

InputScript keyScript(int keyCode, int modifiers, std::string character) {
  return {keyStep(keyEvent(KeyEventKind::down, keyCode, modifiers, std::move(character))),
          keyStep(keyEvent(KeyEventKind::up, keyCode, modifiers))};
}

InputScript replaceTextScript(int device, Offset at, const std::string& text) {
  InputScript script = tapScript(device, at);
  script.push_back(waitStep(Duration::zero(), true));
  append(script, keyScript(kSelectAllKey, kModifierControl));
  // Typing nothing over a selection still replaces it, yet no text arrives to do so.
  if (text.empty()) {
    append(script, keyScript(kDeleteKey));
  } else {
    script.push_back(InputStep{.kind = InputStep::Kind::text, .text = text});
  }
  return script;
}

InputScript insertTextScript(int device, Offset at, const std::string& text) {
  InputScript script = tapScript(device, at);
  script.push_back(waitStep(Duration::zero(), true));
  if (!text.empty()) script.push_back(InputStep{.kind = InputStep::Kind::text, .text = text});
  return script;
}

InputScript wheelScript(int device, Offset at, Offset scrollDelta) {
  PointerEvent e = pointerEvent(PointerEventKind::scroll, device, at);
  e.deviceKind = PointerDeviceKind::mouse;
  e.scrollDelta = scrollDelta;
  return {pointerStep(std::move(e))};
}

}  // namespace toolkit
