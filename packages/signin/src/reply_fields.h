#pragma once

#include <optional>
#include <string>

#include "engine/messaging/encodable_value.h"

namespace packages::signin::detail {

// The text at `key` of a reply map: nothing when absent or null; Error(typeError) for another
// type.
std::optional<std::string> optionalText(const engine::EncodableMap& reply, const char* key);

}  // namespace packages::signin::detail
