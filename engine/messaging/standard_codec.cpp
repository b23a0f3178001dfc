/*
 * Encodes EncodableValue trees to a compact tagged byte format and decodes them back, along with
 * the method-call and reply-envelope layouts built on it. Each value is one type byte followed by
 * its payload, and strings, byte arrays, lists and maps carry a variable-length count. Writer
 * appends to a buffer that take() hands over. Reader walks a span with a cursor and throws
 * CodecError on truncation, an unknown tag, an oversized count or excess nesting. Every public
 * decoder ends with Reader::end, so leftover bytes are an error rather than ignored.
 */
#include "engine/messaging/standard_codec.h"

#include <bit>
#include <cstring>

namespace engine {

// Linear scan that returns the first entry whose key is a string equal to key. Non-string keys are
// skipped, duplicates after the first are never seen, and nullptr means no match.
const EncodableValue* findInMap(const EncodableMap& map, std::string_view key) {
  for (const auto& [k, v] : map) {
    if (const auto* s = k.getIf<std::string>(); s && *s == key) return &v;
  }
  return nullptr;
}

namespace standard_codec {
namespace {

// These tag values are the wire format pinned by the exact-byte tests; changing one breaks
// decoding of bytes from a separately built peer.
enum Type : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kDouble = 5,
  kString = 6,
  kBytes = 7,
  kList = 8,
  kMap = 9,
};

constexpr std::uint8_t kEnvelopeSuccess = 0;
constexpr std::uint8_t kEnvelopeError = 1;

class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(b); }
  // Seven bits per byte, low group first, with the high bit set while more follow. 300 is
  // 0b10'0101100, so it is written as 0xAC then 0x02, and 0 is the single byte 0x00.
  void size(std::uint64_t n) {
    do {
      std::uint8_t b = n & 0x7f;
      n >>= 7;
      if (n) b |= 0x80;
      byte(b);
    } while (n);
  }
  template <typename T>
  void fixed(T v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
      byte(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  void raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }
  void value(const EncodableValue& v) {
    // std::visit picks the write overload matching the variant's active type, so int32 and int64
    // keep their own tags.
    std::visit([this](const auto& x) { write(x); }, v.value);
  }
  ByteBuffer take() { return std::move(out_); }

 private:
  void write(std::monostate) { byte(kNull); }
  void write(bool b) { byte(b ? kTrue : kFalse); }
  void write(std::int32_t v) {
    byte(kInt32);
    fixed(v);
  }
  void write(std::int64_t v) {
    byte(kInt64);
    fixed(v);
  }
  void write(double v) {
    byte(kDouble);
    fixed(v);
  }
  void write(const std::string& s) {
    byte(kString);
    size(s.size());
    raw(s.data(), s.size());
  }
  void write(const EncodableBytes& b) {
    byte(kBytes);
    size(b.size());
    raw(b.data(), b.size());
  }
  void write(const EncodableList& l) {
    byte(kList);
    size(l.size());
    for (const auto& e : l)
      value(e);
  }
  // Entries are written in stored order, so two maps holding the same pairs in a different order
  // encode differently.
  void write(const EncodableMap& m) {
    byte(kMap);
    size(m.size());
    for (const auto& [k, v] : m) {
      value(k);
      value(v);
    }
  }

  ByteBuffer out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  std::uint8_t byte() {
    need(1);
    return in_[pos_++];
  }
  std::uint64_t size() {
    std::uint64_t n = 0;
    // At most ten bytes are read (shifts 0 to 63); an eleventh continuation byte makes the prefix
    // too long rather than reading on.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = byte();
      n |= std::uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return n;
    }
    throw CodecError("length prefix too long");
  }
  // A count of elements, each at least one byte long, cannot exceed what is left; checking that
  // first keeps a hostile length from reserving gigabytes.
  std::size_t count() {
    std::uint64_t n = size();
    if (n > remaining()) throw CodecError("length exceeds message");
    return static_cast<std::size_t>(n);
  }
  template <typename T>
  T fixed() {
    need(sizeof(T));
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= std::uint64_t(in_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    T v;
    std::memcpy(&v, &bits, sizeof(T));
    return v;
  }
  std::string string() {
    std::size_t n = count();
    // count() has already ensured that n bytes remain, so this slice stays inside the span.
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  EncodableValue value(int depth = 0) {
    // Depth grows by one per list or map level, and the check runs before the tag is read. The
    // recursion, and so the stack, therefore stops at kMaxDepth + 1 levels however deep the input
    // claims to go.
    if (depth > kMaxDepth) throw CodecError("message nested too deeply");
    switch (byte()) {
      case kNull:
        return {};
      case kTrue:
        return true;
      case kFalse:
        return false;
      case kInt32:
        return fixed<std::int32_t>();
      case kInt64:
        return fixed<std::int64_t>();
      case kDouble:
        return fixed<double>();
      case kString:
        return string();
      case kBytes: {
        std::size_t n = count();
        EncodableBytes b(in_.begin() + pos_, in_.begin() + pos_ + n);
        pos_ += n;
        return b;
      }
      case kList: {
        std::size_t n = count();
        EncodableList l;
        l.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
          l.push_back(value(depth + 1));
        return l;
      }
      case kMap: {
        std::size_t n = count();
        EncodableMap m;
        m.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          // The key is read into its own variable first because the evaluation order of
          // emplace_back's arguments is unspecified; reading it inline could take the value's
          // bytes as the key.
          EncodableValue k = value(depth + 1);
          m.emplace_back(std::move(k), value(depth + 1));
        }
        return m;
      }
      default:
        throw CodecError("unknown value type");
    }
  }
  void end() const {
    if (pos_ != in_.size()) throw CodecError("trailing bytes after message");
  }
  std::size_t remaining() const { return in_.size() - pos_; }

 private:
  void need(std::size_t n) const {
    if (remaining() < n) throw CodecError("message truncated");
  }
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

}  // namespace

ByteBuffer encode(const EncodableValue& value) {
  Writer w;
  w.value(value);
  return w.take();
}

EncodableValue decode(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  EncodableValue v = r.value();
  r.end();
  return v;
}

ByteBuffer encodeMethodCall(const MethodCall& call) {
  Writer w;
  w.value(EncodableValue(call.method));
  w.value(call.arguments);
  return w.take();
}

MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  EncodableValue method = r.value();
  if (!method.is<std::string>()) throw CodecError("method name is not a string");
  // Braced initialization evaluates left to right, so the arguments are read after the name.
  MethodCall call{method.get<std::string>(), r.value()};
  r.end();
  return call;
}

ByteBuffer encodeSuccessEnvelope(const EncodableValue& result) {
  Writer w;
  w.byte(kEnvelopeSuccess);
  w.value(result);
  return w.take();
}

ByteBuffer encodeErrorEnvelope(const MethodError& error) {
  Writer w;
  w.byte(kEnvelopeError);
  w.value(EncodableValue(error.code));
  w.value(EncodableValue(error.message));
  w.value(error.details);
  return w.take();
}

MethodReply decodeEnvelope(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  MethodReply reply;
  switch (r.byte()) {
    case kEnvelopeSuccess:
      reply.value = r.value();
      break;
    case kEnvelopeError: {
      EncodableValue code = r.value();
      EncodableValue message = r.value();
      // Code and message must both be strings; details may be any value, including null.
      if (!code.is<std::string>() || !message.is<std::string>()) {
        throw CodecError("error envelope without code or message");
      }
      reply.error = MethodError{code.get<std::string>(), message.get<std::string>(), r.value()};
      break;
    }
    default:
      throw CodecError("unknown envelope kind");
  }
  r.end();
  return reply;
}

}  // namespace standard_codec
}  // namespace engine
