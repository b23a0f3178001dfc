#include "wire.h"

#include "contract/arguments.h"
#include "contract/errors.h"
#include "contract/values.h"

namespace backend::wire {

using contract::Tag;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

[[noreturn]] void badResponse(const std::string& what) {
  throw BackendError(contract::errors::kBadResponse, what);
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
          return contract::tagged(Tag::kTimestamp, EncodableList{v.seconds, v.nanoseconds});
        } else if constexpr (std::is_same_v<T, GeoPoint>) {
          return contract::tagged(Tag::kGeoPoint, EncodableList{v.latitude, v.longitude});
        } else if constexpr (std::is_same_v<T, Array>) {
          EncodableList list;
          list.reserve(v.size());
          for (const auto& item : v)
            list.push_back(encode(item));
          return list;
        } else if constexpr (std::is_same_v<T, Map>) {
          return encodeMap(v);
        } else if constexpr (std::is_same_v<T, ServerTimestampMarker>) {
          return contract::tagged(Tag::kServerTimestamp, {});
        } else if constexpr (std::is_same_v<T, IncrementMarker>) {
          return std::visit(
              [](auto by) { return contract::tagged(Tag::kIncrement, EncodableValue(by)); }, v.by);
        } else {
          return contract::tagged(Tag::kFieldDelete, {});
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
          if (auto tag = contract::readTagged(v)) return decodeTagged(tag->first, *tag->second);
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

namespace {

// A reply read with the contract's reader; a wrong shape is the backend's fault, not the app's.
template <class Read>
decltype(auto) readReply(Read read) {
  try {
    return read();
  } catch (const contract::MalformedMessage& e) {
    badResponse(std::string("reply: ") + e.what());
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
    const std::string* s = contract::optionalString(contract::asMap(reply), key);
    return s ? std::optional<std::string>(*s) : std::nullopt;
  });
}

BackendError toError(const engine::MethodError& error) {
  return BackendError(error.code, error.message);
}

BackendError notImplemented(const std::string& channel, const std::string& method) {
  return BackendError(contract::errors::kNotImplemented,
                      "nothing answers " + method + " on " + channel);
}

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
