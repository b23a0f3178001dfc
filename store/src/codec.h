#pragma once

// Binary forms of values: the compact stored form of documents, and the order-preserving key
// form used by the composite indexes (memcmp order of keys == query order of values).

#include <string>
#include <string_view>

#include "store/path.h"
#include "store/value.h"

namespace store::detail {

// Stored form of a document: keeps integer/double apart and map key order. Throws
// StoreError(kInvalidArgument) for what decodeDocument would refuse (nesting deeper than
// kMaxNestingDepth, timestamp nanoseconds outside 0..999'999'999) and for write markers.
std::string encodeDocument(const Map& data);
// Linear in the size. Throws StoreError(kCorrupt) on malformed input or a repeated map key.
Map decodeDocument(std::string_view bytes);

// Appends the key form of a value. Equal-by-value numbers (1 and 1.0) give equal keys.
// Each key is self-delimiting, so concatenated keys compare field by field.
void appendKey(std::string& out, const Value& v);
inline std::string keyOf(const Value& v) {
  std::string s;
  appendKey(s, v);
  return s;
}

// The value at a field path, or nullptr when any segment is missing or not a map.
const Value* lookup(const Map& data, const FieldPath& field);
// Sets the value at a field path, replacing non-map parents with new maps.
void assign(Map& data, const FieldPath& field, Value v);
// Removes the value at a field path when present.
void erase(Map& data, const FieldPath& field);

}  // namespace store::detail
