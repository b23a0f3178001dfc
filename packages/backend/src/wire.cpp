#include "wire.h"

#include "backend_wire/values.h"

namespace backend::wire {

using backend_wire::Tag;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

[[noreturn]] void badResponse(const std::string& what) {
  throw BackendError("bad-response", what);
}

const EncodableList& pair(const EncodableValue& payload, const char* what) {
  const auto* list = payload.getIf<EncodableList>();
  if (list == nullptr || list->size() != 2) badResponse(std::string(what) + " of the wrong shape");
  return *list;
}

Value decodeTagged(Tag tag, const EncodableValue& payload) {
  switch (tag) {
    case Tag::kTimestamp: {
      const auto& parts = pair(payload, "timestamp");
      if (!parts[0].isInteger() || !parts[1].isInteger()) badResponse("timestamp parts");
      const std::int64_t nanos = parts[1].asInt64();
      if (nanos < 0 || nanos > 999'999'999) badResponse("timestamp nanoseconds out of range");
      return Timestamp{parts[0].asInt64(), static_cast<std::int32_t>(nanos)};
    }
    case Tag::kGeoPoint: {
      const auto& parts = pair(payload, "geo point");
      if (!parts[0].is<double>() || !parts[1].is<double>()) badResponse("geo point parts");
      return GeoPoint{parts[0].get<double>(), parts[1].get<double>()};
    }
    case Tag::kServerTimestamp:
      return FieldValue::serverTimestamp();
    case Tag::kIncrement:
      if (payload.isInteger()) return FieldValue::increment(payload.asInt64());
      if (payload.is<double>()) return FieldValue::increment(payload.get<double>());
      badResponse("increment");
    case Tag::kFieldDelete:
      return FieldValue::deleteField();
  }
  badResponse("unknown value tag");
}

// The backend never sends a key twice: appended as read, checked with a hash set, so a wide
// document decodes in linear time.
Map decodeEntries(const EncodableMap& entries) {
  std::vector<Map::Entry> decoded;
  decoded.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    const auto* name = key.getIf<std::string>();
    if (name == nullptr) badResponse("map key is not a string");
    decoded.emplace_back(*name, decode(value));
  }
  if (auto map = Map::fromEntries(std::move(decoded))) return std::move(*map);
  badResponse("map key repeated");
}

}  // namespace

EncodableValue encode(const Value& value) {
  return std::visit(
      [](const auto& v) -> EncodableValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                             std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return EncodableValue(v);  // always the wide form, whatever the magnitude
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return engine::EncodableBytes(v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, Timestamp>) {
          return backend_wire::tagged(Tag::kTimestamp, EncodableList{v.seconds, v.nanoseconds});
        } else if constexpr (std::is_same_v<T, GeoPoint>) {
          return backend_wire::tagged(Tag::kGeoPoint, EncodableList{v.latitude, v.longitude});
        } else if constexpr (std::is_same_v<T, Array>) {
          EncodableList list;
          list.reserve(v.size());
          for (const auto& item : v)
            list.push_back(encode(item));
          return list;
        } else if constexpr (std::is_same_v<T, Map>) {
          return encodeMap(v);
        } else if constexpr (std::is_same_v<T, ServerTimestampMarker>) {
          return backend_wire::tagged(Tag::kServerTimestamp, {});
        } else if constexpr (std::is_same_v<T, IncrementMarker>) {
          return std::visit(
              [](auto by) { return backend_wire::tagged(Tag::kIncrement, EncodableValue(by)); },
              v.by);
        } else {
          return backend_wire::tagged(Tag::kFieldDelete, {});
        }
      },
      value.variant());
}

EncodableMap encodeMap(const Map& map) {
  EncodableMap out;
  out.reserve(map.size());
  for (const auto& [key, value] : map)
    out.emplace_back(key, encode(value));
  return out;
}

Value decode(const EncodableValue& wire) {
  return std::visit(
      [](const auto& v) -> Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool>) {
          return Value(v);
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
          return Value(static_cast<long long>(v));
        } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
          return Value(v);
        } else if constexpr (std::is_same_v<T, engine::EncodableBytes>) {
          return Value(Bytes(v.begin(), v.end()));
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          Array array;
          array.reserve(v.size());
          for (const auto& item : v)
            array.push_back(decode(item));
          return Value(std::move(array));
        } else {
          if (auto tag = backend_wire::readTagged(v)) return decodeTagged(tag->first, *tag->second);
          return Value(decodeEntries(v));
        }
      },
      wire.value);
}

Map decodeMap(const EncodableValue& wire) {
  const auto* entries = wire.getIf<EncodableMap>();
  if (entries == nullptr) badResponse("expected a map");
  return decodeEntries(*entries);
}

const EncodableValue& member(const EncodableValue& reply, std::string_view key) {
  const auto* map = reply.getIf<EncodableMap>();
  const EncodableValue* value = map ? engine::findInMap(*map, key) : nullptr;
  if (value == nullptr) badResponse("reply lacks \"" + std::string(key) + "\"");
  return *value;
}

const std::string& stringMember(const EncodableValue& reply, std::string_view key) {
  const auto* s = member(reply, key).getIf<std::string>();
  if (s == nullptr) badResponse("\"" + std::string(key) + "\" is not a string");
  return *s;
}

bool boolMember(const EncodableValue& reply, std::string_view key) {
  const auto* b = member(reply, key).getIf<bool>();
  if (b == nullptr) badResponse("\"" + std::string(key) + "\" is not a boolean");
  return *b;
}

BackendError toError(const engine::MethodError& error) {
  return BackendError(error.code, error.message);
}

BackendError notImplemented(const std::string& channel, const std::string& method) {
  return BackendError("not-implemented", "nothing answers " + method + " on " + channel);
}

}  // namespace backend::wire
