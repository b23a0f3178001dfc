/*
 * Converts times between a millisecond count and a seconds/nanoseconds pair, keeps Map as an
 * insertion-ordered vector of key/value entries searched linearly, walks dotted paths through
 * nested maps, and gives Value typed accessors. Each accessor returns the held value only when its
 * type matches; otherwise wrongType throws a toolkit typeError naming the expected kind. Map::get
 * builds on find: it looks up one path segment at a time and descends only through values that are
 * themselves maps.
 */
#include "backend/value.h"

#include <chrono>
#include <unordered_set>

#include "toolkit/async/error.h"

namespace backend {

namespace {

[[noreturn]] void wrongType(const char* expected) {
  throw toolkit::Error(toolkit::ErrorKind::typeError, std::string("value is not ") + expected);
}

}  // namespace

Timestamp Timestamp::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return fromMillis(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Floors toward negative infinity so nanoseconds stay in [0, 999'999'999]: -1500 ms gives seconds
// -1, rest -500, then rest 500 and seconds -2, so the result is {-2, 500'000'000}.
Timestamp Timestamp::fromMillis(std::int64_t millis) {
  std::int64_t seconds = millis / 1000;
  std::int64_t rest = millis % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  return {seconds, static_cast<std::int32_t>(rest * 1'000'000)};
}

// Nanoseconds are never negative after fromMillis, so the round trip is exact: {-2, 500'000'000}
// gives -2000 + 500 = -1500; any sub-millisecond part is truncated.
std::int64_t Timestamp::toMillis() const {
  return seconds * 1000 + nanoseconds / 1'000'000;
}

// Goes through set, so a repeated key keeps its first position but takes the last value.
Map::Map(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries)
    set(key, value);
}

// A duplicate key yields nullopt instead of a merge; the string_views point into `entries`, which
// is moved into the map only after the check. One hashed pass keeps this linear, where calling set
// per key would be quadratic.
std::optional<Map> Map::fromEntries(std::vector<Entry> entries) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(entries.size());
  for (const auto& entry : entries) {
    if (!seen.insert(entry.first).second) return std::nullopt;
  }
  Map map;
  map.entries_ = std::move(entries);
  return map;
}

const Value* Map::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

// An existing key is overwritten in place, keeping its position; only a new key is appended.
void Map::set(std::string key, Value value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

// Erasing from the vector keeps the order of the remaining entries.
bool Map::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

// Compares entries in order, so two maps holding the same pairs in a different order are unequal.
bool Map::operator==(const Map& other) const {
  return entries_ == other.entries_;
}

// For "a.b": finds "a", requires it to be a Map, drops "a." and finds "b" there. The last
// segment's value is returned whatever its type; a non-map in the middle, or any absent segment,
// gives nullptr. "a..b" looks up an empty key.
const Value* Map::get(std::string_view dotted) const {
  const Map* map = this;
  for (;;) {
    const auto dot = dotted.find('.');
    const Value* value = map->find(dotted.substr(0, dot));
    if (value == nullptr || dot == std::string_view::npos) return value;
    map = value->getIf<Map>();
    if (map == nullptr) return nullptr;
    dotted.remove_prefix(dot + 1);
  }
}

bool Value::asBool() const {
  if (const auto* b = getIf<bool>()) return *b;
  wrongType("a boolean");
}
std::int64_t Value::asInt() const {
  if (const auto* i = getIf<std::int64_t>()) return *i;
  wrongType("an integer");
}
double Value::asDouble() const {
  if (const auto* d = getIf<double>()) return *d;
  wrongType("a double");
}
// Accepts an integer as well, converted to double, which can round values beyond 2^53.
double Value::asNumber() const {
  if (const auto* i = getIf<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* d = getIf<double>()) return *d;
  wrongType("a number");
}
const std::string& Value::asString() const {
  if (const auto* s = getIf<std::string>()) return *s;
  wrongType("a string");
}
Timestamp Value::asTimestamp() const {
  if (const auto* t = getIf<Timestamp>()) return *t;
  wrongType("a timestamp");
}
GeoPoint Value::asGeoPoint() const {
  if (const auto* g = getIf<GeoPoint>()) return *g;
  wrongType("a geo point");
}
const Array& Value::asArray() const {
  if (const auto* a = getIf<Array>()) return *a;
  wrongType("an array");
}
const Map& Value::asMap() const {
  if (const auto* m = getIf<Map>()) return *m;
  wrongType("a map");
}

}  // namespace backend
