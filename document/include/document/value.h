#pragma once

// The one document value, shared by the store, the bridge plugins and the app-side clients.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace document {

// A point in time: seconds since the Unix epoch and 0..999'999'999 nanoseconds.
struct Timestamp {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  static Timestamp now();  // system clock, microsecond resolution
  // Whole milliseconds, floored, so that times before 1970 stay ordered.
  static Timestamp fromMillis(int64_t millis);
  int64_t toMillis() const { return seconds * 1000 + nanoseconds / 1'000'000; }
  auto operator<=>(const Timestamp&) const = default;
};

// Latitude and longitude in degrees.
struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const GeoPoint&) const = default;
};

// How deep maps and arrays may nest in a document: a value may sit inside at most this many
// maps and arrays below the document itself. Deeper values are refused (kInvalidArgument) on
// the channel and by the store, so everything stored can be read back; the channel itself
// carries at least this depth plus its own envelope.
inline constexpr int kMaxNestingDepth = 200;

using Bytes = std::vector<uint8_t>;
class Value;
using Array = std::vector<Value>;

// A map that keeps its keys in the order they were first written.
//
// The entries live in one immutable body, one allocation with its header, shared by every copy:
// copying or destroying a map is O(1) whatever its size, and a change through one copy first gives
// that copy a body of its own (the others keep seeing the old entries). Maps of more than a few
// keys carry a hash index, so find and set take constant time rather than a scan. Distinct maps,
// copies of one map included, may be used from different threads at once; one map object may not be
// changed while another thread uses it.
class Map {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = const Entry*;

  Map() noexcept = default;
  Map(std::initializer_list<Entry> entries);  // a repeated key keeps its last value
  Map(const Map& other) noexcept;
  Map(Map&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
  Map& operator=(const Map& other) noexcept;
  Map& operator=(Map&& other) noexcept;
  ~Map();

  // A map of entries whose keys all differ, kept in their order, in linear time; nullopt when a
  // key repeats. Decoders use it: building by set() also looks each key up first.
  static std::optional<Map> fromEntries(std::vector<Entry> entries);

  const Value* find(std::string_view key) const;  // nullptr when absent
  Value* find(std::string_view key);              // unshares the body first
  // The value at a dotted path into nested maps ("user_geo_point.geohash"), or nullptr when a
  // segment is missing or is not a map on the way.
  const Value* get(std::string_view dotted) const;
  void set(std::string key, Value value);  // replaces in place, or appends a new key
  bool erase(std::string_view key);        // true when the key was there
  size_t size() const;
  bool empty() const { return size() == 0; }
  const_iterator begin() const;
  const_iterator end() const;
  // Starts fetching the map's size and its entry at `index` into the processor's cache, for a
  // read of many maps soon after; nothing else happens, whatever the index.
  void prefetch(size_t index) const;
  // Exact equality: same keys in the same order with exactly equal values.
  bool operator==(const Map& other) const;

 private:
  struct Body;
  // This map's body, made, unshared or grown first so that it has room for `room` more entries.
  Body& own(size_t room);

  Body* body_ = nullptr;  // nullptr: empty
};

// Write-only markers, resolved by the store when the write is applied.
struct ServerTimestampMarker {
  bool operator==(const ServerTimestampMarker&) const = default;
};
struct IncrementMarker {
  std::variant<int64_t, double> by;
  bool operator==(const IncrementMarker&) const = default;
};
struct FieldDeleteMarker {
  bool operator==(const FieldDeleteMarker&) const = default;
};

// A typed document value. Integers and doubles stay apart (50.0 is a double).
// Value semantics: a copy never sees changes made through the original, and the reverse; maps
// inside are shared until changed, so copying a document does not copy its tree.
class Value {
 public:
  enum class Type {
    kNull,
    kBoolean,
    kInteger,
    kDouble,
    kTimestamp,
    kString,
    kBytes,
    kGeoPoint,
    kArray,
    kMap,
    kServerTimestamp,  // marker
    kIncrement,        // marker
    kFieldDelete,      // marker
  };

  Value() = default;
  Value(std::nullptr_t) {}
  template <typename B>
  requires std::is_same_v<B, bool> Value(B b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(long i) : v_(int64_t{i}) {}
  Value(long long i) : v_(int64_t{i}) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Timestamp t) : v_(t) {}
  Value(GeoPoint g) : v_(g) {}
  Value(Bytes b) : v_(std::move(b)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Map m) : v_(std::move(m)) {}

  static Value serverTimestamp() { return Value(ServerTimestampMarker{}); }
  static Value increment(int64_t by) { return Value(IncrementMarker{by}); }
  static Value increment(int by) { return Value(IncrementMarker{int64_t{by}}); }
  static Value increment(double by) { return Value(IncrementMarker{by}); }
  static Value fieldDelete() { return Value(FieldDeleteMarker{}); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::kNull; }
  bool isNumber() const { return type() == Type::kInteger || type() == Type::kDouble; }
  bool isSentinel() const { return type() >= Type::kServerTimestamp; }
  // Whether the value holds a T (bool, int64_t, double, std::string, Timestamp, Map, ...), and
  // the T itself or nullptr.
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&v_);
  }

  // Typed accessors throw Error(kInvalidArgument) naming both types when the value has another.
  bool asBool() const;
  int64_t asInteger() const;
  double asDouble() const;
  double asNumber() const;  // an integer or a double, as a double
  const std::string& asString() const;
  Timestamp asTimestamp() const;
  GeoPoint asGeoPoint() const;
  const Bytes& asBytes() const;
  const Array& asArray() const;
  const Map& asMap() const;
  Map& asMap();
  const IncrementMarker& asIncrement() const;

  // Exact equality: same type and same content (1 != 1.0; map key order counts).
  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  explicit Value(ServerTimestampMarker m) : v_(m) {}
  explicit Value(IncrementMarker m) : v_(m) {}
  explicit Value(FieldDeleteMarker m) : v_(m) {}

  // In the order of Type: type() is the index.
  std::variant<std::monostate, bool, int64_t, double, Timestamp, std::string, Bytes, GeoPoint,
               Array, Map, ServerTimestampMarker, IncrementMarker, FieldDeleteMarker>
      v_;
};

// The type's name as messages use it ("integer", "geo point", "server timestamp marker").
const char* typeName(Value::Type type);

// Readable rendering for logs and test failures.
std::string toDebugString(const Value& v);

}  // namespace document
