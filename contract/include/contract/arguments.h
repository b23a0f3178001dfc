#pragma once

// The one reader of channel messages: a plugin reads its call's arguments with it, a client
// the reply's members. Every function throws MalformedMessage when the message does not have
// the shape asked for, naming the member; the plugin answers that as errors::kBadRequest, the
// client reports errors::kBadResponse. Returned references point into the message.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/messaging/encodable_value.h"

namespace contract {

class MalformedMessage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message as a map; MalformedMessage otherwise.
const engine::EncodableMap& asMap(const engine::EncodableValue& message);
const engine::EncodableList& asList(const engine::EncodableValue& value, std::string_view what);

// The member under `key`, present and not null where required.
const engine::EncodableValue& require(const engine::EncodableMap& map, std::string_view key);
const std::string& requireString(const engine::EncodableMap& map, std::string_view key);
std::int64_t requireInt(const engine::EncodableMap& map, std::string_view key);  // int32 too
bool requireBool(const engine::EncodableMap& map, std::string_view key);
const engine::EncodableMap& requireMap(const engine::EncodableMap& map, std::string_view key);
const engine::EncodableList& requireList(const engine::EncodableMap& map, std::string_view key);

// The member under `key`, or nullptr when it is absent or null; of another type it throws.
const engine::EncodableValue* optional(const engine::EncodableMap& map, std::string_view key);
const std::string* optionalString(const engine::EncodableMap& map, std::string_view key);
const engine::EncodableList* optionalList(const engine::EncodableMap& map, std::string_view key);

}  // namespace contract
