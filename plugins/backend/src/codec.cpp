/*
 * Translates between channel values and store types for the bridge plugins and maps failures to
 * channel error codes. Values and maps go through document::channel, with its kMalformed turned
 * into MalformedMessage so every shape error gets the same answer. Queries, snapshots and updates
 * are built on those with the contract's readers, and the encoders produce the maps the app reads
 * back.
 */
#include "codec.h"

#include <exception>

#include "contract/documents.h"
#include "contract/errors.h"
#include "document/channel.h"

namespace plugins::codec {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
namespace key = contract::documents::key;

namespace {

// A value of no known shape is a malformed message, as any other part of a request would be;
// nesting too deep stays the store's invalid argument.
template <class Decode>
auto checked(Decode decode) {
  try {
    return decode();
  } catch (const document::Error& e) {
    if (e.code() == document::ErrorCode::kMalformed) throw contract::MalformedMessage(e.what());
    throw;
  }
}

}  // namespace

store::Value decodeValue(const EncodableValue& wire) {
  return checked([&] { return document::channel::decode(wire); });
}

store::Map decodeMap(const EncodableMap& wire) {
  return checked([&] { return document::channel::decodeMap(wire); });
}

EncodableValue encodeValue(const store::Value& value) {
  return document::channel::encode(value);
}

EncodableMap encodeMap(const store::Map& map) {
  return document::channel::encodeMap(map);
}

store::FieldUpdates decodeUpdates(const EncodableMap& wire) {
  store::FieldUpdates updates;
  // Each key is parsed as a field path and kept in the map's iteration order; a non-string key is
  // a malformed message.
  for (const auto& [key, value] : wire) {
    const auto* name = key.getIf<std::string>();
    if (name == nullptr) throw contract::MalformedMessage("update keys must be field paths");
    updates.emplace_back(store::FieldPath::parse(*name), decodeValue(value));
  }
  // An empty map is rejected here, so this path never hands the store an update with nothing to
  // change.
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
  // A missing or non-bool exists counts as true; for example {path: "Users/u1"} decodes to an
  // existing document with its data left at the default.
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
      // Each filter is a two-element [field path, value] list; a transform sentinel cannot be
      // compared with, so it is rejected.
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
    // Descending only when the flag is present and true; absent or non-bool means ascending.
    const bool desc = descending && descending->is<bool>() && descending->get<bool>();
    query.orderBy =
        store::OrderBy{store::FieldPath::parse(*field),
                       desc ? store::Direction::kDescending : store::Direction::kAscending};
  }
  if (const auto* limit = contract::optional(args, key::kLimit)) {
    // A limit of 0 or -3, or a non-integer, is rejected; 20 sets query.limit to 20.
    if (!limit->isInteger() || limit->asInt64() <= 0) {
      throw contract::MalformedMessage("limit must be a positive integer");
    }
    query.limit = limit->asInt64();
  }
  if (const auto* after = contract::optional(args, key::kStartAfter)) {
    // The cursor has the keys encodeSnapshot writes, so a document encoded by it can be passed
    // back as it is.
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
  // Each store code maps to one channel code except kNotFound, which depends on the channel; a
  // value outside the enum falls through to internal.
  switch (code) {
    case store::ErrorCode::kInvalidArgument:
      return contract::errors::kInvalidArgument;
    case store::ErrorCode::kMalformed:
      return contract::errors::kBadRequest;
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
    // Rethrowing the active exception lets each catch pick its type; bad_variant_access, from
    // reading an argument as the wrong alternative, is itself a std::exception and must stay above
    // that catch, and catch (...) means no failure leaves without a code.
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
