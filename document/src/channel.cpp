/*
 * Converts document values to and from the engine's encodable values sent over the channel.
 * Decoding walks the wire tree recursively and counts nesting depth as it goes. A one-entry map
 * whose key is an int32 is read as a tagged special value: a timestamp, geo point, server
 * timestamp, increment or field delete. Any other map becomes a document Map with string keys and
 * no repeated keys. Encoding is the mirror image, so an encoded value decodes back to the same
 * kind. A bad shape throws kMalformed, and too much nesting throws kInvalidArgument.
 */
#include "document/channel.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>

#include "document/error.h"
#include "engine/messaging/standard_codec.h"

namespace document::channel {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// A document nested as deep as the store keeps must fit on the channel with its envelope.
static_assert(engine::standard_codec::kMaxDepth >=
              kMaxNestingDepth + engine::standard_codec::kEnvelopeDepth);

// Wraps the payload in a one-entry map keyed by the tag's number, which is exactly the shape
// readTagged recognises.
EncodableValue tagged(Tag tag, EncodableValue payload) {
  return EncodableMap{{EncodableValue(static_cast<std::int32_t>(tag)), std::move(payload)}};
}

// The returned pointer points into `map` and is valid only while `map` lives. The tag number is
// not range-checked here; decodeTagged refuses tags it does not know.
std::optional<std::pair<Tag, const EncodableValue*>> readTagged(const EncodableMap& map) {
  if (map.size() != 1 || !map.front().first.is<std::int32_t>()) return std::nullopt;
  return std::make_pair(static_cast<Tag>(map.front().first.get<std::int32_t>()),
                        &map.front().second);
}

namespace {

[[noreturn]] void malformed(const std::string& why) {
  throw Error(ErrorCode::kMalformed, why);
}

// Requires a list of exactly two elements. `shape` only feeds the error text.
const EncodableList& parts(const EncodableValue& payload, const char* shape) {
  const auto* list = payload.getIf<EncodableList>();
  if (list == nullptr || list->size() != 2) malformed(std::string("must be ") + shape);
  return *list;
}

Value decodeTagged(Tag tag, const EncodableValue& payload) {
  switch (tag) {
    case Tag::kTimestamp: {
      const auto& p = parts(payload, "timestamp [seconds, nanoseconds]");
      if (!p[0].isInteger() || !p[1].isInteger())
        malformed("timestamp must be [seconds, nanoseconds]");
      // The nanoseconds are range-checked as int64 before narrowing, so 5'000'000'000 is refused
      // instead of wrapping. The seconds have no bound.
      const std::int64_t nanos = p[1].asInt64();
      if (nanos < 0 || nanos > 999'999'999) malformed("timestamp nanoseconds out of range");
      return Timestamp{p[0].asInt64(), static_cast<std::int32_t>(nanos)};
    }
    case Tag::kGeoPoint: {
      const auto& p = parts(payload, "geo point [latitude, longitude]");
      const double* lat = p[0].getIf<double>();
      const double* lon = p[1].getIf<double>();
      if (lat == nullptr || lon == nullptr) malformed("geo point parts must be doubles");
      // The comparisons are negated so that NaN fails too: abs(NaN) <= 90 is false. A latitude of
      // -90 passes; 90.5 is refused.
      if (!(std::abs(*lat) <= 90) || !(std::abs(*lon) <= 180)) malformed("geo point out of range");
      return GeoPoint{*lat, *lon};
    }
    // Any payload is accepted and ignored; encode sends an empty one.
    case Tag::kServerTimestamp:
      return Value::serverTimestamp();
    case Tag::kIncrement:
      // Integers are tried first, so an int32 or int64 stays an integer increment. malformed is
      // noreturn, so control never falls into the next case.
      if (payload.isInteger()) return Value::increment(payload.asInt64());
      if (const auto* d = payload.getIf<double>()) return Value::increment(*d);
      malformed("increment must be a number");
    case Tag::kFieldDelete:
      return Value::fieldDelete();
  }
  // Reached for a wire tag number outside the enumerated cases.
  malformed("unknown value tag " + std::to_string(static_cast<int>(tag)));
}

// Depth 0 is the top level. Exceeding the limit throws kInvalidArgument, not kMalformed.
void checkDepth(int depth) {
  if (depth > kMaxNestingDepth) {
    throw Error(ErrorCode::kInvalidArgument, "a document may nest maps and arrays at most " +
                                                 std::to_string(kMaxNestingDepth) + " levels deep");
  }
}

Map decodeMapAt(const EncodableMap& wire, int depth);

// `depth` counts the maps and arrays above the value, below the document.
Value decodeAt(const EncodableValue& wire, int depth) {
  // The check runs before descending, so an over-deep value fails before any of its children are
  // decoded.
  checkDepth(depth);
  return std::visit(
      [depth](const auto& v) -> Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
          // Both integer widths decode to the same integer Value.
          return Value(static_cast<long long>(v));
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                             std::is_same_v<T, std::string>) {
          return Value(v);
        } else if constexpr (std::is_same_v<T, engine::EncodableBytes>) {
          return Value(Bytes(v.begin(), v.end()));
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          Array array;
          array.reserve(v.size());
          for (const auto& item : v)
            array.push_back(decodeAt(item, depth + 1));
          return Value(std::move(array));
        } else {
          // The tag test comes first, so a one-entry map with an int32 key is never read as a
          // document map.
          if (auto tag = readTagged(v)) return decodeTagged(tag->first, *tag->second);
          // The map's values are decoded at depth + 1, because decodeMapAt passes its depth
          // straight to them, the same as array items.
          return Value(decodeMapAt(v, depth + 1));
        }
      },
      wire.value);
}

