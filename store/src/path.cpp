/*
 * Checks and builds slash-separated collection and document paths and dot-separated field paths,
 * each kept as a vector of segments. The constructors that take raw segments validate them and
 * throw StoreError(kInvalidArgument). The Checked-tag constructors skip validation, so doc(),
 * collection() and parent() can derive a neighbouring path while checking only the segment they
 * add. A collection path has an odd number of segments and a document path an even one, so
 * appending or dropping one segment switches the kind. The file also provides UTF-8 validation and
 * random 20-character document ids read from getrandom.
 */
#include "store/path.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "store/error.h"

namespace store {
namespace {

// Why the segment cannot be part of a path, or nullptr when it can.
const char* segmentFault(const std::string& seg) {
  // The rules are tried in order and the first one broken is reported.
  if (seg.empty()) return "empty segment";
  if (seg == ".") return "segment \".\" is not allowed";
  if (seg == "..") return "segment \"..\" is not allowed";
  // The limit counts bytes, not characters, so a segment of multi-byte characters reaches it
  // sooner.
  if (seg.size() > kMaxSegmentBytes) return "segment longer than 1500 bytes";
  if (seg.find('/') != std::string::npos) return "segment contains '/'";
  if (seg.find('\0') != std::string::npos) return "segment contains a NUL character";
  if (!isValidUtf8(seg)) return "segment is not valid UTF-8";
  return nullptr;
}

// Always returns at least one element. An empty input gives one empty segment, and a leading,
// trailing or doubled separator gives empty segments, which the callers' checks then refuse. For
// example, "a//b" becomes {"a", "", "b"}.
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

// Joins the segments with sep between them, so split(join(v, sep), sep) gives v back whenever no
// segment contains sep.
std::string join(const std::vector<std::string>& segs, char sep) {
  std::string s;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i) s.push_back(sep);
    s += segs[i];
  }
  return s;
}

// The message shows the whole path, not only the faulty segment.
[[noreturn]] void badPath(const std::vector<std::string>& segs, const char* why) {
  throw StoreError(ErrorCode::kInvalidArgument, "invalid path \"" + join(segs, '/') + "\": " + why);
}

// Checks the segments from `from` on; those before it were checked already.
void checkPath(const std::vector<std::string>& segs, bool document, size_t from = 0) {
  // split never returns an empty vector, so this only catches a constructor that is handed an
  // empty vector directly.
  if (segs.empty()) {
    throw StoreError(ErrorCode::kInvalidArgument, "invalid path: no segments");
  }
  // Segments before `from` are skipped, but the parity test below always covers the whole path.
  for (size_t i = from; i < segs.size(); ++i)
    if (const char* why = segmentFault(segs[i])) badPath(segs, why);
  // "users" has 1 segment and is a collection, "users/alice" has 2 and is a document, and
  // "users/alice/msgs" has 3 and is a collection again.
  bool even = segs.size() % 2 == 0;
  if (document && !even) {
    throw StoreError(ErrorCode::kInvalidArgument,
                     "invalid document path \"" + join(segs, '/') +
                         "\": a document path has an even number of segments");
  }
  if (!document && even) {
    throw StoreError(ErrorCode::kInvalidArgument,
                     "invalid collection path \"" + join(segs, '/') +
                         "\": a collection path has an odd number of segments");
  }
}

}  // namespace

CollectionPath CollectionPath::parse(std::string_view slashed) {
  return CollectionPath(split(slashed, '/'));
}
CollectionPath::CollectionPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
  checkPath(segments_, false);
}
std::string CollectionPath::str() const {
  return join(segments_, '/');
}
// Does no validation: callers must pass segments that are already valid and odd in number.
CollectionPath::CollectionPath(Checked, std::vector<std::string> segments)
    : segments_(std::move(segments)) {}
DocumentPath CollectionPath::doc(std::string_view id) const {
  std::vector<std::string> segs;
  segs.reserve(segments_.size() + 1);
  segs = segments_;
  segs.emplace_back(id);
  // Only the new id is validated. An odd-length collection plus one segment is always even, so the
  // parity test passes.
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
// A valid document path has an even number of segments, at least two, so dropping the id leaves an
// odd count of one or more with no need to check it again.
CollectionPath DocumentPath::parent() const {
  return CollectionPath(CollectionPath::Checked{},
                        std::vector<std::string>(segments_.begin(), segments_.end() - 1));
}
CollectionPath DocumentPath::collection(std::string_view id) const {
  std::vector<std::string> segs;
  segs.reserve(segments_.size() + 1);
  segs = segments_;
  segs.emplace_back(id);
  // The document's segments are already valid, so only the new collection id is checked, and even
  // plus one always gives an odd count.
  checkPath(segs, false, segs.size() - 1);
  return CollectionPath(CollectionPath::Checked{}, std::move(segs));
}
std::string DocumentPath::str() const {
  return join(segments_, '/');
}

// Field segments are looser than path segments: only empty segments and invalid UTF-8 are refused,
// so "a.b" gives {"a", "b"} while "a..b" and "" throw.
FieldPath FieldPath::parse(std::string_view dotted) {
  return FieldPath(split(dotted, '.'));
}
FieldPath::FieldPath(std::vector<std::string> segments) : segments_(std::move(segments)) {
  if (segments_.empty()) throw StoreError(ErrorCode::kInvalidArgument, "empty field path");
  for (const auto& s : segments_) {
    if (s.empty()) {
      throw StoreError(ErrorCode::kInvalidArgument,
                       "invalid field path \"" + join(segments_, '.') + "\": empty segment");
    }
    if (!isValidUtf8(s)) {
      throw StoreError(ErrorCode::kInvalidArgument,
                       "invalid field path \"" + join(segments_, '.') + "\": not valid UTF-8");
    }
  }
}
std::string FieldPath::str() const {
  return join(segments_, '.');
}

// Applies the standard UTF-8 rules. It refuses overlong forms through `min`, UTF-16 surrogates
// (D800..DFFF) and code points above 10FFFF.
bool isValidUtf8(std::string_view s) {
  // A continuation byte has the top two bits 10. The bounds test makes a sequence cut off at the
  // end of the string fail.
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
      // E0 is accepted here, and its overlong forms are caught later. E0 80 80 decodes to 0, which
      // is below 0x800, so it is refused.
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
    // F4 90 80 80 decodes to 0x110000, which is above 0x10FFFF, so it is refused even though F4
    // passed the lead-byte test.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

// Builds a 20-character id over a 62-symbol alphabet, keeping only the random bytes that pass
// rejection sampling.
std::string generateDocumentId() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  while (id.size() < 20) {
    unsigned char buf[32];
    // getrandom may return fewer bytes than asked. The inner loop uses only the n it got, and the
    // outer loop asks again until 20 characters are collected.
    ssize_t n = getrandom(buf, sizeof buf, 0);
    if (n < 0) {
      // A call interrupted by a signal is simply retried.
      if (errno == EINTR) continue;
      throw StoreError(ErrorCode::kIo, "cannot read the system random source");
    }
    for (ssize_t i = 0; i < n && id.size() < 20; ++i) {
      // 62 * 4 = 248: rejecting the bytes above keeps every character equally likely.
      if (buf[i] < 248) id.push_back(kAlphabet[buf[i] % 62]);
    }
  }
  return id;
}

}  // namespace store
