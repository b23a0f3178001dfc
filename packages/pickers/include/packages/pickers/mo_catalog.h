// A message catalogue read from a compiled gettext (.mo) file: original text -> translation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace packages::pickers {

class MoCatalog {
 public:
  MoCatalog() = default;

  // Parses the bytes of a .mo file (either byte order). Throws toolkit::Error(format) when the
  // header or a string table points outside the data; nothing is half-loaded.
  static MoCatalog parse(std::string_view bytes);
  // Reads and parses a file. Throws toolkit::Error(io) when it cannot be read, (format) as parse.
  static MoCatalog load(const std::filesystem::path& file);

  // The translation of `original`, or nothing when the catalogue has none (or an empty one).
  // Plural entries answer with their singular form.
  std::optional<std::string_view> translate(std::string_view original) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, std::string> entries_;
};

}  // namespace packages::pickers
