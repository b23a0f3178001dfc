#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/messaging/standard_codec.h"

namespace engine {
namespace {

using standard_codec::decode;
using standard_codec::encode;

struct ExactCase {
  const char* name;
  EncodableValue value;
  ByteBuffer bytes;
};

class CodecExactTest : public ::testing::TestWithParam<ExactCase> {};

// The wire bytes are the contract between two separately built libraries, so they are pinned.
TEST_P(CodecExactTest, EncodesToExactBytesAndBack) {
  const auto& c = GetParam();
  EXPECT_EQ(encode(c.value), c.bytes);
  EXPECT_EQ(decode(c.bytes), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, CodecExactTest,
    ::testing::Values(
        ExactCase{"null", EncodableValue(), {0x00}},
        ExactCase{"true", EncodableValue(true), {0x01}},
        ExactCase{"false", EncodableValue(false), {0x02}},
        ExactCase{"int32", EncodableValue(std::int32_t{-2}), {0x03, 0xFE, 0xFF, 0xFF, 0xFF}},
        ExactCase{"int64",
                  EncodableValue(std::int64_t{0x0102030405060708}),
                  {0x04, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        ExactCase{"double", EncodableValue(1.0), {0x05, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        ExactCase{"string_utf8", EncodableValue("h\xC3\xA9"), {0x06, 0x03, 'h', 0xC3, 0xA9}},
        ExactCase{"empty_string", EncodableValue(""), {0x06, 0x00}},
        ExactCase{"bytes", EncodableValue(EncodableBytes{0x00, 0xFF}), {0x07, 0x02, 0x00, 0xFF}},
        ExactCase{"list",
                  EncodableValue(EncodableList{true, EncodableValue()}),
                  {0x08, 0x02, 0x01, 0x00}},
        ExactCase{"map_keeps_order",
                  EncodableValue(EncodableMap{{"b", std::int32_t{1}}, {"a", false}}),
                  {0x09, 0x02, 0x06, 0x01, 'b', 0x03, 0x01, 0, 0, 0, 0x06, 0x01, 'a', 0x02}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodecTest, LongLengthsUseMultiByteSizes) {
  std::string text(300, 'x');
  ByteBuffer bytes = encode(EncodableValue(text));
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes[1], 0xAC);  // 300 = 0b10'0101100
  EXPECT_EQ(bytes[2], 0x02);
  EXPECT_EQ(decode(bytes), EncodableValue(text));
}

TEST(CodecTest, RoundTripsNestedValuesAndKeepsIntegerWidths) {
  EncodableValue value(EncodableMap{
      {"users", EncodableList{EncodableMap{{"age", std::int32_t{30}},
                                           {"score", std::int64_t{1} << 40},
                                           {"lat", 13.75},
                                           {"photo", EncodableBytes{1, 2, 3}}}}},
      {std::int32_t{7}, EncodableValue()},
      {"inf", std::numeric_limits<double>::infinity()},
  });
  EncodableValue back = decode(encode(value));
  EXPECT_EQ(back, value);
  const auto& users = findInMap(back.get<EncodableMap>(), "users")->get<EncodableList>();
  const auto& user = users[0].get<EncodableMap>();
  EXPECT_TRUE(findInMap(user, "age")->is<std::int32_t>());
  EXPECT_TRUE(findInMap(user, "score")->is<std::int64_t>());
}

TEST(CodecTest, MapWithDuplicateKeysKeepsBothEntries) {
  EncodableMap map{{"k", 1}, {"k", 2}};
  EXPECT_EQ(decode(encode(map)).get<EncodableMap>().size(), 2u);
}

TEST(CodecTest, RejectsMalformedInput) {
  struct Bad {
    const char* why;
    ByteBuffer bytes;
  };
  const Bad cases[] = {
      {"empty", {}},
      {"unknown type", {0x42}},
      {"truncated int32", {0x03, 0x01, 0x02}},
      {"string longer than message", {0x06, 0x05, 'a'}},
      {"huge list count", {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {"endless length prefix",
       {0x06, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
      {"trailing bytes", {0x00, 0x00}},
      {"map missing value", {0x09, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(decode(c.bytes), CodecError) << c.why;
  }
}

TEST(CodecTest, RejectsNestingBeyondTheLimitWithoutOverflowingTheStack) {
  ByteBuffer deep;
  for (int i = 0; i < 100000; ++i) {
    deep.push_back(0x08);
    deep.push_back(0x01);
  }
  deep.push_back(0x00);
  EXPECT_THROW(decode(deep), CodecError);
}

TEST(CodecTest, MethodCallsAndEnvelopesRoundTrip) {
  MethodCall call{"getDocument", EncodableMap{{"path", "users/1"}}};
  EXPECT_EQ(standard_codec::decodeMethodCall(standard_codec::encodeMethodCall(call)), call);

  auto ok = standard_codec::decodeEnvelope(standard_codec::encodeSuccessEnvelope(42));
  ASSERT_TRUE(ok.value);
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(*ok.value, EncodableValue(42));

  MethodError error{"not-found", "no such document", EncodableList{"users/1"}};
  auto failed = standard_codec::decodeEnvelope(standard_codec::encodeErrorEnvelope(error));
  ASSERT_TRUE(failed.error);
  EXPECT_FALSE(failed.value);
  EXPECT_EQ(*failed.error, error);

  EXPECT_THROW(standard_codec::decodeMethodCall(encode(EncodableValue(3))), CodecError);
  EXPECT_THROW(standard_codec::decodeEnvelope(ByteBuffer{0x07}), CodecError);
}

}  // namespace
}  // namespace engine
