/*
 * Turns documents into bytes in two forms. The stored form is a varint entry count followed by key
 * blobs and tagged values. It uses varints, zigzag integers and little-endian fixed64 for doubles.
 * encodeValue refuses anything the decoding side would reject, and the Reader checks every length
 * against the bytes left. The key form built by appendKey compares under memcmp exactly as values
 * sort in queries; it uses big-endian integers, sign-adjusted double bits and escaped strings.
 * lookup, assign and erase walk field paths segment by segment through nested maps.
 */
#include "codec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "store/error.h"

namespace store::detail {
namespace {

// Tags of the stored form; decodeValue maps them back, and any other byte is treated as damage.
enum StoredTag : uint8_t {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInt = 3,
  kDouble = 4,
  kTime = 5,
  kString = 6,
  kBytes = 7,
  kGeo = 8,
  kArray = 9,
  kMap = 10,
};

// Seven bits per byte, lowest group first, with the high bit set on every byte but the last; e.g.
// 300 becomes AC 02.
void putVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Maps signed to unsigned so that small magnitudes stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
// Inverse of zigzag: an odd input makes the mask all ones, so 3 becomes -2.
int64_t unzigzag(uint64_t v) {
  return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

// Little-endian, matching Reader::fixed64.
void putFixed64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<char>(v >> (8 * i)));
}

void putBlob(std::string& out, std::string_view s) {
  putVarint(out, s.size());
  out.append(s);
}

// Refuses, at write time, every value the reader would refuse as damaged: nothing is stored
// that cannot be read back. `depth` counts the maps and arrays above v below the document.
void encodeValue(std::string& out, const Value& v, int depth) {
  // Depth starts at 0 for the document's own fields and grows by one per array or map, the same
  // count decodeValue checks.
  if (depth > kMaxNestingDepth) {
    throw StoreError(ErrorCode::kInvalidArgument, "a document may nest maps and arrays at most " +
                                                      std::to_string(kMaxNestingDepth) +
                                                      " levels deep");
  }
  switch (v.type()) {
    case Value::Type::kNull:
      out.push_back(kNull);
      break;
    case Value::Type::kBoolean:
      out.push_back(v.asBool() ? kTrue : kFalse);
      break;
    case Value::Type::kInteger:
      out.push_back(kInt);
      putVarint(out, zigzag(v.asInteger()));
      break;
    case Value::Type::kDouble:
      out.push_back(kDouble);
      putFixed64(out, std::bit_cast<uint64_t>(v.asDouble()));
      break;
    case Value::Type::kTimestamp: {
      const Timestamp t = v.asTimestamp();
      if (t.nanoseconds < 0 || t.nanoseconds > 999'999'999) {
        throw StoreError(
            ErrorCode::kInvalidArgument,
            "timestamp nanoseconds must be 0..999999999, not " + std::to_string(t.nanoseconds));
      }
      out.push_back(kTime);
      putVarint(out, zigzag(t.seconds));
      // Nanoseconds are written unsigned, which the range check above makes lossless.
      putVarint(out, static_cast<uint32_t>(t.nanoseconds));
      break;
    }
    case Value::Type::kString:
      out.push_back(kString);
      putBlob(out, v.asString());
      break;
    case Value::Type::kBytes: {
      out.push_back(kBytes);
      const Bytes& b = v.asBytes();
      putBlob(out, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      break;
    }
    case Value::Type::kGeoPoint:
      out.push_back(kGeo);
      putFixed64(out, std::bit_cast<uint64_t>(v.asGeoPoint().latitude));
      putFixed64(out, std::bit_cast<uint64_t>(v.asGeoPoint().longitude));
      break;
    case Value::Type::kArray:
      out.push_back(kArray);
      putVarint(out, v.asArray().size());
      for (const Value& e : v.asArray())
        encodeValue(out, e, depth + 1);
      break;
    case Value::Type::kMap:
      out.push_back(kMap);
      putVarint(out, v.asMap().size());
      for (const auto& [k, e] : v.asMap()) {
        putBlob(out, k);
        encodeValue(out, e, depth + 1);
      }
      break;
    default:
      throw StoreError(ErrorCode::kInvalidArgument,
                       "a write marker (server timestamp, increment, field delete) cannot be "
                       "stored inside a value");
  }
}

// Walks the stored form from the front. Every read checks what is left and throws kCorrupt rather
// than reading past the end.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return pos_ == s_.size(); }
  uint8_t byte() {
    need(1);
    return static_cast<uint8_t>(s_[pos_++]);
  }
  uint64_t varint() {
    uint64_t v = 0;
    // At most ten bytes are read; a tenth byte that still says to continue is damage.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = byte();
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    fail();
  }
  uint64_t fixed64() {
    need(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
      v |= static_cast<uint64_t>(static_cast<uint8_t>(s_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return v;
  }
  std::string_view blob() {
    uint64_t n = varint();
    need(n);
    std::string_view r = s_.substr(pos_, n);
    pos_ += n;
    return r;
  }
  // Fails unless `count` elements of at least `each` bytes fit in what is left: a damaged
  // count must not reserve gigabytes.
  void fits(uint64_t count, uint64_t each) {
    // Dividing keeps the test free of overflow; e.g. with 10 bytes left and 2 per element, at most
    // 5 elements are allowed.
    if (count > (s_.size() - pos_) / each) fail();
  }
  [[noreturn]] static void fail() {
    throw StoreError(ErrorCode::kCorrupt, "stored document is damaged");
  }

 private:
  void need(uint64_t n) {
    // pos_ never passes the size, so the subtraction does not wrap.
    if (n > s_.size() - pos_) fail();
  }
  std::string_view s_;
  size_t pos_ = 0;
};

Map decodeEntries(Reader& r, int depth);

Value decodeValue(Reader& r, int depth) {
  if (depth > kMaxNestingDepth) Reader::fail();
  switch (r.byte()) {
    case kNull:
      return Value();
    case kFalse:
      return Value(false);
    case kTrue:
      return Value(true);
    case kInt:
      return Value(unzigzag(r.varint()));
    case kDouble:
      return Value(std::bit_cast<double>(r.fixed64()));
    case kTime: {
      int64_t s = unzigzag(r.varint());
      uint64_t n = r.varint();
      // The seconds are taken as stored; only the nanoseconds are range-checked.
      if (n >= 1'000'000'000) Reader::fail();
      return Value(Timestamp{s, static_cast<int32_t>(n)});
    }
    case kString:
      return Value(std::string(r.blob()));
    case kBytes: {
      std::string_view b = r.blob();
      return Value(Bytes(b.begin(), b.end()));
    }
    case kGeo: {
      double lat = std::bit_cast<double>(r.fixed64());
      double lon = std::bit_cast<double>(r.fixed64());
      return Value(GeoPoint{lat, lon});
    }
    case kArray: {
      uint64_t n = r.varint();
      // Each element takes at least its tag byte.
      r.fits(n, 1);
      Array a;
      a.reserve(n);
      for (uint64_t i = 0; i < n; ++i)
        a.push_back(decodeValue(r, depth + 1));
      return Value(std::move(a));
    }
    case kMap:
      return Value(decodeEntries(r, depth + 1));
    default:
      Reader::fail();
  }
}

// The entries of a map whose values sit at `depth`. Stored keys are unique, so they are
// appended as read; a repeated key means the bytes are damaged.
Map decodeEntries(Reader& r, int depth) {
  uint64_t n = r.varint();
  r.fits(n, 2);  // a key length and a value tag at least
  std::vector<Map::Entry> entries;
  entries.reserve(n);
  for (uint64_t i = 0; i < n; ++i) {
    std::string k(r.blob());
    Value v = decodeValue(r, depth);
    entries.emplace_back(std::move(k), std::move(v));
  }
  std::optional<Map> m = Map::fromEntries(std::move(entries));
  if (!m) Reader::fail();
  return std::move(*m);
}

// Key form tags, in the query order of types.
enum KeyTag : uint8_t {
  // The closing tag is below every value tag, so an array or map that is a prefix of a longer one
  // sorts first: [1] before [1, null].
  kKeyEnd = 0x01,    // closes an array or map
  kKeyEntry = 0x02,  // opens a map entry
  kKeyNull = 0x05,
  kKeyBool = 0x10,
  // NaN gets its own tag just below numbers, so it sorts before every number.
  kKeyNaN = 0x20,
  kKeyNumber = 0x21,
  kKeyTime = 0x30,
  kKeyString = 0x40,
  kKeyBytes = 0x50,
  kKeyGeo = 0x70,
  kKeyArray = 0x80,
  kKeyMap = 0x90,
};

// Most significant byte first, so byte order matches numeric order for unsigned values.
void putBigEndian(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out.push_back(static_cast<char>(v >> (8 * i)));
}

uint64_t sortableDouble(double d) {
  if (d == 0) d = 0;  // -0.0 and 0.0 are the same number
  uint64_t bits = std::bit_cast<uint64_t>(d);
  // Negative numbers have all their bits flipped, others only the sign bit, so unsigned comparison
  // follows numeric order. E.g. -1.0 gives 0x400F… and 1.0 gives 0xBFF0…, so -1.0 sorts first.
  return (bits & 0x8000000000000000ull) ? ~bits : bits ^ 0x8000000000000000ull;
}

// 0x00 is escaped as 00 FF and the end as 00 01, so no key is a prefix of a longer one.
void putEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    out.push_back(c);
    if (c == '\0') out.push_back('\xff');
  }
  // E.g. "a" ends as 61 00 01, and "a" followed by a zero byte as 61 00 FF 00 01, so the shorter
  // one sorts first.
  out.push_back('\0');
  out.push_back('\x01');
}

// For integers, exactDiff is the integer minus its double; doubles pass 0. E.g. 2^53+1 rounds to
// the double 2^53 with diff 1, so it sorts just after the double 2^53, whose diff is 0. Flipping
// the diff's sign bit makes negative diffs sort below positive ones.
void putNumberKey(std::string& out, double approx, __int128 exactDiff) {
  out.push_back(static_cast<char>(kKeyNumber));
  putBigEndian(out, sortableDouble(approx), 8);
  // Integers beyond 2^53 round to a neighbouring double; the remainder keeps them ordered
  // and distinct from that double.
  putBigEndian(out, static_cast<uint64_t>(static_cast<int64_t>(exactDiff)) ^ 0x8000000000000000ull,
               8);
}

}  // namespace

std::string encodeDocument(const Map& data) {
  std::string out;
  // The top level is laid out like a map's entries, which decodeEntries reads back at depth 0.
  putVarint(out, data.size());
  for (const auto& [k, v] : data) {
    putBlob(out, k);
    encodeValue(out, v, 0);
  }
  return out;
}

Map decodeDocument(std::string_view bytes) {
  Reader r(bytes);
  Map m = decodeEntries(r, 0);
  // Bytes left over after the last entry count as damage.
  if (!r.done()) Reader::fail();
  return m;
}

void appendKey(std::string& out, const Value& v) {
  switch (v.type()) {
    case Value::Type::kNull:
      out.push_back(static_cast<char>(kKeyNull));
      break;
    case Value::Type::kBoolean:
      out.push_back(static_cast<char>(kKeyBool));
      out.push_back(v.asBool() ? 1 : 0);
      break;
    case Value::Type::kInteger: {
      int64_t i = v.asInteger();
      double d = static_cast<double>(i);
      // The difference is taken in 128 bits because near the int64 limits it does not fit in 64:
      // INT64_MAX becomes the double 2^63, a diff of -1.
      putNumberKey(out, d, static_cast<__int128>(i) - static_cast<__int128>(d));
      break;
    }
    case Value::Type::kDouble: {
      double d = v.asDouble();
      if (std::isnan(d)) {
        out.push_back(static_cast<char>(kKeyNaN));
      } else {
        putNumberKey(out, d, 0);
      }
      break;
    }
    case Value::Type::kTimestamp:
      out.push_back(static_cast<char>(kKeyTime));
      // Flipping the sign bit of the seconds orders negative before positive; the nanoseconds
      // follow as four bytes.
      putBigEndian(out, static_cast<uint64_t>(v.asTimestamp().seconds) ^ 0x8000000000000000ull, 8);
      putBigEndian(out, static_cast<uint32_t>(v.asTimestamp().nanoseconds), 4);
      break;
    case Value::Type::kString:
      out.push_back(static_cast<char>(kKeyString));
      putEscaped(out, v.asString());
      break;
    case Value::Type::kBytes: {
      out.push_back(static_cast<char>(kKeyBytes));
      const Bytes& b = v.asBytes();
      putEscaped(out, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      break;
    }
    case Value::Type::kGeoPoint:
      out.push_back(static_cast<char>(kKeyGeo));
      putBigEndian(out, sortableDouble(v.asGeoPoint().latitude), 8);
      putBigEndian(out, sortableDouble(v.asGeoPoint().longitude), 8);
      break;
    case Value::Type::kArray:
      out.push_back(static_cast<char>(kKeyArray));
      for (const Value& e : v.asArray())
        appendKey(out, e);
      out.push_back(static_cast<char>(kKeyEnd));
      break;
    case Value::Type::kMap: {
      out.push_back(static_cast<char>(kKeyMap));
      std::vector<const Map::Entry*> entries;
      for (const auto& e : v.asMap())
        entries.push_back(&e);
      // Entries are sorted by key, so maps holding the same entries in a different order get the
      // same key.
      std::sort(entries.begin(), entries.end(),
                [](const Map::Entry* a, const Map::Entry* b) { return a->first < b->first; });
      for (const Map::Entry* e : entries) {
        // Each entry opens with a tag above the closing tag, so a map with fewer entries sorts
        // first when the rest match.
        out.push_back(static_cast<char>(kKeyEntry));
        putEscaped(out, e->first);
        appendKey(out, e->second);
      }
      out.push_back(static_cast<char>(kKeyEnd));
      break;
    }
    default:
      throw StoreError(ErrorCode::kInvalidArgument,
                       "a write marker (server timestamp, increment, field delete) is not a value "
                       "that can be compared or filtered on");
  }
}

const Value* lookup(const Map& data, const FieldPath& field) {
  const Map* m = &data;
  const auto& segs = field.segments();
  for (size_t i = 0; i < segs.size(); ++i) {
    // Walks one map per segment. A missing segment, or a non-map before the last segment, gives
    // nullptr, as does an empty path.
    const Value* v = m->find(segs[i]);
    if (!v) return nullptr;
    if (i + 1 == segs.size()) return v;
    if (v->type() != Value::Type::kMap) return nullptr;
    m = &v->asMap();
  }
  return nullptr;
}

void assign(Map& data, const FieldPath& field, Value v) {
  Map* m = &data;
  const auto& segs = field.segments();
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    Value* child = m->find(segs[i]);
    // A missing or non-map parent is replaced by an empty map, dropping its old value; e.g.
    // assigning a.b where a is 5 leaves a = {b: v}.
    if (!child || child->type() != Value::Type::kMap) {
      m->set(segs[i], Value(Map{}));
      // Fetched again through find so that m points at the map held inside data.
      child = m->find(segs[i]);
    }
    m = &child->asMap();
  }
  m->set(segs.back(), std::move(v));
}

void erase(Map& data, const FieldPath& field) {
  Map* m = &data;
  const auto& segs = field.segments();
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    Value* child = m->find(segs[i]);
    // Unlike assign, a missing or non-map parent ends the erase without changing anything.
    if (!child || child->type() != Value::Type::kMap) return;
    m = &child->asMap();
  }
  m->erase(segs.back());
}

}  // namespace store::detail
