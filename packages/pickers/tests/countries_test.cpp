/*
 * Tests CountryTable against the installed system data and against small files written into a
 * temporary directory. The system-data tests check lookup by code, names in English, Thai and
 * Khmer, dial codes, search and sort order. The load tests check English fallback when catalogs
 * are missing and the error kinds for a missing or malformed ISO file.
 */
#include "packages/pickers/countries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/async/error.h"
#include "toolkit/testing/temp_dir.h"

namespace packages::pickers {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Reduces search results to their codes, so gmock matchers can compare plain strings.
std::vector<std::string> codes(const std::vector<const Country*>& found) {
  std::vector<std::string> out;
  for (const Country* c : found)
    out.push_back(c->code);
  return out;
}

TEST(CountryTable, SystemTableHasNamesInThreeLanguagesAndDialCodes) {
  const CountryTable& table = CountryTable::system();
  const Country* th = table.findByCode("th");
  ASSERT_NE(th, nullptr);
  EXPECT_EQ(th->dialCode, "+66");
  EXPECT_EQ(th->flag, "🇹🇭");
  EXPECT_EQ(th->name("en"), "Thailand");
  EXPECT_EQ(th->name("th"), "ไทย");
  // Both "kh" and "km" give the Khmer name, and an unlisted language such as "fr" falls back to
  // English.
  EXPECT_EQ(th->name("kh"), "ថៃ");
  EXPECT_EQ(th->name("km"), "ថៃ");
  EXPECT_EQ(th->name("fr"), "Thailand");

  struct Dial {
    const char* code;
    const char* dial;
  };
  for (const Dial& d : {Dial{"US", "+1"}, Dial{"KH", "+855"}, Dial{"GB", "+44"}, Dial{"CA", "+1"},
                        Dial{"XK", "+383"}}) {
    const Country* c = table.findByCode(d.code);
    if (std::string(d.code) == "XK" && !c) continue;  // not every iso-codes release lists it
    ASSERT_NE(c, nullptr) << d.code;
    EXPECT_EQ(c->dialCode, d.dial) << d.code;
  }
  // A territory without a dialling code cannot be chosen.
  EXPECT_EQ(table.findByCode("AQ"), nullptr);
  EXPECT_GT(table.countries().size(), 230u);
  for (const Country& c : table.countries()) {
    // Every listed country must have a dial code starting with '+', as expected when entries
    // without one are left out.
    EXPECT_EQ(c.dialCode.front(), '+') << c.code;
    EXPECT_FALSE(c.nameEn.empty()) << c.code;
  }
}

TEST(CountryTable, SearchFindsNamesInEveryLanguageCodesAndDialCodes) {
  const CountryTable& table = CountryTable::system();
  struct Case {
    const char* query;
    const char* expected;
  };
  // The queries cover native scripts, part of a name, padding, upper case, dial codes with and
  // without '+', the code itself, and an accent-free spelling.
  for (const Case& c : {Case{"Thailand", "TH"}, Case{"ไทย", "TH"}, Case{"ថៃ", "TH"},
                        Case{"thai", "TH"}, Case{"  THAILAND  ", "TH"}, Case{"+66", "TH"},
                        Case{"66", "TH"}, Case{"th", "TH"}, Case{"cote", "CI"}, Case{"Côte", "CI"},
                        Case{"กัมพูชา", "KH"}, Case{"+855", "KH"}, Case{"bolivia", "BO"}}) {
    SCOPED_TRACE(c.query);
    EXPECT_THAT(codes(table.search(c.query)), Contains(c.expected));
  }
  // A dial-code query must not also return countries with a different dial code.
  EXPECT_THAT(codes(table.search("+66")), Not(Contains("US")));
  EXPECT_TRUE(table.search("no such country").empty());
  // An empty or blank query lists every country.
  EXPECT_EQ(table.search("").size(), table.countries().size());
  EXPECT_EQ(table.search("   ").size(), table.countries().size());
  // Invalid bytes are a query like any other, not a crash.
  EXPECT_TRUE(table.search("\xff\xfe").empty());
}

TEST(CountryTable, SortedByEnglishName) {
  const auto& all = CountryTable::system().countries();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all.front().nameEn, "Afghanistan");
  // Åland sorts with the A's, not after Zimbabwe.
  EXPECT_NE(all.back().code, "AX");
}

TEST(CountryTable, MissingCatalogsLeaveEnglishNames) {
  toolkit::testing::TempDir dir;
  // The fixture holds Thailand with a flag, Bolivia with a common name, Antarctica with no dial
  // code, an entry with an empty code, and a list item that is not an object.
  const auto iso = dir.write("iso.json", R"({"3166-1": [
      {"alpha_2": "TH", "flag": "F", "name": "Thailand"},
      {"alpha_2": "BO", "name": "Bolivia, Plurinational State of", "common_name": "Bolivia"},
      {"alpha_2": "AQ", "name": "Antarctica"},
      {"alpha_2": "", "name": "No code"},
      "not an object"]})");
  // The Thai catalog path does not exist, and the Khmer catalog path points at the JSON file
  // rather than a catalog.
  const CountryTable table = CountryTable::load(
      {.isoJson = iso, .thaiCatalog = dir.path() / "none.mo", .khmerCatalog = iso});
  // Only Thailand and Bolivia remain: the other three entries are dropped.
  ASSERT_EQ(table.countries().size(), 2u);
  // Bolivia sorts before Thailand by English name, and its common name is used instead of the
  // formal one.
  EXPECT_EQ(table.countries()[0].nameEn, "Bolivia");
  // With neither catalog usable, the Thai and Khmer names fall back to the English name.
  EXPECT_EQ(table.countries()[1].nameTh, "Thailand");
  EXPECT_EQ(table.countries()[1].nameKm, "Thailand");
}

TEST(CountryTable, UnreadableOrMalformedIsoTableIsAnError) {
  toolkit::testing::TempDir dir;
  struct Case {
    const char* name;
    std::filesystem::path file;
    toolkit::ErrorKind kind;
  };
  // A missing file is an io error. Broken JSON, or JSON without the "3166-1" list, is a format
  // error.
  for (const Case& c :
       {Case{"missing", dir.path() / "none.json", toolkit::ErrorKind::io},
        Case{"not json", dir.write("bad.json", "{oops"), toolkit::ErrorKind::format},
        Case{"no list", dir.write("nolist.json", R"({"3166-2": []})"),
             toolkit::ErrorKind::format}}) {
    SCOPED_TRACE(c.name);
    try {
      CountryTable::load({.isoJson = c.file});
      // This is reached only if load returned instead of throwing.
      ADD_FAILURE() << "loaded";
    } catch (const toolkit::Error& e) {
      EXPECT_EQ(e.kind(), c.kind);
    }
  }
}

}  // namespace
}  // namespace packages::pickers
