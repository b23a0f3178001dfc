/*
 * Reads a GNU gettext .mo message catalogue into a map from each original message to its
 * translation. Reader wraps the raw bytes, uses the magic number to learn the byte order, and
 * range-checks every 32-bit word and every (length, offset) string descriptor it reads. parse
 * walks the original and translation tables side by side. load reads a whole file into memory and
 * hands it to parse. Entries are copied into owned strings, so the catalogue does not depend on
 * the input buffer.
 */
#include "packages/pickers/mo_catalog.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "toolkit/async/error.h"

namespace packages::pickers {

namespace {

using toolkit::Error;
using toolkit::ErrorKind;

// The .mo magic as rawWord reads it. The swapped value means the file uses the other byte order.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {
    // Twenty bytes covers the magic plus the header words up to offset 16.
    if (bytes_.size() < 20) throw Error(ErrorKind::format, "message catalogue: too short");
    const std::uint32_t magic = rawWord(0);
    if (magic == kMagicSwapped) {
      swapped_ = true;
    } else if (magic != kMagic) {
      throw Error(ErrorKind::format, "message catalogue: not a .mo file");
    }
  }

  std::uint32_t word(std::size_t offset) const {
    const std::uint32_t w = rawWord(offset);
    if (!swapped_) return w;
    // Reverses the four bytes of the word.
    return (w >> 24) | ((w >> 8) & 0xff00) | ((w << 8) & 0xff0000) | (w << 24);
  }

  // The string described by the (length, offset) pair at `descriptor`.
  std::string_view string(std::size_t descriptor) const {
    // Kept as 64-bit, so offset + length cannot wrap around for any pair of 32-bit values.
    const std::uint64_t length = word(descriptor);
    const std::uint64_t offset = word(descriptor + 4);
    if (offset + length > bytes_.size()) {
      throw Error(ErrorKind::format, "message catalogue: string outside the file");
    }
    return bytes_.substr(offset, length);
  }

 private:
  std::uint32_t rawWord(std::size_t offset) const {
    if (offset + 4 > bytes_.size()) {
      throw Error(ErrorKind::format, "message catalogue: table outside the file");
    }
    std::uint32_t w = 0;
    // Builds the word least-significant byte first, so the bytes 01 02 03 04 read as 0x04030201.
    for (int i = 3; i >= 0; --i)
      w = (w << 8) | static_cast<unsigned char>(bytes_[offset + i]);
    return w;
  }

  std::string_view bytes_;
  bool swapped_ = false;
};

}  // namespace

MoCatalog MoCatalog::parse(std::string_view bytes) {
  const Reader reader(bytes);
  // The header gives the entry count at offset 8, the originals table at 12 and the translations
  // table at 16.
  const std::uint64_t count = reader.word(8);
  const std::uint64_t originals = reader.word(12);
  const std::uint64_t translations = reader.word(16);
  // Each entry needs an 8-byte descriptor, so a count above size/8 cannot fit in the file. It is
  // rejected before reserve allocates for it.
  if (count > bytes.size() / 8) throw Error(ErrorKind::format, "message catalogue: bad count");
  MoCatalog catalog;
  catalog.entries_.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view original = reader.string(originals + i * 8);
    std::string_view translation = reader.string(translations + i * 8);
    // Plural entries hold their forms separated by NUL; the first form is the singular.
    original = original.substr(0, original.find('\0'));
    translation = translation.substr(0, translation.find('\0'));
    // The empty original carries the catalogue's header, not a message.
    if (original.empty() || translation.empty()) continue;
    catalog.entries_.emplace(std::string(original), std::string(translation));
  }
  return catalog;
}

MoCatalog MoCatalog::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error(ErrorKind::io, "cannot read message catalogue " + file.string());
  std::ostringstream data;
  data << in.rdbuf();
  return parse(data.str());
}

std::optional<std::string_view> MoCatalog::translate(std::string_view original) const {
  const auto it = entries_.find(std::string(original));
  if (it == entries_.end()) return std::nullopt;
  // The view points into the catalogue's own storage, so it stays valid while the catalogue lives
  // and is not changed.
  return std::string_view(it->second);
}

}  // namespace packages::pickers
