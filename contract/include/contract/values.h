#pragma once

// How document values cross a channel, shared by the app-side clients and the bridge plugins.
// Error codes are in errors.h.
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

#include "engine/messaging/encodable_value.h"

namespace contract {

enum class Tag : std::int32_t {
  kTimestamp = 1,
  kGeoPoint = 2,
  kServerTimestamp = 3,
  kIncrement = 4,
  kFieldDelete = 5,
};

inline engine::EncodableValue tagged(Tag tag, engine::EncodableValue payload) {
  return engine::EncodableMap{
      {engine::EncodableValue(static_cast<std::int32_t>(tag)), std::move(payload)}};
}

// The tag and payload of a tagged value, or nothing for a plain map.
inline std::optional<std::pair<Tag, const engine::EncodableValue*>> readTagged(
    const engine::EncodableMap& map) {
  if (map.size() != 1 || !map.front().first.is<std::int32_t>()) return std::nullopt;
  return std::make_pair(static_cast<Tag>(map.front().first.get<std::int32_t>()),
                        &map.front().second);
}

}  // namespace contract
