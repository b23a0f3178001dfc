#include "store/value.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "codec.h"
#include "store/error.h"

namespace store {

Timestamp Timestamp::now() {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  int64_t s = us / 1'000'000;
  int64_t rem = us % 1'000'000;
  if (rem < 0) {
    rem += 1'000'000;
    --s;
  }
  return Timestamp{s, static_cast<int32_t>(rem * 1000)};
}

Map::Map(std::initializer_list<Entry> entries) {
  for (const auto& e : entries)
    set(e.first, e.second);
}

std::optional<Map> Map::fromEntries(std::vector<Entry> entries) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(entries.size());
  for (const auto& e : entries)
    if (!seen.insert(e.first).second) return std::nullopt;
  Map m;
  m.entries_ = std::move(entries);
  return m;
}

const Value* Map::find(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

Value* Map::find(std::string_view key) {
  for (auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

void Map::set(std::string key, Value value) {
  if (Value* v = find(key)) {
    *v = std::move(value);
  } else {
    entries_.emplace_back(std::move(key), std::move(value));
  }
}

bool Map::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

bool Map::operator==(const Map& other) const {
  return entries_ == other.entries_;
}

namespace {
const char* typeName(Value::Type t) {
  switch (t) {
    case Value::Type::kNull:
      return "null";
    case Value::Type::kBoolean:
      return "boolean";
    case Value::Type::kInteger:
      return "integer";
    case Value::Type::kDouble:
      return "double";
    case Value::Type::kTimestamp:
      return "timestamp";
    case Value::Type::kString:
      return "string";
    case Value::Type::kBytes:
      return "bytes";
    case Value::Type::kGeoPoint:
      return "geo point";
    case Value::Type::kArray:
      return "array";
    case Value::Type::kMap:
      return "map";
    case Value::Type::kServerTimestamp:
      return "server timestamp marker";
    case Value::Type::kIncrement:
      return "increment marker";
    case Value::Type::kFieldDelete:
      return "field delete marker";
  }
  return "?";
}

[[noreturn]] void wrongType(Value::Type want, Value::Type have) {
  throw StoreError(ErrorCode::kInvalidArgument,
                   std::string("value is a ") + typeName(have) + ", not a " + typeName(want));
}
}  // namespace

#define STORE_ACCESSOR(ret, name, T, kind)        \
  ret Value::name() const {                       \
    if (auto* p = std::get_if<T>(&v_)) return *p; \
    wrongType(Type::kind, type());                \
  }
STORE_ACCESSOR(bool, asBool, bool, kBoolean)
STORE_ACCESSOR(int64_t, asInteger, int64_t, kInteger)
STORE_ACCESSOR(double, asDouble, double, kDouble)
STORE_ACCESSOR(const std::string&, asString, std::string, kString)
STORE_ACCESSOR(Timestamp, asTimestamp, Timestamp, kTimestamp)
STORE_ACCESSOR(GeoPoint, asGeoPoint, GeoPoint, kGeoPoint)
STORE_ACCESSOR(const Bytes&, asBytes, Bytes, kBytes)
STORE_ACCESSOR(const Array&, asArray, Array, kArray)
STORE_ACCESSOR(const Map&, asMap, Map, kMap)
STORE_ACCESSOR(const IncrementSentinel&, asIncrement, IncrementSentinel, kIncrement)
#undef STORE_ACCESSOR

Map& Value::asMap() {
  if (auto* p = std::get_if<Map>(&v_)) return *p;
  wrongType(Type::kMap, type());
}

double Value::asNumber() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  throw StoreError(ErrorCode::kInvalidArgument,
                   std::string("value is a ") + typeName(type()) + ", not a number");
}

int compareValues(const Value& a, const Value& b) {
  std::string ka = detail::keyOf(a);
  std::string kb = detail::keyOf(b);
  int c = ka.compare(kb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string toDebugString(const Value& v) {
  char buf[64];
  switch (v.type()) {
    case Value::Type::kNull:
      return "null";
    case Value::Type::kBoolean:
      return v.asBool() ? "true" : "false";
    case Value::Type::kInteger:
      return std::to_string(v.asInteger());
    case Value::Type::kDouble:
      std::snprintf(buf, sizeof buf, "%.17gd", v.asDouble());
      return buf;
    case Value::Type::kTimestamp:
      std::snprintf(buf, sizeof buf, "ts(%lld.%09d)",
                    static_cast<long long>(v.asTimestamp().seconds), v.asTimestamp().nanoseconds);
      return buf;
    case Value::Type::kString:
      return "\"" + v.asString() + "\"";
    case Value::Type::kBytes:
      return "bytes(" + std::to_string(v.asBytes().size()) + ")";
    case Value::Type::kGeoPoint:
      std::snprintf(buf, sizeof buf, "geo(%g, %g)", v.asGeoPoint().latitude,
                    v.asGeoPoint().longitude);
      return buf;
    case Value::Type::kArray: {
      std::string s = "[";
      for (size_t i = 0; i < v.asArray().size(); ++i)
        s += (i ? ", " : "") + toDebugString(v.asArray()[i]);
      return s + "]";
    }
    case Value::Type::kMap: {
      std::string s = "{";
      bool first = true;
      for (const auto& [k, e] : v.asMap()) {
        s += (first ? "" : ", ") + k + ": " + toDebugString(e);
        first = false;
      }
      return s + "}";
    }
    default:
      return typeName(v.type());
  }
}

}  // namespace store
