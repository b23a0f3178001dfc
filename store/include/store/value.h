#pragma once

// The store keeps the one document value (document/value.h); these are its names here.

#include "document/value.h"

namespace store {

using document::Array;
using document::Bytes;
using document::GeoPoint;
using document::IncrementMarker;
using document::kMaxNestingDepth;
using document::Map;
using document::Timestamp;
using document::toDebugString;
using document::Value;

// The query ordering of values: null < booleans < numbers (by value across integer and
// double; NaN first) < timestamps < strings (UTF-8 bytes) < bytes < geo points (latitude,
// then longitude) < arrays < maps (by sorted keys, then values). Returns <0, 0 or >0.
// Write markers are not values and throw StoreError(kInvalidArgument).
int compareValues(const Value& a, const Value& b);

}  // namespace store
