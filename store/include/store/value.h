#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace store {

// A point in time: seconds since the Unix epoch and 0..999'999'999 nanoseconds.
struct Timestamp {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  static Timestamp now();  // system clock, microsecond resolution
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
// maps and arrays below the document itself. Writes beyond it are refused (kInvalidArgument),
// so everything stored can be read back; the channel between the app and the backend carries
// at least this depth plus its own envelope.
inline constexpr int kMaxNestingDepth = 200;

using Bytes = std::vector<uint8_t>;
class Value;
using Array = std::vector<Value>;

// A map that keeps its keys in the order they were first written.
//
// The entries live in one immutable body shared by every copy: copying or destroying a map is
// O(1) whatever its size, and a change through one copy first gives that copy a body of its
// own (the others keep seeing the old entries). Maps of more than a few keys carry a hash
// index, so find and set take constant time rather than a scan. Distinct maps, copies of one
// map included, may be used from different threads at once; one map object may not be changed
// while another thread uses it.
class Map {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = std::vector<Entry>::const_iterator;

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
  void set(std::string key, Value value);         // replaces in place, or appends a new key
  bool erase(std::string_view key);               // true when the key was there
  size_t size() const;
  bool empty() const { return size() == 0; }
  const_iterator begin() const;
  const_iterator end() const;
  // Exact equality: same keys in the same order with exactly equal values.
  bool operator==(const Map& other) const;

 private:
  struct Body;
  Body& own();  // this map's body, made or unshared first

  Body* body_ = nullptr;  // nullptr: empty
};

// Write-only markers, resolved by the store when the write is applied.
struct ServerTimestampSentinel {
  bool operator==(const ServerTimestampSentinel&) const = default;
};
struct IncrementSentinel {
  std::variant<int64_t, double> by;
  bool operator==(const IncrementSentinel&) const = default;
};
struct FieldDeleteSentinel {
  bool operator==(const FieldDeleteSentinel&) const = default;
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
    kServerTimestamp,  // sentinel
    kIncrement,        // sentinel
    kFieldDelete,      // sentinel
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

  static Value serverTimestamp() { return Value(ServerTimestampSentinel{}); }
  static Value increment(int64_t by) { return Value(IncrementSentinel{by}); }
  static Value increment(double by) { return Value(IncrementSentinel{by}); }
  static Value fieldDelete() { return Value(FieldDeleteSentinel{}); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::kNull; }
  bool isNumber() const { return type() == Type::kInteger || type() == Type::kDouble; }
  bool isSentinel() const { return type() >= Type::kServerTimestamp; }

  // Typed accessors throw StoreError(kInvalidArgument) when the value has another type.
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
  const IncrementSentinel& asIncrement() const;

  // Exact equality: same type and same content (1 != 1.0; map key order counts).
  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  explicit Value(ServerTimestampSentinel s) : v_(s) {}
  explicit Value(IncrementSentinel s) : v_(s) {}
  explicit Value(FieldDeleteSentinel s) : v_(s) {}

  std::variant<std::monostate, bool, int64_t, double, Timestamp, std::string, Bytes, GeoPoint,
               Array, Map, ServerTimestampSentinel, IncrementSentinel, FieldDeleteSentinel>
      v_;
};

// The query ordering of values: null < booleans < numbers (by value across integer and
// double; NaN first) < timestamps < strings (UTF-8 bytes) < bytes < geo points (latitude,
// then longitude) < arrays < maps (by sorted keys, then values). Returns <0, 0 or >0.
// Sentinels are not values and throw StoreError(kInvalidArgument).
int compareValues(const Value& a, const Value& b);

// Readable rendering for logs and test failures.
std::string toDebugString(const Value& v);

}  // namespace store
