#include "document/value.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "document/error.h"

namespace document {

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

Timestamp Timestamp::fromMillis(int64_t millis) {
  int64_t seconds = millis / 1000;
  int64_t rest = millis % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  return Timestamp{seconds, static_cast<int32_t>(rest * 1'000'000)};
}

// Up to this many keys a map is scanned: comparing a few short keys beats hashing one.
constexpr size_t kScanLimit = 8;

// The header of a map's one allocation; the entries follow it in the same block, so reaching
// a map's first entries costs one fetch from memory rather than two, and a read of one field
// of many documents waits for half as many.
struct Map::Body {
  std::atomic<uint32_t> refs{1};
  uint32_t size = 0;      // entries constructed
  uint32_t capacity = 0;  // entries the block has room for
  // Open addressing over entry positions + 1 (0: free), at most half full; empty while the map
  // is small enough to scan. The size is a power of two.
  std::vector<uint32_t> slots;

  static constexpr size_t kEntriesAt =
      (sizeof(uint32_t) * 4 + sizeof(std::vector<uint32_t>) + alignof(Entry) - 1) / alignof(Entry) *
      alignof(Entry);

  Entry* entries() {
    return std::launder(reinterpret_cast<Entry*>(reinterpret_cast<char*>(this) + kEntriesAt));
  }
  const Entry* entries() const { return const_cast<Body*>(this)->entries(); }

  // A block with room for `capacity` entries and none made; freed with release().
  static Body* make(size_t capacity) {
    static_assert(kEntriesAt >= sizeof(Body) && kEntriesAt % alignof(Entry) == 0);
    if (capacity > UINT32_MAX / 2) throw std::length_error("document map too large");
    void* block = ::operator new(kEntriesAt + capacity * sizeof(Entry));
    Body* body = ::new (block) Body();
    body->capacity = static_cast<uint32_t>(capacity);
    return body;
  }

  // Destroys the entries and frees the block.
  static void release(Body* body) noexcept {
    std::destroy_n(body->entries(), body->size);
    body->~Body();
    ::operator delete(static_cast<void*>(body));
  }

  struct Releaser {
    void operator()(Body* body) const noexcept { release(body); }
  };
  using Owned = std::unique_ptr<Body, Releaser>;

  // Makes an entry after the last; the block must have room. The slots are left as they are.
  template <typename... Args>
  void emplace(Args&&... args) {
    ::new (static_cast<void*>(entries() + size)) Entry(std::forward<Args>(args)...);
    ++size;
  }

  // A new block of `capacity` holding copies (or, when `move`, the moved entries) of this one's.
  Owned copy(size_t capacity, bool move) {
    Owned out(make(capacity));
    Entry* from = entries();
    for (uint32_t i = 0; i < size; ++i) {
      if (move) {
        out->emplace(std::move(from[i]));
      } else {
        out->emplace(from[i]);
      }
    }
    out->slots = slots;
    return out;
  }

  static size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  // The position of key in entries, or npos.
  size_t lookup(std::string_view key) const {
    const Entry* at = entries();
    if (slots.empty()) {
      for (size_t i = 0; i < size; ++i)
        if (at[i].first == key) return i;
      return npos;
    }
    const size_t mask = slots.size() - 1;
    for (size_t s = hash(key) & mask;; s = (s + 1) & mask) {
      const uint32_t slot = slots[s];
      if (slot == 0) return npos;
      if (at[slot - 1].first == key) return slot - 1;
    }
  }

  // Enters entries()[i] into the slots; false when its key is there already.
  bool enter(size_t i) {
    const size_t mask = slots.size() - 1;
    const Entry* at = entries();
    const std::string& key = at[i].first;
    for (size_t s = hash(key) & mask;; s = (s + 1) & mask) {
      const uint32_t slot = slots[s];
      if (slot == 0) {
        slots[s] = static_cast<uint32_t>(i + 1);
        return true;
      }
      if (at[slot - 1].first == key) return false;
    }
  }

  // Rebuilds the index for the current entries; false when two keys are equal.
  bool reindex() {
    slots.clear();
    const Entry* at = entries();
    if (size <= kScanLimit) {
      for (size_t i = 1; i < size; ++i)
        for (size_t j = 0; j < i; ++j)
          if (at[i].first == at[j].first) return false;
      return true;
    }
    size_t capacity = 32;
    while (capacity < size * 2)
      capacity *= 2;
    slots.assign(capacity, 0);
    for (size_t i = 0; i < size; ++i)
      if (!enter(i)) return false;
    return true;
  }

  // Appends a key not in the map; the block must have room.
  void append(std::string key, Value value) {
    emplace(std::move(key), std::move(value));
    if (slots.empty() ? size > kScanLimit : size * 2 > slots.size()) {
      reindex();
    } else if (!slots.empty()) {
      enter(size - 1);
    }
  }

