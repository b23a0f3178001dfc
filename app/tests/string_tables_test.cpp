// The three string tables must answer the same keys, so that no screen shows an empty text in
// one language only, and each must name its own language as the language dialog lists it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

nlohmann::ordered_json loadTable(const std::string& code) {
  std::ifstream in(std::string(ORVELLA_APP_ASSETS_DIR) + "/lang/" + code + ".json");
  EXPECT_TRUE(in) << code;
  return nlohmann::ordered_json::parse(in);
}

std::set<std::string> keysOf(const nlohmann::ordered_json& table) {
  std::set<std::string> keys;
  for (const auto& [key, value] : table.items())
    keys.insert(key);
  return keys;
}

struct TableCase {
  const char* code;
  const char* ownName;
};

constexpr TableCase kTables[] = {{"en", "English"}, {"th", "ไทย"}, {"kh", "ខ្មែរ"}};

TEST(StringTables, EveryTableHasTheEnglishKeysAndNoOthers) {
  const auto english = keysOf(loadTable("en"));
  ASSERT_FALSE(english.empty());
  for (const auto& t : kTables) {
    EXPECT_EQ(keysOf(loadTable(t.code)), english) << t.code;
  }
}

TEST(StringTables, EveryValueIsNonEmptyText) {
  for (const auto& t : kTables) {
    const auto table = loadTable(t.code);
    for (const auto& [key, value] : table.items()) {
      ASSERT_TRUE(value.is_string()) << t.code << ": " << key;
      EXPECT_FALSE(value.get<std::string>().empty()) << t.code << ": " << key;
    }
  }
}

TEST(StringTables, TablesNameTheirOwnLanguage) {
  for (const auto& t : kTables) {
    const auto table = loadTable(t.code);
    EXPECT_EQ(table.at("lang"), t.code);
    EXPECT_EQ(table.at("this_lang"), t.ownName);
  }
}

TEST(StringTables, KeysTheAppLooksUpAreThere) {
  // The gender and show-me values are looked up by their lower-cased stored text.
  const auto english = keysOf(loadTable("en"));
  for (const char* key : {"male", "female", "transgender", "everyone", "something_went_wrong", "OK",
                          "CANCEL", "please_wait"}) {
    EXPECT_TRUE(english.count(key)) << key;
  }
}

}  // namespace
