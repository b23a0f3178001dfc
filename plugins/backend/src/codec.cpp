#include "codec.h"

#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_set>

#include "contract/documents.h"
#include "contract/errors.h"
#include "contract/values.h"
#include "engine/messaging/standard_codec.h"

namespace plugins::codec {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
namespace key = contract::documents::key;

namespace {

std::string quoted(std::string_view key) {
  return "\"" + std::string(key) + "\"";
}

double asDouble(const EncodableValue& v, std::string_view what) {
  if (const auto* d = v.getIf<double>()) return *d;
  throw contract::MalformedMessage(std::string(what) + " must be a double");
}

store::Value decodeTagged(contract::Tag tag, const EncodableValue& payload) {
  using contract::Tag;
  switch (tag) {
    case Tag::kTimestamp: {
      const auto& parts = contract::asList(payload, "timestamp");
      if (parts.size() != 2 || !parts[0].isInteger() || !parts[1].isInteger()) {
        throw contract::MalformedMessage("timestamp must be [seconds, nanoseconds]");
      }
      const std::int64_t nanos = parts[1].asInt64();
      if (nanos < 0 || nanos > 999'999'999)
        throw contract::MalformedMessage("timestamp nanoseconds out of range");
      return store::Timestamp{parts[0].asInt64(), static_cast<std::int32_t>(nanos)};
    }
    case Tag::kGeoPoint: {
      const auto& parts = contract::asList(payload, "geo point");
      if (parts.size() != 2)
        throw contract::MalformedMessage("geo point must be [latitude, longitude]");
      const double lat = asDouble(parts[0], "latitude");
      const double lon = asDouble(parts[1], "longitude");
      if (!(std::abs(lat) <= 90) || !(std::abs(lon) <= 180)) {
        throw contract::MalformedMessage("geo point out of range");
      }
      return store::GeoPoint{lat, lon};
    }
    case Tag::kServerTimestamp:
      return store::Value::serverTimestamp();
    case Tag::kIncrement:
      if (payload.isInteger()) return store::Value::increment(payload.asInt64());
      if (const auto* d = payload.getIf<double>()) return store::Value::increment(*d);
      throw contract::MalformedMessage("increment must be a number");
    case Tag::kFieldDelete:
      return store::Value::fieldDelete();
  }
  throw contract::MalformedMessage("unknown value tag " + std::to_string(static_cast<int>(tag)));
}

}  // namespace

namespace {

// A document nested deeper than the store keeps is refused the way the store refuses it, before
// any of it is built; the channel's own limit leaves room for this one and the envelope.
static_assert(engine::standard_codec::kMaxDepth >=
              store::kMaxNestingDepth + engine::standard_codec::kEnvelopeDepth);

void checkDepth(int depth) {
  if (depth > store::kMaxNestingDepth) {
    throw store::StoreError(store::ErrorCode::kInvalidArgument,
                            "a document may nest maps and arrays at most " +
                                std::to_string(store::kMaxNestingDepth) + " levels deep");
  }
}

store::Map decodeMapAt(const EncodableMap& wire, int depth);

// `depth` counts the maps and arrays above the value, below the document.
store::Value decodeValueAt(const EncodableValue& wire, int depth) {
  checkDepth(depth);
  return std::visit(
      [depth](const auto& v) -> store::Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool>) {
          return store::Value(v);
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
          return store::Value(static_cast<long long>(v));
        } else if constexpr (std::is_same_v<T, double>) {
          return store::Value(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return store::Value(v);
        } else if constexpr (std::is_same_v<T, engine::EncodableBytes>) {
          return store::Value(store::Bytes(v.begin(), v.end()));
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          store::Array array;
          array.reserve(v.size());
          for (const auto& item : v)
            array.push_back(decodeValueAt(item, depth + 1));
          return store::Value(std::move(array));
        } else {
          if (auto tag = contract::readTagged(v)) return decodeTagged(tag->first, *tag->second);
          return store::Value(decodeMapAt(v, depth + 1));
        }
      },
      wire.value);
}

// Keys are appended as read and checked for repeats with a hash set: linear in the key count.
store::Map decodeMapAt(const EncodableMap& wire, int depth) {
  std::vector<store::Map::Entry> entries;
  entries.reserve(wire.size());
  for (const auto& [key, value] : wire) {
    const auto* name = key.getIf<std::string>();
    if (name == nullptr) throw contract::MalformedMessage("map keys must be strings");
    entries.emplace_back(*name, decodeValueAt(value, depth));
  }
  if (auto map = store::Map::fromEntries(std::move(entries))) return std::move(*map);
  std::unordered_set<std::string_view> seen;
  for (const auto& [key, value] : wire) {
    const auto& name = key.get<std::string>();
    if (!seen.insert(name).second)
      throw contract::MalformedMessage("duplicate map key " + quoted(name));
  }
  throw contract::MalformedMessage("duplicate map key");
}

}  // namespace