  static constexpr size_t npos = static_cast<size_t>(-1);
};

Map::Map(std::initializer_list<Entry> entries) {
  if (entries.size() == 0) return;
  body_ = Body::make(entries.size());
  for (const auto& e : entries)
    set(e.first, e.second);
}

Map::Map(const Map& other) noexcept : body_(other.body_) {
  if (body_) body_->refs.fetch_add(1, std::memory_order_relaxed);
}

Map& Map::operator=(const Map& other) noexcept {
  Map copy(other);
  std::swap(body_, copy.body_);
  return *this;
}

Map& Map::operator=(Map&& other) noexcept {
  Map taken(std::move(other));
  std::swap(body_, taken.body_);
  return *this;
}

Map::~Map() {
  if (body_ && body_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Body::release(body_);
}

Map::Body& Map::own(size_t room) {
  if (!body_) {
    body_ = Body::make(std::max<size_t>(room, 4));
  } else if (body_->refs.load(std::memory_order_acquire) != 1) {
    // Copies keep the old body; this one changes alone.
    Body::Owned copy = body_->copy(std::max<size_t>(body_->size + room, 4), false);
    Map old;
    old.body_ = std::exchange(body_, copy.release());
  } else if (body_->capacity - body_->size < room) {
    Body::Owned grown =
        body_->copy(std::max<size_t>(body_->size + room, 2 * body_->capacity), true);
    Body::release(std::exchange(body_, grown.release()));
  }
  return *body_;
}

std::optional<Map> Map::fromEntries(std::vector<Entry> entries) {
  Map m;
  if (entries.empty()) return m;
  m.body_ = Body::make(entries.size());
  for (Entry& e : entries)
    m.body_->emplace(std::move(e));
  if (!m.body_->reindex()) return std::nullopt;
  return m;
}

const Value* Map::find(std::string_view key) const {
  if (!body_) return nullptr;
  const size_t i = body_->lookup(key);
  return i == Body::npos ? nullptr : &body_->entries()[i].second;
}

Value* Map::find(std::string_view key) {
  if (!body_ || body_->lookup(key) == Body::npos) return nullptr;
  Body& b = own(0);
  return &b.entries()[b.lookup(key)].second;
}

const Value* Map::get(std::string_view dotted) const {
  const Map* map = this;
  for (;;) {
    const size_t dot = dotted.find('.');
    const Value* value = map->find(dotted.substr(0, dot));
    if (value == nullptr || dot == std::string_view::npos) return value;
    map = value->getIf<Map>();
    if (map == nullptr) return nullptr;
    dotted.remove_prefix(dot + 1);
  }
}

void Map::set(std::string key, Value value) {
  const size_t i = body_ ? body_->lookup(key) : Body::npos;
  if (i != Body::npos) {
    own(0).entries()[i].second = std::move(value);
  } else {
    own(1).append(std::move(key), std::move(value));
  }
}

bool Map::erase(std::string_view key) {
  if (!body_ || body_->lookup(key) == Body::npos) return false;
  // The position first: `key` may be the erased entry's own key.
  const size_t i = body_->lookup(key);
  Body& b = own(0);
  Entry* at = b.entries();
  std::move(at + i + 1, at + b.size, at + i);
  std::destroy_at(at + b.size - 1);
  --b.size;
  b.reindex();  // positions after the erased entry moved down
  return true;
}

size_t Map::size() const {
  return body_ ? body_->size : 0;
}

void Map::prefetch(size_t index) const {
  if (!body_) return;
  __builtin_prefetch(body_);
  // Arithmetic on the address as a number: an index past the end is never read.
  const std::uintptr_t entry =
      reinterpret_cast<std::uintptr_t>(body_) + Body::kEntriesAt + index * sizeof(Entry);
  __builtin_prefetch(reinterpret_cast<const void*>(entry));
}

Map::const_iterator Map::begin() const {
  return body_ ? body_->entries() : nullptr;
}

Map::const_iterator Map::end() const {
  return body_ ? body_->entries() + body_->size : nullptr;
}

bool Map::operator==(const Map& other) const {
  if (body_ == other.body_) return true;
  if (size() != other.size()) return false;
  return std::equal(begin(), end(), other.begin());
}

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

namespace {

[[noreturn]] void wrongType(Value::Type want, Value::Type have) {
  throw Error(ErrorCode::kInvalidArgument,
              std::string("value is a ") + typeName(have) + ", not a " + typeName(want));
}
}  // namespace

#define DOCUMENT_ACCESSOR(ret, name, T, kind)     \
  ret Value::name() const {                       \
    if (auto* p = std::get_if<T>(&v_)) return *p; \
    wrongType(Type::kind, type());                \
  }
DOCUMENT_ACCESSOR(bool, asBool, bool, kBoolean)
DOCUMENT_ACCESSOR(int64_t, asInteger, int64_t, kInteger)
DOCUMENT_ACCESSOR(double, asDouble, double, kDouble)
DOCUMENT_ACCESSOR(const std::string&, asString, std::string, kString)
DOCUMENT_ACCESSOR(Timestamp, asTimestamp, Timestamp, kTimestamp)
DOCUMENT_ACCESSOR(GeoPoint, asGeoPoint, GeoPoint, kGeoPoint)
DOCUMENT_ACCESSOR(const Bytes&, asBytes, Bytes, kBytes)
DOCUMENT_ACCESSOR(const Array&, asArray, Array, kArray)
DOCUMENT_ACCESSOR(const Map&, asMap, Map, kMap)
DOCUMENT_ACCESSOR(const IncrementMarker&, asIncrement, IncrementMarker, kIncrement)
#undef DOCUMENT_ACCESSOR

Map& Value::asMap() {
  if (auto* p = std::get_if<Map>(&v_)) return *p;
  wrongType(Type::kMap, type());
}

double Value::asNumber() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  throw Error(ErrorCode::kInvalidArgument,
              std::string("value is a ") + typeName(type()) + ", not a number");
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

}  // namespace document
