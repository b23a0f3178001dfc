#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/error.h"
#include "document/value.h"

namespace document {
namespace {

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
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::kInvalidArgument);
    EXPECT_STREQ(e.what(), "value is a integer, not a double");
  }
  EXPECT_THROW((void)Value("x").asMap(), Error);
  EXPECT_DOUBLE_EQ(Value(3).asNumber(), 3.0);
  EXPECT_THROW((void)Value::serverTimestamp().asNumber(), Error);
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
  if (n > 1) {
    EXPECT_EQ(*m.find("k" + std::to_string(n)), Value("replaced"));
  }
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

// A key read from the map itself can name the entry to erase, whether the body is shared (and
// copied first) or the map's alone (and its entries shift over the key).
TEST_P(MapSizeTest, EraseByAKeyTakenFromTheMapItself) {
  const int n = GetParam();
  if (n == 0) return;
  for (const bool shared : {false, true}) {
    Map m = numbered(n);
    const Map copy = shared ? m : Map{};
    const std::string first = m.begin()->first;
    const std::string second = n > 1 ? std::next(m.begin())->first : "";
    EXPECT_TRUE(m.erase(m.begin()->first)) << shared;
    EXPECT_EQ(m.find(first), nullptr) << shared;
    EXPECT_EQ(m.size(), static_cast<size_t>(n - 1)) << shared;
    if (n > 1) {
      EXPECT_EQ(m.begin()->first, second) << shared;
    }
    if (shared) {
      EXPECT_EQ(copy, numbered(n));
    }
  }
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

TEST(ValueTest, ReadsByTypeWithoutThrowing) {
  const Value integer(7);
  EXPECT_TRUE(integer.is<int64_t>());
  EXPECT_FALSE(integer.is<double>());
  ASSERT_NE(integer.getIf<int64_t>(), nullptr);
  EXPECT_EQ(*integer.getIf<int64_t>(), 7);
  EXPECT_EQ(integer.getIf<double>(), nullptr);
  EXPECT_EQ(Value(7.0).getIf<int64_t>(), nullptr);
  EXPECT_EQ(Value::serverTimestamp().type(), Value::Type::kServerTimestamp);
  EXPECT_TRUE(Value::increment(2).isSentinel());
  EXPECT_FALSE(Value(Map{}).isSentinel());
}

TEST(ValueTest, DottedGetWalksNestedMapsOnly) {
  const Map doc{{"user_geo_point", Map{{"geohash", "7zz"}, {"deep", Map{{"x", 1}}}}},
                {"user_name", "Ann"},
                {"a.b", "a key with a dot"}};
  struct Case {
    const char* dotted;
    const Value* want;
  };
  const Value geohash("7zz"), one(1), ann("Ann");
  const Case cases[] = {
      {"user_name", &ann},
      {"user_geo_point.geohash", &geohash},
      {"user_geo_point.deep.x", &one},
      {"user_geo_point.missing", nullptr},
      {"user_name.first", nullptr},  // a string on the way is not a map
      {"a.b", nullptr},              // dots always separate segments
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const Value* got = doc.get(c.dotted);
    if (c.want == nullptr) {
      EXPECT_EQ(got, nullptr) << c.dotted;
    } else {
      ASSERT_NE(got, nullptr) << c.dotted;
      EXPECT_EQ(*got, *c.want) << c.dotted;
    }
  }
}

TEST(TimestampTest, MillisecondsFloorBeforeTheEpoch) {
  struct Case {
    int64_t millis;
    Timestamp want;
  };
  const Case cases[] = {
      {0, {0, 0}},       {1'500, {1, 500'000'000}},   {-1, {-1, 999'000'000}},
      {-1'000, {-1, 0}}, {-1'001, {-2, 999'000'000}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Timestamp::fromMillis(c.millis), c.want) << c.millis;
    EXPECT_EQ(Timestamp::fromMillis(c.millis).toMillis(), c.millis) << c.millis;
  }
  EXPECT_LT(Timestamp::fromMillis(-1), Timestamp::fromMillis(0));
}

}  // namespace
}  // namespace document
