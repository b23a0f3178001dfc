#pragma once

// Changes of the signed-in user's settings that a screen makes in memory before (or without)
// the backend sending the document back.

#include <string>

#include "backend/value.h"

namespace app {

// Replaces UserModel's held User with a copy whose settings map holds `value` under `key`, when
// a user is held and has a settings map; otherwise changes nothing. Listeners are not notified.
void setHeldUserSetting(const std::string& key, backend::Value value);

// A map of one field, for partial document updates (dotted paths allowed). Built outside the
// coroutines that send it: GCC cannot keep a map's initializer list in a coroutine frame.
backend::Map singleFieldUpdate(std::string field, backend::Value value);

}  // namespace app
