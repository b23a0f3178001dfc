/*
 * Reads fields of a document snapshot, by a FieldPath or by dotted text that is parsed first.
 */
#include "codec.h"
#include "store/document_store.h"

namespace store {

const Value* DocumentSnapshot::get(const FieldPath& field) const {
  return detail::lookup(data, field);
}

const Value* DocumentSnapshot::get(std::string_view dotted) const {
  return detail::lookup(data, FieldPath::parse(dotted));
}

}  // namespace store
