#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/error.h"
#include "store/value.h"

namespace store {
namespace {

// Each row sorts strictly after the one before; values inside a row compare equal.
TEST(ValueOrderTest, CrossTypeAndNumericOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  const int64_t big = int64_t{1} << 53;
  std::vector<std::vector<Value>> rows = {
      {Value()},
      {Value(false)},
      {Value(true)},
      {Value(std::nan(""))},
      {Value(-inf)},
      {Value(std::numeric_limits<int64_t>::min())},
      {Value(-1.5)},
      {Value(-1), Value(-1.0)},
      {Value(0), Value(0.0), Value(-0.0)},
      {Value(1), Value(1.0)},
      {Value(1.5)},
      {Value(big), Value(static_cast<double>(big))},
      {Value(big + 1)},  // not representable as a double, still after 2^53
      {Value(std::numeric_limits<int64_t>::max())},
      {Value(inf)},
      {Value(Timestamp{-5, 0})},
      {Value(Timestamp{10, 0})},
      {Value(Timestamp{10, 1})},
      {Value("")},
      {Value("a")},
      {Value(std::string("a\0", 2))},
      {Value("ab")},
      {Value("b")},
      {Value("\xc3\xa9")},  // é sorts by UTF-8 bytes, after ASCII
      {Value(Bytes{})},
      {Value(Bytes{0})},
      {Value(Bytes{1})},
      {Value(GeoPoint{-10, 50})},
      {Value(GeoPoint{0, -1})},
      {Value(GeoPoint{0, 2})},
      {Value(Array{})},
      {Value(Array{Value(1)}), Value(Array{Value(1.0)})},
      {Value(Array{Value(1), Value(2)})},
      {Value(Array{Value(2)})},
      {Value(Map{})},
      {Value(Map{{"a", Value(1)}, {"b", Value(2)}}), Value(Map{{"b", Value(2)}, {"a", Value(1)}})},
      {Value(Map{{"a", Value(2)}})},
      {Value(Map{{"b", Value(0)}})},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < rows.size(); ++j) {
      for (const Value& a : rows[i]) {
        for (const Value& b : rows[j]) {
          int want = i < j ? -1 : (i > j ? 1 : 0);
          EXPECT_EQ(compareValues(a, b), want) << toDebugString(a) << " vs " << toDebugString(b);
        }
      }
    }
  }
}

TEST(ValueTest, ExactEqualityKeepsTypesAndKeyOrder) {
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_EQ(Value(50.0), Value(50.0));
  EXPECT_NE(Value(Map{{"a", Value(1)}, {"b", Value(2)}}),
            Value(Map{{"b", Value(2)}, {"a", Value(1)}}));
  EXPECT_NE(Value("1"), Value(1));
}

TEST(ValueTest, TypedAccessorsRefuseOtherTypes) {
  try {
    (void)Value(1).asDouble();
    FAIL();
  } catch (const StoreError& e) {
    EXPECT_EQ(e.code(), ErrorCode::kInvalidArgument);
    EXPECT_STREQ(e.what(), "value is a integer, not a double");
  }
  EXPECT_THROW((void)Value("x").asMap(), StoreError);
  EXPECT_DOUBLE_EQ(Value(3).asNumber(), 3.0);
  EXPECT_THROW((void)Value::serverTimestamp().asNumber(), StoreError);
}

TEST(ValueTest, MapKeepsFirstWriteOrderOnReplace) {
  Map m{{"z", Value(1)}, {"a", Value(2)}};
  m.set("z", Value(3));
  m.set("m", Value(4));
  std::vector<std::string> keys;
  for (const auto& [k, v] : m)
    keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(*m.find("z"), Value(3));
  EXPECT_TRUE(m.erase("a"));
  EXPECT_FALSE(m.erase("a"));
}

// Sizes on both sides of the point where a map starts keeping a hash index.
class MapSizeTest : public ::testing::TestWithParam<int> {
 protected:
  static Map numbered(int n) {
    std::vector<Map::Entry> entries;
    for (int i = 0; i < n; ++i)
      entries.emplace_back("k" + std::to_string(n - i), Value(i));  // not in sorted order
    return *Map::fromEntries(std::move(entries));
  }
};

TEST_P(MapSizeTest, FindsSetsAndErasesKeepingOrder) {
  const int n = GetParam();
  Map m = numbered(n);
  ASSERT_EQ(m.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    ASSERT_EQ(*m.find("k" + std::to_string(n - i)), Value(i)) << i;
  EXPECT_EQ(m.find("k0"), nullptr);
  EXPECT_EQ(m.find(""), nullptr);

  // Appending past any index size, replacing the first key and erasing the last one keep the
  // first-write order and every other key findable.
  for (int i = 0; i < n + 20; ++i)
    m.set("new" + std::to_string(i), Value(i));
  std::vector<std::string> want;
  for (int i = 0; i + 1 < n; ++i)
    want.push_back("k" + std::to_string(n - i));
  if (n > 0) {
    m.set("k" + std::to_string(n), Value("replaced"));
    EXPECT_TRUE(m.erase("k1"));
    EXPECT_FALSE(m.erase("k1"));
    EXPECT_EQ(m.find("k1"), nullptr);
  }
  for (int i = 0; i < n + 20; ++i)
    want.push_back("new" + std::to_string(i));
  std::vector<std::string> keys;
  for (const auto& [k, v] : m)
    keys.push_back(k);
  EXPECT_EQ(keys, want);
  for (const auto& k : want)
    EXPECT_NE(m.find(k), nullptr) << k;
  if (n > 1) EXPECT_EQ(*m.find("k" + std::to_string(n)), Value("replaced"));
}

TEST_P(MapSizeTest, RepeatedKeysAreRefused) {
  const int n = GetParam();
  if (n == 0) return;
  const Map m = numbered(n);
  std::vector<Map::Entry> entries(m.begin(), m.end());
  entries.emplace_back(entries.front().first, Value("again"));
  EXPECT_FALSE(Map::fromEntries(entries).has_value());
  // The initializer list keeps the last value of a repeated key, as set() does.
  Map listed{{"a", Value(1)}, {"b", Value(2)}, {"a", Value(3)}};
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(*listed.find("a"), Value(3));
}

// A copy shares the entries until one side changes; the other side never sees the change,
// whichever way it is made (set, erase, a nested map through find).
TEST_P(MapSizeTest, CopiesAreIndependent) {
  const int n = GetParam();
  Map original = numbered(n);
  original.set("nested", Value(Map{{"x", Value(1)}}));
  const Map before = original;

  Map changed = original;
  changed.set("extra", Value(true));
  changed.find("nested")->asMap().set("x", Value(2));
  if (n > 0) changed.erase("k1");
  EXPECT_EQ(original, before);
  EXPECT_EQ(*original.find("nested")->asMap().find("x"), Value(1));
  EXPECT_EQ(original.find("extra"), nullptr);
  EXPECT_EQ(*changed.find("nested")->asMap().find("x"), Value(2));
  EXPECT_NE(changed, original);

  // And the other way round: the original changes, the copy holds.
  Map copy = original;
  original.set("nested", Value("gone"));
  EXPECT_EQ(copy, before);
  Map moved = std::move(copy);
  EXPECT_EQ(moved, before);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapSizeTest, ::testing::Values(0, 1, 8, 9, 100, 5000));

TEST(ValueTest, EmptyMapsIterateAndCompare) {
  Map empty;
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_EQ(empty, Map{});
  Map emptied{{"a", Value(1)}};
  emptied.erase("a");
  EXPECT_EQ(emptied, empty);
  EXPECT_EQ(Map::fromEntries({})->size(), 0u);
}

TEST(ValueTest, SentinelsCannotBeCompared) {
  EXPECT_THROW(compareValues(Value::increment(int64_t{1}), Value(1)), StoreError);
}

}  // namespace
}  // namespace store
