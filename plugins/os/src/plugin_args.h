#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/messaging/encodable_value.h"

namespace plugins::os::detail {

// The call's argument record, or null when the arguments are not a map.
inline const engine::EncodableMap* argumentMap(const engine::EncodableValue& arguments) {
  return arguments.getIf<engine::EncodableMap>();
}

// The string under `key`, or nothing when it is absent or not a string.
inline std::optional<std::string> stringArg(const engine::EncodableMap& args,
                                            std::string_view key) {
  const engine::EncodableValue* value = engine::findInMap(args, key);
  if (value == nullptr || !value->is<std::string>()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace plugins::os::detail
