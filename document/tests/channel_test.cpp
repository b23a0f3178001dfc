/*
 * Tests the mapping between document values and the engine's encodable values that carry them over
 * the platform channel. throughChannel runs a value through encode, the standard codec's bytes and
 * decode, so the round-trip test checks both layers at once. Other tests pin the exact encoded
 * shapes of special values and check that decode refuses malformed or too-deep input with a
 * specific error code and message. Expectations use Value equality, where an integer differs from
 * the same double and map key order counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/channel.h"
#include "document/error.h"
#include "engine/messaging/standard_codec.h"

namespace document::channel {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Through the mapping and the channel's own bytes, as a call carries it.
Value throughChannel(const Value& v) {
  // Passing through the codec's bytes as well means a value passes only if what the codec reads
  // back is accepted by decode and equals the input.
  const auto bytes = engine::standard_codec::encode(encode(v));
  return decode(engine::standard_codec::decode(bytes));
}

// Covers edge numbers (int64 limits, negative zero, infinity), a string built with an explicit
// length of 10 so its embedded NUL is kept, bytes, timestamps, geo points, empty and nested
// containers, and every sentinel kind.
TEST(ChannelTest, EveryKindComesBackExactly) {
  // Mixes integer 1 and double 1.0 at depth and lists "z" before "a", so a lost type or a
  // re-sorted key inside nested values breaks equality.
  const Map nested{{"z", 1}, {"a", Map{{"y", Array{Value(1), Value(1.0), Map{{"k", "v"}}}}}}};
  const Value cases[] = {
      Value(),
      Value(true),
      Value(false),
      Value(0),
      Value(std::numeric_limits<int64_t>::min()),
      Value(std::numeric_limits<int64_t>::max()),
      Value(50.0),  // a whole double stays a double
      Value(-0.0),
      Value(std::numeric_limits<double>::infinity()),
      Value(""),
      Value("Bangkok \xe0\xb8\x81"),
      Value(std::string("nul\0inside", 10)),
      Value(Bytes{0, 255, 7}),
      Value(Timestamp{-62'135'596'800, 0}),
      Value(Timestamp{1'700'000'000, 999'999'999}),
      Value(GeoPoint{-90, 180}),
      Value(GeoPoint{13.75, 100.5}),
      Value(Array{}),
      Value(Array{Value(1), Value("two"), Value(Array{Value(3.0)})}),
      Value(Map{}),
      Value(nested),
      Value::serverTimestamp(),
      Value::increment(int64_t{-3}),
      Value::increment(0.5),
      Value::fieldDelete(),
  };
  // The cases have no names, so toDebugString identifies which value failed.
  for (const Value& v : cases) {
    EXPECT_EQ(throughChannel(v), v) << toDebugString(v);
  }
}

TEST(ChannelTest, IntegersAndDoublesStayApartAndKeysKeepTheirOrder) {
  const Map doc{{"zeta", 1}, {"alpha", 1.0}, {"mid", Value::increment(1)}};
  // encodeMap and decodeMap go straight between maps, without the codec's bytes.
  const Map back = decodeMap(encodeMap(doc));
  std::vector<std::string> keys;
  for (const auto& [k, v] : back)
    keys.push_back(k);
  // Keys come back in insertion order, not sorted: "alpha" would come first if they were.
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(back.find("zeta")->type(), Value::Type::kInteger);
  EXPECT_EQ(back.find("alpha")->type(), Value::Type::kDouble);
  // The increment amount must stay the int64_t alternative; a decode that made it 1.0 would give
  // an unequal variant.
  EXPECT_EQ(back.find("mid")->asIncrement().by, (std::variant<int64_t, double>{int64_t{1}}));

  // Small integers still go in the wide form, and the narrow form is read as an integer.
  EXPECT_TRUE(encode(Value(1)).is<std::int64_t>());
  EXPECT_EQ(decode(EncodableValue(std::int32_t{7})), Value(7));
}

// tagged(tag, payload) builds a special value's encoded form: a timestamp is [int64 seconds, int32
// nanoseconds], a geo point [latitude, longitude] as doubles, and the sentinels carry an empty
// payload.
TEST(ChannelTest, TaggedFormsAreTheSharedShapes) {
  EXPECT_EQ(encode(Value(Timestamp{5, 6})),
            tagged(Tag::kTimestamp, EncodableList{std::int64_t{5}, std::int32_t{6}}));
  EXPECT_EQ(encode(Value(GeoPoint{1.5, -2.5})), tagged(Tag::kGeoPoint, EncodableList{1.5, -2.5}));
  EXPECT_EQ(encode(Value::serverTimestamp()), tagged(Tag::kServerTimestamp, {}));
  EXPECT_EQ(encode(Value::fieldDelete()), tagged(Tag::kFieldDelete, {}));
  // A user map whose only key reads like a tag is still a map: its key is a string.
  EXPECT_EQ(decode(EncodableMap{{"1", EncodableList{}}}), Value(Map{{"1", Array{}}}));
}

// Wraps integer 1 in depth arrays: depth 0 gives 1, depth 2 gives [[1]].
Value nestedArrays(int depth) {
  Value v = 1;
  for (int i = 0; i < depth; ++i)
    v = Array{v};
  return v;
}

// Each case is a wire value that decode must refuse, with the error code and exact what() text it
// must give; all but the depth case use kMalformed.
TEST(ChannelTest, BadInputIsRefusedWithAClearError) {
  struct Case {
    const char* name;
    EncodableValue wire;
    ErrorCode code;
    const char* message;
  };
  // The too-deep case is built with encode, so encode must accept one level past the limit; only
  // decode enforces it.
  const Case cases[] = {
      {"key not a string", EncodableMap{{2, 1}, {3, 4}}, ErrorCode::kMalformed,
       "map keys must be strings"},
      {"repeated key", EncodableMap{{"k", 1}, {"j", 2}, {"k", 3}}, ErrorCode::kMalformed,
       "duplicate map key \"k\""},
      {"unknown tag", tagged(static_cast<Tag>(99), {}), ErrorCode::kMalformed,
       "unknown value tag 99"},
      {"timestamp of one part", tagged(Tag::kTimestamp, EncodableList{std::int64_t{1}}),
       ErrorCode::kMalformed, "must be timestamp [seconds, nanoseconds]"},
      {"timestamp of doubles", tagged(Tag::kTimestamp, EncodableList{1.0, 2.0}),
       ErrorCode::kMalformed, "timestamp must be [seconds, nanoseconds]"},
      {"nanoseconds too big",
       tagged(Tag::kTimestamp, EncodableList{std::int64_t{1}, 1'000'000'000}),
       ErrorCode::kMalformed, "timestamp nanoseconds out of range"},
      {"negative nanoseconds", tagged(Tag::kTimestamp, EncodableList{std::int64_t{1}, -1}),
       ErrorCode::kMalformed, "timestamp nanoseconds out of range"},
      {"geo point of integers", tagged(Tag::kGeoPoint, EncodableList{1, 2}), ErrorCode::kMalformed,
       "geo point parts must be doubles"},
      {"latitude out of range", tagged(Tag::kGeoPoint, EncodableList{90.5, 0.0}),
       ErrorCode::kMalformed, "geo point out of range"},
      {"longitude NaN", tagged(Tag::kGeoPoint, EncodableList{0.0, std::nan("")}),
       ErrorCode::kMalformed, "geo point out of range"},
      {"increment of text", tagged(Tag::kIncrement, "1"), ErrorCode::kMalformed,
       "increment must be a number"},
      {"nested bad value", EncodableMap{{"a", EncodableList{tagged(static_cast<Tag>(0), {})}}},
       ErrorCode::kMalformed, "unknown value tag 0"},
      {"too deep", encode(nestedArrays(kMaxNestingDepth + 1)), ErrorCode::kInvalidArgument,
       "a document may nest maps and arrays at most 200 levels deep"},
  };
  // A decode that returns is reported under the case's name; a thrown Error is checked for code
  // and message, and any other exception type escapes and fails the test.
  for (const auto& c : cases) {
    try {
      decode(c.wire);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  // The deepest document the store keeps still crosses.
  EXPECT_EQ(throughChannel(nestedArrays(kMaxNestingDepth)), nestedArrays(kMaxNestingDepth));
}

}  // namespace
}  // namespace document::channel