// Keys are appended as read and checked for repeats once, by the map's own index: linear in
// the key count. Only a refused map pays for finding which key repeated.
Map decodeMapAt(const EncodableMap& wire, int depth) {
  std::vector<Map::Entry> entries;
  entries.reserve(wire.size());
  for (const auto& [key, value] : wire) {
    const auto* name = key.getIf<std::string>();
    // A non-string key throws here, before any duplicate check. The second loop depends on this
    // when it calls get<std::string> on every key.
    if (name == nullptr) malformed("map keys must be strings");
    entries.emplace_back(*name, decodeAt(value, depth));
  }
  if (auto map = Map::fromEntries(std::move(entries))) return std::move(*map);
  // The views point into the wire keys, which outlive the set.
  std::unordered_set<std::string_view> seen;
  for (const auto& [key, value] : wire) {
    const auto& name = key.get<std::string>();
    if (!seen.insert(name).second) malformed("duplicate map key \"" + name + "\"");
  }
  // Ensures the function never returns without throwing, even if the scan names no key.
  malformed("duplicate map key");
}

}  // namespace

// decodeMap starts at depth 0 for the document's own fields. Decoding the same map through decode
// instead would put those fields at depth 1.
Value decode(const EncodableValue& wire) {
  return decodeAt(wire, 0);
}

Map decodeMap(const EncodableMap& wire) {
  return decodeMapAt(wire, 0);
}

// Each type goes to its plain wire form. Timestamps, geo points and the three markers go through
// tagged, so decodeTagged can restore them.
EncodableValue encode(const Value& value) {
  using Type = Value::Type;
  switch (value.type()) {
    case Type::kNull:
      return {};
    case Type::kBoolean:
      return value.asBool();
    case Type::kInteger:
      return static_cast<std::int64_t>(value.asInteger());  // the wide form, whatever the size
    case Type::kDouble:
      return value.asDouble();
    case Type::kTimestamp: {
      const Timestamp t = value.asTimestamp();
      return tagged(Tag::kTimestamp,
                    EncodableList{static_cast<std::int64_t>(t.seconds), t.nanoseconds});
    }
    case Type::kString:
      return value.asString();
    case Type::kBytes:
      return engine::EncodableBytes(value.asBytes().begin(), value.asBytes().end());
    case Type::kGeoPoint: {
      const GeoPoint g = value.asGeoPoint();
      return tagged(Tag::kGeoPoint, EncodableList{g.latitude, g.longitude});
    }
    case Type::kArray: {
      EncodableList list;
      list.reserve(value.asArray().size());
      for (const auto& item : value.asArray())
        list.push_back(encode(item));
      return list;
    }
    case Type::kMap:
      return encodeMap(value.asMap());
    case Type::kServerTimestamp:
      return tagged(Tag::kServerTimestamp, {});
    case Type::kIncrement: {
      const auto& by = value.asIncrement().by;
      // The integer or double choice is kept, so decoding sees isInteger and rebuilds the same
      // kind of increment.
      if (const auto* i = std::get_if<int64_t>(&by)) {
        return tagged(Tag::kIncrement, static_cast<std::int64_t>(*i));
      }
      return tagged(Tag::kIncrement, std::get<double>(by));
    }
    case Type::kFieldDelete:
      return tagged(Tag::kFieldDelete, {});
  }
  // Reached only for a type value outside the enumerated cases; it encodes as null.
  return {};
}

// Keeps the Map's entry order and copies each value through encode.
EncodableMap encodeMap(const Map& map) {
  EncodableMap out;
  out.reserve(map.size());
  for (const auto& [key, value] : map)
    out.emplace_back(key, encode(value));
  return out;
}

}  // namespace document::channel
