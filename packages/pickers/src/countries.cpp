/*
 * Builds the country table from the ISO 3166 JSON file, optional Thai and Khmer gettext catalogues
 * and libphonenumber's dialling codes. Each JSON entry becomes a Country, and it is filed in
 * countries_ when it has a dialling code or in withoutDialCode_ when it has none. countries_ is
 * then sorted by folded English name. index_ is built after the sort, so index_[i] always holds
 * the folded names of countries_[i], and search relies on that pairing. Lookups and searches are
 * linear scans over these vectors.
 */
#include "packages/pickers/countries.h"

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "packages/pickers/mo_catalog.h"
#include "search_text.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/foundation/text_utils.h"

namespace packages::pickers {

namespace {

using toolkit::Error;
using toolkit::ErrorKind;

// Only ASCII letters change; other bytes, including UTF-8 sequences, pass through untouched.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Only toolkit::Error is caught: a missing or damaged catalogue is logged and gives nullopt, so
// the names fall back to English.
std::optional<MoCatalog> loadCatalog(const std::filesystem::path& file) {
  try {
    return MoCatalog::load(file);
  } catch (const Error& e) {
    toolkit::debugLog("Country names: " + std::string(e.what()) + "; using English names");
    return std::nullopt;
  }
}

// Gives the catalogue's translation when there is one, and `fallback` when the catalogue is absent
// or has no entry.
std::string translated(const std::optional<MoCatalog>& catalog, const std::string& englishKey,
                       const std::string& fallback) {
  if (!catalog) return fallback;
  if (auto t = catalog->translate(englishKey)) return std::string(*t);
  return fallback;
}

// An unopenable file raises io, and a JSON parse error is rethrown as format with the file name.
nlohmann::json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw Error(ErrorKind::io, "cannot read country table " + file.string());
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw Error(ErrorKind::format, "country table " + file.string() + ": " + e.what());
  }
}

// The dialling codes by region. The supported-region list is asked first because the library
// logs a complaint for every region it does not know.
std::string dialCodeOf(const std::set<std::string>& regions, const std::string& code) {
  if (!regions.contains(code)) return {};
  const int number =
      i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(code);
  // A result of 0 or less gives an empty code; 66 becomes "+66".
  return number > 0 ? "+" + std::to_string(number) : std::string();
}

}  // namespace

const std::string& Country::name(std::string_view languageCode) const {
  if (languageCode == "th") return nameTh;
  if (languageCode == "km" || languageCode == "kh") return nameKm;
  return nameEn;
}

CountryTable CountryTable::load(const CountrySources& sources) {
  const nlohmann::json root = readJson(sources.isoJson);
  const auto list = root.find("3166-1");
  if (list == root.end() || !list->is_array()) {
    throw Error(ErrorKind::format,
                "country table " + sources.isoJson.string() + ": no \"3166-1\" list");
  }
  const auto thai = loadCatalog(sources.thaiCatalog);
  const auto khmer = loadCatalog(sources.khmerCatalog);
  std::set<std::string> regions;
  i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);

  CountryTable table;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    // Missing keys default to "", and the size check below then drops such entries.
    const std::string code = upper(item.value("alpha_2", ""));
    const std::string isoName = item.value("name", "");
    if (code.size() != 2 || isoName.empty()) continue;
    // The common name ("Bolivia") is what people look for; the translations are keyed by it
    // when it exists.
    const std::string english = item.value("common_name", isoName);
    Country c{.code = code,
              .dialCode = dialCodeOf(regions, code),
              .flag = item.value("flag", ""),
              .nameEn = english};
    // Lookup order is the common name, then the ISO name, then English: if Thai has no entry for
    // the common name, the entry for the ISO name is tried next.
    c.nameTh = translated(thai, english, translated(thai, isoName, english));
    c.nameKm = translated(khmer, english, translated(khmer, isoName, english));
    (c.dialCode.empty() ? table.withoutDialCode_ : table.countries_).push_back(std::move(c));
  }
  // Sorting on the folded form keeps case and accents from affecting the order.
  std::sort(table.countries_.begin(), table.countries_.end(),
            [](const Country& a, const Country& b) {
              return detail::foldForSearch(a.nameEn) < detail::foldForSearch(b.nameEn);
            });
  table.index_.reserve(table.countries_.size());
  for (const Country& c : table.countries_) {
    // Joining with newlines lets one find() cover all three names; a match can only span two names
    // if the query itself contains a newline.
    table.index_.push_back({detail::foldForSearch(c.nameEn + "\n" + c.nameTh + "\n" + c.nameKm)});
  }
  return table;
}

const CountryTable& CountryTable::system() {
  // Initialised once even when a worker and the main thread ask together; a failed load is
  // tried again on the next call.
  static const CountryTable table = load();
  return table;
}

const Country* CountryTable::findByCode(std::string_view code) const {
  // Upper-casing first means "th" finds "TH".
  const std::string wanted = upper(code);
  for (const Country& c : countries_) {
    if (c.code == wanted) return &c;
  }
  return nullptr;
}

const Country* CountryTable::findAnyByCode(std::string_view code) const {
  // Countries with a dialling code are searched first.
  if (const Country* c = findByCode(code)) return c;
  const std::string wanted = upper(code);
  for (const Country& c : withoutDialCode_) {
    if (c.code == wanted) return &c;
  }
  return nullptr;
}

std::vector<const Country*> CountryTable::search(std::string_view query) const {
  const std::string trimmed = toolkit::trimWhitespace(query);
  std::vector<const Country*> found;
  // An empty or blank query gives every country with a dialling code, in table order.
  if (trimmed.empty()) {
    for (const Country& c : countries_)
      found.push_back(&c);
    return found;
  }
  const std::string folded = detail::foldForSearch(trimmed);
  const std::string code = upper(trimmed);
  // A query of only '+' and digits is also read as a dialling code: "66" becomes "+66", and a lone
  // "+" matches every code.
  const bool digits = trimmed.find_first_not_of("+0123456789") == std::string::npos;
  const std::string dial = digits ? (trimmed[0] == '+' ? trimmed : "+" + trimmed) : "";
  for (std::size_t i = 0; i < countries_.size(); ++i) {
    const Country& c = countries_[i];
    // A country matches on its folded names, an exact code or a dialling-code prefix, so "6"
    // matches both "+66" and "+60".
    const bool match = index_[i].foldedNames.find(folded) != std::string::npos || c.code == code ||
                       (!dial.empty() && c.dialCode.starts_with(dial));
    if (match) found.push_back(&c);
  }
  return found;
}

}  // namespace packages::pickers
