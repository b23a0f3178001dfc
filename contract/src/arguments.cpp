/*
 * Implements the message readers. Each one looks a member up with engine::findInMap, checks its
 * alternative with getIf, and either returns a reference into the message or throws
 * MalformedMessage naming the key. The optional readers build on optional(), which folds absent
 * and null into nullptr, and then apply the same type checks as the required ones.
 */
#include "contract/arguments.h"

namespace contract {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// This never returns, so callers can end on it without a return after it. Every type error reads
// the same way, for example "\"count\" must be a string".
[[noreturn]] void wrongType(std::string_view key, const char* type) {
  throw MalformedMessage("\"" + std::string(key) + "\" must be " + type);
}

}  // namespace

const EncodableMap& asMap(const EncodableValue& message) {
  if (const auto* map = message.getIf<EncodableMap>()) return *map;
  throw MalformedMessage("the message must be a map");
}

const EncodableList& asList(const EncodableValue& value, std::string_view what) {
  if (const auto* list = value.getIf<EncodableList>()) return *list;
  wrongType(what, "a list");
}

const EncodableValue* optional(const EncodableMap& map, std::string_view key) {
  const EncodableValue* value = engine::findInMap(map, key);
  // Absent and null both give nullptr, so a member sent as an explicit null counts as not given.
  return value == nullptr || value->isNull() ? nullptr : value;
}

// A member that is present but null is returned as is here. The typed readers then refuse it as
// the wrong type, so requireBool on a null says "must be a boolean".
const EncodableValue& require(const EncodableMap& map, std::string_view key) {
  if (const EncodableValue* value = engine::findInMap(map, key)) return *value;
  throw MalformedMessage("missing \"" + std::string(key) + "\"");
}

const std::string& requireString(const EncodableMap& map, std::string_view key) {
  if (const auto* s = require(map, key).getIf<std::string>()) return *s;
  wrongType(key, "a string");
}

std::int64_t requireInt(const EncodableMap& map, std::string_view key) {
  const EncodableValue& value = require(map, key);
  // isInteger accepts int32 as well as int64, and asInt64 widens, so a 7 stored as int32 comes
  // back as 7.
  if (!value.isInteger()) wrongType(key, "an integer");
  return value.asInt64();
}

bool requireBool(const EncodableMap& map, std::string_view key) {
  if (const auto* b = require(map, key).getIf<bool>()) return *b;
  wrongType(key, "a boolean");
}

const EncodableMap& requireMap(const EncodableMap& map, std::string_view key) {
  if (const auto* m = require(map, key).getIf<EncodableMap>()) return *m;
  wrongType(key, "a map");
}

const EncodableList& requireList(const EncodableMap& map, std::string_view key) {
  return asList(require(map, key), key);
}

const std::string* optionalString(const EncodableMap& map, std::string_view key) {
  const EncodableValue* value = optional(map, key);
  if (value == nullptr) return nullptr;
  if (const auto* s = value->getIf<std::string>()) return s;
  wrongType(key, "a string");
}

const EncodableList* optionalList(const EncodableMap& map, std::string_view key) {
  const EncodableValue* value = optional(map, key);
  // A member of another type throws through asList, with the key as the name in the message.
  return value == nullptr ? nullptr : &asList(*value, key);
}

}  // namespace contract
