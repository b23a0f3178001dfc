#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/messaging/encodable_value.h"

namespace engine {

using ByteBuffer = std::vector<std::uint8_t>;

// Thrown by every decode function for a malformed or truncated message.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One method invocation on a method channel.
struct MethodCall {
  std::string method;
  EncodableValue arguments;
  friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

// The error side of a method reply or an error event.
struct MethodError {
  std::string code;
  std::string message;
  EncodableValue details;
  friend bool operator==(const MethodError&, const MethodError&) = default;
};

// A decoded reply envelope: a value on success, or an error.
struct MethodReply {
  std::optional<EncodableValue> value;  // set on success
  std::optional<MethodError> error;     // set on failure
};

// The standard message codec. Values are a type byte followed by a little-endian payload;
// lengths are unsigned LEB128. Stateless; all functions are thread-safe.
namespace standard_codec {

ByteBuffer encode(const EncodableValue& value);
// Throws CodecError on malformed input, trailing bytes or nesting deeper than 256 levels.
EncodableValue decode(std::span<const std::uint8_t> bytes);

ByteBuffer encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes);

ByteBuffer encodeSuccessEnvelope(const EncodableValue& result);
ByteBuffer encodeErrorEnvelope(const MethodError& error);
// An empty buffer is not a reply envelope (it means "not implemented"); callers check first.
MethodReply decodeEnvelope(std::span<const std::uint8_t> bytes);

}  // namespace standard_codec
}  // namespace engine
