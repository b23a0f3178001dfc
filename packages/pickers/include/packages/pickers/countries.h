// Countries with their flags, dialling codes and names in English, Thai and Khmer, read from the
// system's ISO 3166 tables (iso-codes) and the phone-number metadata (libphonenumber).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace packages::pickers {

struct Country {
  std::string code;      // ISO 3166-1 alpha-2, upper case: "TH"
  std::string dialCode;  // "+66"
  std::string flag;      // the flag emoji
  std::string nameEn;    // "Thailand"
  std::string nameTh;    // "ไทย"; the English name when the table has no translation
  std::string nameKm;    // "ថៃ"; the English name when the table has no translation

  // The name in a language: "th" Thai, "km" or "kh" Khmer, anything else English.
  const std::string& name(std::string_view languageCode) const;
  friend bool operator==(const Country&, const Country&) = default;
};

// Where the tables are read from; the defaults are the installed system files.
struct CountrySources {
  std::filesystem::path isoJson = "/usr/share/iso-codes/json/iso_3166-1.json";
  std::filesystem::path thaiCatalog = "/usr/share/locale/th/LC_MESSAGES/iso_3166-1.mo";
  std::filesystem::path khmerCatalog = "/usr/share/locale/km/LC_MESSAGES/iso_3166-1.mo";
};

// An immutable table of the countries that have a dialling code, sorted by English name.
class CountryTable {
 public:
  // Reads the tables. Throws toolkit::Error(io) when the ISO file cannot be read and
  // (format) when it is not the expected JSON; a missing or damaged translation catalogue only
  // leaves the English names in its place. Countries without a dialling code (Antarctica, ...)
  // are left out, since choosing them could yield no code.
  static CountryTable load(const CountrySources& sources = {});
  // The system table, loaded on first use and kept for the process. Throws as load() (and again
  // on the next call) when the system files are missing. Any thread.
  static const CountryTable& system();

  const std::vector<Country>& countries() const { return countries_; }
  // The country of an alpha-2 code (any case), or null.
  const Country* findByCode(std::string_view code) const;
  // As findByCode, also finding the territories left out for lack of a dialling code (their
  // dialCode is empty): for naming a place's country.
  const Country* findAnyByCode(std::string_view code) const;
  // The countries whose name in any of the three languages contains the query (ignoring case and
  // Latin accents), whose code equals it, or whose dialling code starts with it ("+66", "66").
  // Surrounding white space is ignored; an empty query gives every country. Table order.
  std::vector<const Country*> search(std::string_view query) const;

 private:
  struct Entry {
    std::string foldedNames;  // the three folded names, separated by newlines
  };
  std::vector<Country> countries_;
  std::vector<Entry> index_;
  std::vector<Country> withoutDialCode_;
};

}  // namespace packages::pickers
