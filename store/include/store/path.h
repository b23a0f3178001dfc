#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace store {

class DocumentPath;

// A collection or sub-collection: an odd number of segments ("Users",
// "Connections/u1/Matches"). Construction validates and throws StoreError(kInvalidArgument).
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
// sub-collection need not exist. Construction validates and throws StoreError(kInvalidArgument).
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
// Empty segments are refused with StoreError(kInvalidArgument).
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

// A new document id: 20 characters of [A-Za-z0-9] from the system's secure random source.
// Thread-safe. Throws StoreError(kIo) when the random source cannot be read.
std::string generateDocumentId();

// True for well-formed UTF-8: no overlong forms, no surrogates (U+D800..U+DFFF), nothing above
// U+10FFFF, no truncated sequence. Every path segment and field name must pass.
bool isValidUtf8(std::string_view s);

// Longest accepted document id or collection id, in bytes.
inline constexpr size_t kMaxSegmentBytes = 1500;

}  // namespace store
