/*
 * Pins down the total order of store values with compareValues. Types rank as null, booleans,
 * numbers, timestamps, strings, bytes, geo points, arrays, then maps. Integers and doubles compare
 * by numeric value. Sentinel markers refuse to be compared.
 */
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
  // 2^53 is the last point where every integer is still a double. big + 1 rounds to 2^53 when
  // converted, so ranking it after big needs a comparison that never makes that conversion.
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
          // want is the sign of i - j, so compareValues must return exactly -1, 0 or 1. The i == j
          // pairs also check every member of a row against every other, such as 0, 0.0 and -0.0.
          int want = i < j ? -1 : (i > j ? 1 : 0);
          EXPECT_EQ(compareValues(a, b), want) << toDebugString(a) << " vs " << toDebugString(b);
        }
      }
    }
  }
}

TEST(ValueTest, SentinelsCannotBeCompared) {
  // Markers like Value::increment have no place in the order, so comparing one throws instead of
  // returning a rank.
  EXPECT_THROW(compareValues(Value::increment(int64_t{1}), Value(1)), StoreError);
}

}  // namespace
}  // namespace store
