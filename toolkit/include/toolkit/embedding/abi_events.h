// Translation of the engine's plain-C input events into the binding's events.
#pragma once

#include <optional>

#include "engine/app_abi.h"
#include "toolkit/widgets/gestures/events.h"

namespace toolkit {

// The binding's pointer event for an engine event given in physical pixels, or nothing for an
// event the binding has no use for. `buttonsBefore` is the button state of the previous event,
// which tells a hover from a drag.
std::optional<PointerEvent> toPointerEvent(const OrvellaPointerEvent& event,
                                           double devicePixelRatio, int buttonsBefore);

KeyEvent toKeyEvent(const OrvellaKeyEvent& event);

// The engine's cursor closest to the binding's.
OrvellaCursor toEngineCursor(MouseCursor cursor);

}  // namespace toolkit
