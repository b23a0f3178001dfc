#pragma once

// How document values cross a channel: the one mapping both the app-side clients and the bridge
// plugins use.
//
//   null                 -> null
//   boolean              -> bool
//   integer              -> int64 (always the wide form; readers also accept int32)
//   double               -> double (50.0 stays a double, never an integer)
//   string               -> UTF-8 string
//   bytes                -> byte buffer
//   array                -> list, in order
//   map                  -> map with string keys, in the order the keys were written
//   timestamp            -> tagged { kTimestamp: [int64 seconds, int32 nanoseconds] }
//   geo point            -> tagged { kGeoPoint: [double latitude, double longitude] }
//   server timestamp     -> tagged { kServerTimestamp: null }        (writes only)
//   increment            -> tagged { kIncrement: int64 or double }   (writes only)
//   field delete         -> tagged { kFieldDelete: null }            (update only)
//
// A tagged value is a map with exactly one entry whose key is an int32 tag. Document maps only
// ever have string keys, so the two cannot be confused whatever the user data holds.

#include <cstdint>
#include <optional>
#include <utility>

#include "document/value.h"
#include "engine/messaging/encodable_value.h"

namespace document::channel {

enum class Tag : std::int32_t {
  kTimestamp = 1,
  kGeoPoint = 2,
  kServerTimestamp = 3,
  kIncrement = 4,
  kFieldDelete = 5,
};

engine::EncodableValue tagged(Tag tag, engine::EncodableValue payload);
// The tag and payload of a tagged value, or nothing for a plain map.
std::optional<std::pair<Tag, const engine::EncodableValue*>> readTagged(
    const engine::EncodableMap& map);

engine::EncodableValue encode(const Value& value);
engine::EncodableMap encodeMap(const Map& map);

// Linear in the size. Throws Error(kMalformed) for a value of no known shape (a key that is
// not a string, a repeated key, an unknown tag, a timestamp or geo point of the wrong parts or
// out of range) and Error(kInvalidArgument) for nesting deeper than kMaxNestingDepth.
Value decode(const engine::EncodableValue& wire);
Map decodeMap(const engine::EncodableMap& wire);

}  // namespace document::channel
