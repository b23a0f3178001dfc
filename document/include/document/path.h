#pragma once

// Paths of collections, documents and fields, and new document ids: the one check of each,
// used by the app-side clients before a call and by the store before a write.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace document {

class DocumentPath;

// A collection or sub-collection: an odd number of segments ("Users",
// "Connections/u1/Matches"). Construction validates and throws Error(kInvalidArgument).
class CollectionPath {
 public:
  static CollectionPath parse(std::string_view slashed);
  explicit CollectionPath(std::vector<std::string> segments);

  const std::vector<std::string>& segments() const { return segments_; }
  const std::string& id() const { return segments_.back(); }  // the last segment
  std::string str() const;                                    // segments joined by '/'
  DocumentPath doc(std::string_view id) const;                // validates the id
  bool operator==(const CollectionPath&) const = default;

 private:
  friend class DocumentPath;
  struct Checked {};
  CollectionPath(Checked, std::vector<std::string> segments);  // segments known to be valid
  std::vector<std::string> segments_;
};

// A document: an even number of segments ("Users/abc"). The parent documents of a
// sub-collection need not exist. Construction validates and throws Error(kInvalidArgument).
class DocumentPath {
 public:
  static DocumentPath parse(std::string_view slashed);
  explicit DocumentPath(std::vector<std::string> segments);

  const std::vector<std::string>& segments() const { return segments_; }
  const std::string& id() const { return segments_.back(); }
  CollectionPath parent() const;
  CollectionPath collection(std::string_view id) const;  // a sub-collection of this document
  std::string str() const;
  bool operator==(const DocumentPath&) const = default;

 private:
  friend class CollectionPath;
  struct Checked {};
  DocumentPath(Checked, std::vector<std::string> segments);  // segments known to be valid
  std::vector<std::string> segments_;
};

// A field inside a document, dotted for nested maps ("user_settings.user_max_distance").
// Empty segments are refused with Error(kInvalidArgument).
class FieldPath {
 public:
  static FieldPath parse(std::string_view dotted);
  explicit FieldPath(std::vector<std::string> segments);

  const std::vector<std::string>& segments() const { return segments_; }
  std::string str() const;
  bool operator==(const FieldPath&) const = default;
  auto operator<=>(const FieldPath&) const = default;

 private:
  std::vector<std::string> segments_;
};

// The checks the constructors above make, on the slashed or dotted form without building a
// path: each throws Error(kInvalidArgument) as parse would.
void checkDocumentPath(std::string_view slashed);
void checkCollectionPath(std::string_view slashed);
void checkFieldPath(std::string_view dotted);
// One document id or collection id, as CollectionPath::doc and DocumentPath::collection check it.
void checkId(std::string_view id);

// A new document id: 20 characters of [A-Za-z0-9] from the system's secure random source.
// Thread-safe. Throws Error(kIo) when the random source cannot be read.
std::string generateDocumentId();

// True for well-formed UTF-8: no overlong forms, no surrogates (U+D800..U+DFFF), nothing above
// U+10FFFF, no truncated sequence. Every path segment and field name must pass.
bool isValidUtf8(std::string_view s);

// Longest accepted document id or collection id, in bytes.
inline constexpr size_t kMaxSegmentBytes = 1500;

}  // namespace document
