#pragma once

// Conversions between channel values and store types, for the bridge plugins. Every decode
// function throws contract::MalformedMessage for a message of the wrong shape, and lets store
// validation (paths, field paths) throw store::StoreError.

#include <string>
#include <string_view>

#include "contract/arguments.h"
#include "engine/messaging/encodable_value.h"
#include "engine/messaging/method_channel.h"
#include "store/document_store.h"
#include "store/error.h"

namespace plugins::codec {

store::Value decodeValue(const engine::EncodableValue& wire);
store::Map decodeMap(const engine::EncodableMap& wire);
engine::EncodableValue encodeValue(const store::Value& value);
engine::EncodableMap encodeMap(const store::Map& map);

store::FieldUpdates decodeUpdates(const engine::EncodableMap& wire);
store::DocumentSnapshot decodeSnapshot(const engine::EncodableValue& wire);
store::Query decodeQuery(const engine::EncodableValue& wire);

engine::EncodableValue encodeSnapshot(const store::DocumentSnapshot& snapshot);
engine::EncodableValue encodeQuerySnapshot(const store::QuerySnapshot& snapshot);

// The channel error code of a store failure; `missingFile` names kNotFound for the storage
// channel ("object-not-found") rather than the documents one.
std::string errorCode(store::ErrorCode code, bool missingFile = false);

// The channel error for the exception being handled (call inside a catch block): a malformed
// message, StoreError and anything else each get their own code, so no failure escapes a handler.
engine::MethodError describeCurrentException(bool missingFile = false);

}  // namespace plugins::codec
