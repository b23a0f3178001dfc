/*
 * Builds and validates slash-separated collection and document paths, dot-separated field paths
 * and single ids, and generates random document ids. A path built from segments checks every
 * segment and then the parity of the segment count. The Checked constructors skip checking, for
 * callers such as doc() and collection() that extend an already valid path and so check only the
 * new segment. The check* functions apply the same rules to the joined string without building a
 * vector. Every failure throws Error with kInvalidArgument, except a failing random source, which
 * throws kIo.
 */
#include "document/path.h"

#include <cerrno>
#include <cstdint>

#if defined(__linux__)
#include <sys/random.h>
#else
#include <random>
#endif

#include "document/error.h"

namespace document {
namespace {

// Why the segment cannot be part of a path, or nullptr when it can.
const char* segmentFault(std::string_view seg) {
  // The order of checks decides the message. A segment that is too long and also contains '/' is
  // reported as too long.
  if (seg.empty()) return "empty segment";
  if (seg == ".") return "segment \".\" is not allowed";
  if (seg == "..") return "segment \"..\" is not allowed";
  // The limit counts bytes, not characters.
  if (seg.size() > kMaxSegmentBytes) return "segment longer than 1500 bytes";
  if (seg.find('/') != std::string_view::npos) return "segment contains '/'";
  if (seg.find('\0') != std::string_view::npos) return "segment contains a NUL character";
  if (!isValidUtf8(seg)) return "segment is not valid UTF-8";
  return nullptr;
}

// Always returns at least one segment. An empty input gives one empty segment, and "a//b" gives
// "a", "", "b"; segmentFault later refuses the empty ones.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t p = s.find(sep, start);
    out.emplace_back(s.substr(start, p == std::string_view::npos ? s.size() - start : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

// Inverse of split for the same separator; used to build error text and str().
std::string join(const std::vector<std::string>& segs, char sep) {
  std::string s;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i) s.push_back(sep);
    s += segs[i];
  }
  return s;
}

[[noreturn]] void badPath(std::string_view slashed, const char* why) {
  throw Error(ErrorCode::kInvalidArgument, "invalid path \"" + std::string(slashed) + "\": " + why);
}

// Documents have an even number of segments, collections an odd one.
bool parityFits(size_t segments, bool document) {
  return (segments % 2 == 0) == document;
}

[[noreturn]] void badParity(std::string_view slashed, bool document) {
  throw Error(ErrorCode::kInvalidArgument,
              document ? "invalid document path \"" + std::string(slashed) +
                             "\": a document path has an even number of segments"
                       : "invalid collection path \"" + std::string(slashed) +
                             "\": a collection path has an odd number of segments");
}

// Checks the segments from `from` on; those before it were checked already.
void checkPath(const std::vector<std::string>& segs, bool document, size_t from = 0) {
  // split never returns an empty vector, so only a direct segment-vector constructor can reach
  // this.
  if (segs.empty()) {
    throw Error(ErrorCode::kInvalidArgument, "invalid path: no segments");
  }
  for (size_t i = from; i < segs.size(); ++i)
    if (const char* why = segmentFault(segs[i])) badPath(join(segs, '/'), why);
  // Parity is checked only after every segment passes, so a segment fault is reported first.
  if (!parityFits(segs.size(), document)) badParity(join(segs, '/'), document);
}

// The same check on the slashed form, without splitting it.
void checkSlashed(std::string_view slashed, bool document) {
  // `segments` counts slashes, so the path has segments + 1 segments.
  size_t segments = 0;
  for (size_t start = 0;; ++segments) {
    const size_t slash = slashed.find('/', start);
    // When no slash is left, slash - start is huge and substr clamps it to the rest of the string.
    const std::string_view seg = slashed.substr(start, slash - start);
    if (const char* why = segmentFault(seg)) badPath(slashed, why);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // For example, "users/alice" has one slash and so two segments: valid as a document path,
  // refused as a collection path.
  if (!parityFits(segments + 1, document)) badParity(slashed, document);
}

// Why a field path segment cannot be one, or nullptr.
const char* fieldSegmentFault(std::string_view seg) {
  // Field segments only need to be non-empty and valid UTF-8. '/', NUL and any length are allowed.
  if (seg.empty()) return "empty segment";
  if (!isValidUtf8(seg)) return "not valid UTF-8";
  return nullptr;
}

[[noreturn]] void badFieldPath(std::string_view dotted, const char* why) {
  throw Error(ErrorCode::kInvalidArgument,
              "invalid field path \"" + std::string(dotted) + "\": " + why);
}

}  // namespace

// Splits the string and then relies on the checking constructor.
CollectionPath CollectionPath::parse(std::string_view slashed) {
  return CollectionPath(split(slashed, '/'));
}
CollectionPath::CollectionPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
  checkPath(segments_, false);
}
std::string CollectionPath::str() const {
  return join(segments_, '/');
}
// Skips validation; the caller must pass segments already known to be valid.
CollectionPath::CollectionPath(Checked, std::vector<std::string> segments)
    : segments_(std::move(segments)) {}
DocumentPath CollectionPath::doc(std::string_view id) const {
  std::vector<std::string> segs;
  segs.reserve(segments_.size() + 1);
  segs = segments_;
  segs.emplace_back(id);
  checkPath(segs, true, segs.size() - 1);  // this collection's own segments are valid
  return DocumentPath(DocumentPath::Checked{}, std::move(segs));
}

DocumentPath DocumentPath::parse(std::string_view slashed) {
  return DocumentPath(split(slashed, '/'));
}
DocumentPath::DocumentPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
  checkPath(segments_, true);
}
DocumentPath::DocumentPath(Checked, std::vector<std::string> segments)
    : segments_(std::move(segments)) {}
