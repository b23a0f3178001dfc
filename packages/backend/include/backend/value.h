#pragma once

// The app sees the one document value (document/value.h) under these names. Typed accessors
// throw document::Error(kInvalidArgument) naming both types.

#include <cstdint>

#include "document/value.h"

namespace backend {

using document::Array;
using document::Bytes;
using document::GeoPoint;
using document::Map;
using document::Timestamp;
using document::Value;

// The transforms a write may carry in place of a value.
struct FieldValue {
  static Value serverTimestamp() { return Value::serverTimestamp(); }
  static Value increment(std::int64_t by) { return Value::increment(by); }
  static Value increment(int by) { return Value::increment(by); }
  static Value increment(double by) { return Value::increment(by); }
  static Value deleteField() { return Value::fieldDelete(); }
};

}  // namespace backend