store::Value decodeValue(const EncodableValue& wire) {
  return decodeValueAt(wire, 0);
}

store::Map decodeMap(const EncodableMap& wire) {
  return decodeMapAt(wire, 0);
}

EncodableValue encodeValue(const store::Value& value) {
  using Type = store::Value::Type;
  using contract::Tag;
  switch (value.type()) {
    case Type::kNull:
      return {};
    case Type::kBoolean:
      return value.asBool();
    case Type::kInteger:
      return static_cast<std::int64_t>(value.asInteger());
    case Type::kDouble:
      return value.asDouble();
    case Type::kTimestamp: {
      const auto t = value.asTimestamp();
      return contract::tagged(Tag::kTimestamp,
                              EncodableList{static_cast<std::int64_t>(t.seconds), t.nanoseconds});
    }
    case Type::kString:
      return value.asString();
    case Type::kBytes:
      return engine::EncodableBytes(value.asBytes().begin(), value.asBytes().end());
    case Type::kGeoPoint: {
      const auto g = value.asGeoPoint();
      return contract::tagged(Tag::kGeoPoint, EncodableList{g.latitude, g.longitude});
    }
    case Type::kArray: {
      EncodableList list;
      for (const auto& item : value.asArray())
        list.push_back(encodeValue(item));
      return list;
    }
    case Type::kMap:
      return encodeMap(value.asMap());
    case Type::kServerTimestamp:
      return contract::tagged(Tag::kServerTimestamp, {});
    case Type::kIncrement: {
      const auto& by = value.asIncrement().by;
      if (const auto* i = std::get_if<int64_t>(&by)) {
        return contract::tagged(Tag::kIncrement, static_cast<std::int64_t>(*i));
      }
      return contract::tagged(Tag::kIncrement, std::get<double>(by));
    }
    case Type::kFieldDelete:
      return contract::tagged(Tag::kFieldDelete, {});
  }
  return {};
}

EncodableMap encodeMap(const store::Map& map) {
  EncodableMap out;
  out.reserve(map.size());
  for (const auto& [key, value] : map)
    out.emplace_back(key, encodeValue(value));
  return out;
}

store::FieldUpdates decodeUpdates(const EncodableMap& wire) {
  store::FieldUpdates updates;
  for (const auto& [key, value] : wire) {
    const auto* name = key.getIf<std::string>();
    if (name == nullptr) throw contract::MalformedMessage("update keys must be field paths");
    updates.emplace_back(store::FieldPath::parse(*name), decodeValue(value));
  }
  if (updates.empty()) throw contract::MalformedMessage("an update needs at least one field");
  return updates;
}

store::DocumentSnapshot decodeSnapshot(const EncodableValue& wire) {
  const auto& args = contract::asMap(wire);
  store::DocumentSnapshot snapshot;
  snapshot.path = store::DocumentPath::parse(contract::requireString(args, key::kPath));
  if (const auto* data = contract::optional(args, key::kData)) {
    const auto* map = data->getIf<EncodableMap>();
    if (map == nullptr) throw contract::MalformedMessage("snapshot data must be a map");
    snapshot.data = decodeMap(*map);
  }
  const auto* exists = engine::findInMap(args, key::kExists);
  snapshot.exists = exists && exists->is<bool>() ? exists->get<bool>() : true;
  return snapshot;
}

