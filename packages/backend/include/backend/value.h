#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace backend {

// A point in time: seconds since the Unix epoch and 0..999'999'999 nanoseconds.
struct Timestamp {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;

  static Timestamp now();  // system clock
  // Whole milliseconds, floored, so that times before 1970 stay ordered.
  static Timestamp fromMillis(std::int64_t millis);
  std::int64_t toMillis() const;
  auto operator<=>(const Timestamp&) const = default;
};

// Latitude and longitude in degrees.
struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const GeoPoint&) const = default;
};

class Value;
using Bytes = std::vector<std::uint8_t>;
using Array = std::vector<Value>;

// A map that keeps its keys in the order they were first written, as the backend does.
class Map {
 public:
  using Entry = std::pair<std::string, Value>;
  Map() = default;
  Map(std::initializer_list<Entry> entries);  // a repeated key keeps its last value
  // A map of entries whose keys all differ, in their order, in linear time (set() looks each
  // key up first); nullopt when a key repeats.
  static std::optional<Map> fromEntries(std::vector<Entry> entries);

  const Value* find(std::string_view key) const;  // nullptr when absent
  void set(std::string key, Value value);         // replaces in place, or appends
  bool erase(std::string_view key);
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  bool operator==(const Map& other) const;

  // The value at a dotted path into nested maps ("user_geo_point.geohash"), or nullptr when a
  // segment is missing or is not a map on the way.
  const Value* get(std::string_view dotted) const;

 private:
  std::vector<Entry> entries_;
};

// Write-only markers the backend resolves when it applies a write.
struct ServerTimestampMarker {
  bool operator==(const ServerTimestampMarker&) const = default;
};
struct IncrementMarker {
  std::variant<std::int64_t, double> by;
  bool operator==(const IncrementMarker&) const = default;
};
struct DeleteFieldMarker {
  bool operator==(const DeleteFieldMarker&) const = default;
};

// A document value as the app sees it. Integers and doubles stay apart (50.0 is a double).
// Typed accessors throw toolkit::Error(typeError) naming the expected type.
class Value {
 public:
  using Variant =
      std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Timestamp,
                   GeoPoint, Array, Map, ServerTimestampMarker, IncrementMarker, DeleteFieldMarker>;

  Value() = default;
  Value(std::nullptr_t) {}
  template <typename B>
  requires std::is_same_v<B, bool> Value(B b) : v_(b) {}
  Value(int i) : v_(std::int64_t{i}) {}
  Value(long i) : v_(std::int64_t{i}) {}
  Value(long long i) : v_(std::int64_t{i}) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Bytes b) : v_(std::move(b)) {}
  Value(Timestamp t) : v_(t) {}
  Value(GeoPoint g) : v_(g) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Map m) : v_(std::move(m)) {}
  Value(ServerTimestampMarker m) : v_(m) {}
  Value(IncrementMarker m) : v_(std::move(m)) {}
  Value(DeleteFieldMarker m) : v_(m) {}

  const Variant& variant() const { return v_; }
  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&v_);
  }

  bool asBool() const;
  std::int64_t asInt() const;
  double asDouble() const;
  double asNumber() const;  // an integer or a double, as a double
  const std::string& asString() const;
  Timestamp asTimestamp() const;
  GeoPoint asGeoPoint() const;
  const Array& asArray() const;
  const Map& asMap() const;

  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  Variant v_;
};

// The transforms a write may carry in place of a value.
struct FieldValue {
  static Value serverTimestamp() { return ServerTimestampMarker{}; }
  static Value increment(std::int64_t by) { return IncrementMarker{by}; }
  static Value increment(int by) { return IncrementMarker{std::int64_t{by}}; }
  static Value increment(double by) { return IncrementMarker{by}; }
  static Value deleteField() { return DeleteFieldMarker{}; }
};

}  // namespace backend