// A valid document path has an even count of at least two, so dropping the last segment leaves an
// odd count of at least one, which is a valid collection path without rechecking.
CollectionPath DocumentPath::parent() const {
  return CollectionPath(CollectionPath::Checked{},
                        std::vector<std::string>(segments_.begin(), segments_.end() - 1));
}
CollectionPath DocumentPath::collection(std::string_view id) const {
  std::vector<std::string> segs;
  segs.reserve(segments_.size() + 1);
  segs = segments_;
  segs.emplace_back(id);
  // Only the new id is checked. An even count plus one is always odd, so the parity check passes.
  checkPath(segs, false, segs.size() - 1);
  return CollectionPath(CollectionPath::Checked{}, std::move(segs));
}
std::string DocumentPath::str() const {
  return join(segments_, '/');
}

FieldPath FieldPath::parse(std::string_view dotted) {
  // "a..b" splits into "a", "", "b", and the constructor refuses the empty segment.
  return FieldPath(split(dotted, '.'));
}
FieldPath::FieldPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
  // Reachable only through the segment constructor, since split never yields an empty vector.
  if (segments_.empty()) throw Error(ErrorCode::kInvalidArgument, "empty field path");
  for (const auto& s : segments_)
    if (const char* why = fieldSegmentFault(s)) badFieldPath(join(segments_, '.'), why);
}
std::string FieldPath::str() const {
  return join(segments_, '.');
}

// The same rules as DocumentPath's constructor, applied without building segments.
void checkDocumentPath(std::string_view slashed) {
  checkSlashed(slashed, true);
}

void checkCollectionPath(std::string_view slashed) {
  checkSlashed(slashed, false);
}

// Applies the single-segment rules and no parity check.
void checkId(std::string_view id) {
  if (const char* why = segmentFault(id)) {
    throw Error(ErrorCode::kInvalidArgument, "invalid id \"" + std::string(id) + "\": " + why);
  }
}

void checkFieldPath(std::string_view dotted) {
  // Mirrors the FieldPath constructor on the dotted string. For example, "a.b." fails on its empty
  // last segment.
  for (size_t start = 0;;) {
    const size_t dot = dotted.find('.', start);
    if (const char* why = fieldSegmentFault(dotted.substr(start, dot - start)))
      badFieldPath(dotted, why);
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}

// Refuses overlong forms, surrogates and code points above 0x10FFFF. For example, E0 80 80 decodes
// to 0, which is below 0x800 and so refused; ED A0 80 decodes to 0xD800, a surrogate, and is also
// refused.
bool isValidUtf8(std::string_view s) {
  // The bounds test makes a sequence cut off at the end of the string fail instead of reading past
  // it.
  auto cont = [&](size_t i) { return i < s.size() && (static_cast<uint8_t>(s[i]) & 0xc0) == 0x80; };
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp, min;
    if (c >= 0xc2 && c <= 0xdf) {
      n = 2, cp = c & 0x1f, min = 0x80;
    } else if ((c & 0xf0) == 0xe0) {
      n = 3, cp = c & 0x0f, min = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;  // a continuation byte, C0/C1 (always overlong) or F5..FF
    }
    for (size_t k = 1; k < n; ++k) {
      if (!cont(i + k)) return false;
      cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

namespace {

// Fills buf from the system's secure random source.
void secureRandom(unsigned char* buf, size_t size) {
#if defined(__linux__)
  // getrandom may fill only part of the buffer or be interrupted, so it is called again until
  // every byte is filled.
  while (size > 0) {
    const ssize_t n = getrandom(buf, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(ErrorCode::kIo, "cannot read the system random source");
    }
    buf += n;
    size -= static_cast<size_t>(n);
  }
#else
  // Each call's result is narrowed, so only its low byte is kept.
  std::random_device source;
  for (size_t i = 0; i < size; ++i)
    buf[i] = static_cast<unsigned char>(source());
#endif
}

}  // namespace

// Builds a 20-character id from the 62-character alphabet, drawing 32 random bytes per round.
std::string generateDocumentId() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  // About 31 of every 32 bytes are accepted (248 of 256), so one round almost always fills the id;
  // more rounds run only if too many bytes are rejected.
  while (id.size() < 20) {
    unsigned char buf[32];
    secureRandom(buf, sizeof buf);
    for (unsigned char b : buf) {
      // 62 * 4 = 248: rejecting the bytes above keeps every character equally likely.
      if (b < 248 && id.size() < 20) id.push_back(kAlphabet[b % 62]);
    }
  }
  return id;
}

}  // namespace document