store::Query decodeQuery(const EncodableValue& wire) {
  const auto& args = contract::asMap(wire);
  store::Query query{
      .collection = store::CollectionPath::parse(contract::requireString(args, key::kCollection))};
  if (const auto* filters = contract::optionalList(args, key::kFilters)) {
    for (const auto& item : *filters) {
      const auto& pair = contract::asList(item, "filter");
      if (pair.size() != 2 || !pair[0].is<std::string>()) {
        throw contract::MalformedMessage("filter must be [field, value]");
      }
      store::Value value = decodeValue(pair[1]);
      if (value.isSentinel()) {
        throw contract::MalformedMessage("a filter cannot compare with a transform");
      }
      query.filters.push_back({store::FieldPath::parse(pair[0].get<std::string>()), value});
    }
  }
  if (const std::string* field = contract::optionalString(args, key::kOrderBy)) {
    const auto* descending = engine::findInMap(args, key::kDescending);
    const bool desc = descending && descending->is<bool>() && descending->get<bool>();
    query.orderBy =
        store::OrderBy{store::FieldPath::parse(*field),
                       desc ? store::Direction::kDescending : store::Direction::kAscending};
  }
  if (const auto* limit = contract::optional(args, key::kLimit)) {
    if (!limit->isInteger() || limit->asInt64() <= 0) {
      throw contract::MalformedMessage("limit must be a positive integer");
    }
    query.limit = limit->asInt64();
  }
  if (const auto* after = contract::optional(args, key::kStartAfter)) {
    query.startAfter = decodeSnapshot(*after);
  }
  return query;
}

EncodableValue encodeSnapshot(const store::DocumentSnapshot& snapshot) {
  return EncodableMap{
      {key::kPath, snapshot.path.str()},
      {key::kExists, snapshot.exists},
      {key::kData, encodeMap(snapshot.data)},
      {key::kPending, snapshot.hasPendingWrites},
  };
}

EncodableValue encodeQuerySnapshot(const store::QuerySnapshot& snapshot) {
  EncodableList docs;
  docs.reserve(snapshot.docs.size());
  for (const auto& doc : snapshot.docs)
    docs.push_back(encodeSnapshot(doc));
  return EncodableMap{{key::kDocs, std::move(docs)}, {key::kPending, snapshot.hasPendingWrites}};
}

std::string errorCode(store::ErrorCode code, bool missingFile) {
  switch (code) {
    case store::ErrorCode::kInvalidArgument:
      return contract::errors::kInvalidArgument;
    case store::ErrorCode::kNotFound:
      return missingFile ? contract::errors::kObjectNotFound : contract::errors::kNotFound;
    case store::ErrorCode::kCorrupt:
      return contract::errors::kCorrupt;
    case store::ErrorCode::kNewerSchema:
      return contract::errors::kNewerSchema;
    case store::ErrorCode::kIo:
      return contract::errors::kIo;
    case store::ErrorCode::kAborted:
      return contract::errors::kAborted;
  }
  return contract::errors::kInternal;
}

engine::MethodError describeCurrentException(bool missingFile) {
  try {
    throw;
  } catch (const contract::MalformedMessage& e) {
    return {contract::errors::kBadRequest, e.what(), {}};
  } catch (const store::StoreError& e) {
    return {errorCode(e.code(), missingFile), e.what(), {}};
  } catch (const std::bad_variant_access&) {
    return {contract::errors::kBadRequest, "argument of the wrong type", {}};
  } catch (const std::exception& e) {
    return {contract::errors::kInternal, e.what(), {}};
  } catch (...) {
    return {contract::errors::kInternal, "unknown failure", {}};
  }
}

}  // namespace plugins::codec
