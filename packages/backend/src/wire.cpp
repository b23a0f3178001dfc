/*
 * Adapts the channel value mapping and the contract's reply readers for the backend clients, so
 * that a reply of the wrong shape always surfaces as BackendError with kBadResponse. Encoding
 * passes straight through; decoding goes through checked, which rethrows document::Error, and
 * member reads go through readReply, which rethrows contract::MalformedMessage. toError,
 * notImplemented and failures turn method-channel error replies and unanswered calls into
 * BackendError exception pointers for packages::channel::call.
 */
#include "wire.h"

#include "contract/arguments.h"
#include "contract/errors.h"
#include "document/channel.h"
#include "document/error.h"

namespace backend::wire {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// A value the backend sent in a shape the mapping does not know is the backend's fault.
template <class Decode>
auto checked(Decode decode) {
  // Only document::Error is converted; any other exception from the decode leaves unchanged.
  try {
    return decode();
  } catch (const document::Error& e) {
    throw BackendError(contract::errors::kBadResponse, e.what());
  }
}

}  // namespace

// Not wrapped in checked: an error while encoding propagates as thrown by the channel mapping.
EncodableValue encode(const Value& value) {
  return document::channel::encode(value);
}

EncodableMap encodeMap(const Map& map) {
  return document::channel::encodeMap(map);
}

Value decode(const EncodableValue& wire) {
  return checked([&] { return document::channel::decode(wire); });
}

Map decodeMap(const EncodableValue& wire) {
  // The top level is checked here because the channel's decodeMap takes an EncodableMap, not a
  // general value.
  const auto* entries = wire.getIf<EncodableMap>();
  if (entries == nullptr) throw BackendError(contract::errors::kBadResponse, "expected a map");
  return checked([&] { return document::channel::decodeMap(*entries); });
}

namespace {

// A reply read with the contract's reader; a wrong shape is the backend's fault, not the app's.
template <class Read>
decltype(auto) readReply(Read read) {
  // decltype(auto) keeps a reference the reader returns, so member and stringMember hand back
  // references into `reply`, valid only while the reply lives.
  try {
    return read();
  } catch (const contract::MalformedMessage& e) {
    throw BackendError(contract::errors::kBadResponse, std::string("reply: ") + e.what());
  }
}

}  // namespace

const EncodableValue& member(const EncodableValue& reply, std::string_view key) {
  return readReply(
      [&]() -> const EncodableValue& { return contract::require(contract::asMap(reply), key); });
}

const std::string& stringMember(const EncodableValue& reply, std::string_view key) {
  return readReply(
      [&]() -> const std::string& { return contract::requireString(contract::asMap(reply), key); });
}

bool boolMember(const EncodableValue& reply, std::string_view key) {
  return readReply([&] { return contract::requireBool(contract::asMap(reply), key); });
}

std::optional<std::string> optionalStringMember(const EncodableValue& reply, std::string_view key) {
  return readReply([&]() -> std::optional<std::string> {
    // The pointer into the reply is copied into an owned optional, so the result does not depend
    // on the reply's lifetime.
    const std::string* s = contract::optionalString(contract::asMap(reply), key);
    return s ? std::optional<std::string>(*s) : std::nullopt;
  });
}

BackendError toError(const engine::MethodError& error) {
  return BackendError(error.code, error.message);
}

// The message reads, for example, "nothing answers get on docs" for method "get" on channel
// "docs".
BackendError notImplemented(const std::string& channel, const std::string& method) {
  return BackendError(contract::errors::kNotImplemented,
                      "nothing answers " + method + " on " + channel);
}

// Both handlers build exception pointers instead of throwing, and capture nothing, so the returned
// Failures can be used after this call returns.
packages::channel::Failures failures() {
  return {
      .onError =
          [](const engine::MethodError& error) { return std::make_exception_ptr(toError(error)); },
      .onNotImplemented =
          [](const std::string& channel, const std::string& method) {
            return std::make_exception_ptr(notImplemented(channel, method));
          },
  };
}

}  // namespace backend::wire
