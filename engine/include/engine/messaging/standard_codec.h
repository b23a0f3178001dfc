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

// Lists and maps nest at most this deep in a message (the outermost value is level 0); a
// deeper message is refused when decoded. A channel that carries nested user data keeps it
// within kMaxDepth - kEnvelopeDepth levels, leaving the rest for its arguments and replies.
inline constexpr int kMaxDepth = 256;
inline constexpr int kEnvelopeDepth = 56;

ByteBuffer encode(const EncodableValue& value);
// Throws CodecError on malformed input, trailing bytes or nesting deeper than kMaxDepth.
EncodableValue decode(std::span<const std::uint8_t> bytes);

ByteBuffer encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes);

ByteBuffer encodeSuccessEnvelope(const EncodableValue& result);
ByteBuffer encodeErrorEnvelope(const MethodError& error);
// An empty buffer is not a reply envelope (it means "not implemented"); callers check first.
MethodReply decodeEnvelope(std::span<const std::uint8_t> bytes);

}  // namespace standard_codec
}  // namespace engine
