/*
 * Pins the codec's wire bytes for each value type and checks round trips of nested values, integer
 * widths and duplicate map keys. It also feeds the codec malformed, deeply nested and randomly
 * damaged input, which must either decode or throw CodecError. The fuzz run uses a fixed seed, so
 * every run repeats the same inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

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

// In these cases, int32 -2 is FFFFFFFE emitted low byte first. 1.0 is the double 3FF0000000000000,
// so its last two bytes are F0 3F. The UTF-8 string counts 3 bytes for two characters, and
// map_keeps_order encodes b before a, as stored.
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
  // Mixes a non-string key, a null, infinity and nested bytes; findInMap below skips the int32
  // key.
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
  // Decoding must neither widen nor narrow integers: age stays int32, and score, 2^40, stays
  // int64.
  EXPECT_TRUE(findInMap(user, "age")->is<std::int32_t>());
  EXPECT_TRUE(findInMap(user, "score")->is<std::int64_t>());
}

TEST(CodecTest, MapWithDuplicateKeysKeepsBothEntries) {
  // The map is a sequence of pairs, so neither encode nor decode merges the two k entries.
  EncodableMap map{{"k", 1}, {"k", 2}};
  EXPECT_EQ(decode(encode(map)).get<EncodableMap>().size(), 2u);
}

TEST(CodecTest, RejectsMalformedInput) {
  struct Bad {
    const char* why;
    ByteBuffer bytes;
  };
  // The huge list count FF FF FF FF 0F is 2^32 - 1 elements with no bytes left, so count() rejects
  // it before any reserve. The endless prefix has ten continuation bytes, which is all that
  // Reader::size reads. Trailing bytes is a complete null followed by an extra byte. The map's one
  // key is null, with no byte left for its value.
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
  // 100000 nested one-element lists: the depth check must throw long before recursion reaches this
  // depth.
  for (int i = 0; i < 100000; ++i) {
    deep.push_back(0x08);
    deep.push_back(0x01);
  }
  deep.push_back(0x00);
  EXPECT_THROW(decode(deep), CodecError);

  // Exactly at the limit: a scalar inside kMaxDepth lists still decodes.
  auto nested = [](int levels) {
    EncodableValue v;
    for (int i = 0; i < levels; ++i)
      v = EncodableList{std::move(v)};
    return encode(v);
  };
  EXPECT_NO_THROW(decode(nested(standard_codec::kMaxDepth)));
  EXPECT_THROW(decode(nested(standard_codec::kMaxDepth + 1)), CodecError);
}

// Random changes to valid messages must decode or throw CodecError, never crash, and what
// decodes must encode back to bytes that decode the same. CODEC_FUZZ_ITERATIONS makes a
// longer run.
TEST(CodecTest, DamagedMessagesDecodeOrThrow) {
  const char* env = std::getenv("CODEC_FUZZ_ITERATIONS");
  const long iterations = env ? std::strtol(env, nullptr, 10) : 20'000;
  std::mt19937_64 rng(256);
  EncodableValue deep = std::int32_t{7};
  // Alternating lists and single-key maps, 250 levels deep, give the edits deep structure to
  // damage.
  for (int i = 0; i < 250; ++i)
    deep = i % 2 ? EncodableValue(EncodableList{std::move(deep)})
                 : EncodableValue(EncodableMap{{"k", std::move(deep)}});
  std::vector<ByteBuffer> corpus = {
      encode(EncodableMap{{"path", "Users/a"},
                          {"data", EncodableMap{{"n", std::int64_t{5}},
                                                {"d", 2.5},
                                                {"b", EncodableBytes{1, 2}},
                                                {"l", EncodableList{true, false, {}}}}},
                          {std::int32_t{1}, EncodableList{std::int64_t{1}, std::int32_t{2}}}}),
      encode(deep),
      standard_codec::encodeErrorEnvelope({"code", "message", EncodableList{"x"}}),
  };
  long decoded = 0;
  for (long i = 0; i < iterations; ++i) {
    ByteBuffer bytes = corpus[rng() % corpus.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = rng() % bytes.size();
      // There are four kinds of damage: overwrite one byte, delete up to eight, insert a byte from
      // 0 to 9 (the type tag range), or copy a slice of up to sixteen bytes elsewhere.
      switch (rng() % 4) {
        case 0:
          bytes[at] = static_cast<std::uint8_t>(rng());
          break;
        case 1:
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() +
                          static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 1 + rng() % 8)));
          break;
        case 2:
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       static_cast<std::uint8_t>(rng() % 10));
          break;
        default: {
          const size_t from = rng() % bytes.size();
          const size_t n = std::min<size_t>(bytes.size() - from, 1 + rng() % 16);
          ByteBuffer copy(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                          bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
        }
      }
    }
    try {
      const ByteBuffer again = encode(decode(bytes));
      ++decoded;
      // Compares the second round trip rather than the input, because damaged bytes may decode yet
      // encode differently. For example, a count written as 80 00 decodes to 0 but is re-encoded
      // as 00.
      ASSERT_EQ(encode(decode(again)), again) << "input " << i;
    } catch (const CodecError&) {
    }
    try {
      // The envelope and method-call decoders get the same bytes, and only CodecError is
      // acceptable from them.
      standard_codec::decodeEnvelope(bytes);
      standard_codec::decodeMethodCall(bytes);
    } catch (const CodecError&) {
    }
    // Every 64th damaged message joins the corpus so later edits compound. Past 512 entries, the
    // oldest added entry is dropped, which keeps the three seeds at the front.
    if (i % 64 == 0) corpus.push_back(bytes);
    if (corpus.size() > 512) corpus.erase(corpus.begin() + 3);
  }
  // Fails if the damage was so heavy that nothing ever decoded, which would leave the round-trip
  // check unexercised.
  EXPECT_GT(decoded, 0);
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

  // A method call whose name is the int32 3 is rejected, and 0x07 is not an envelope kind.
  EXPECT_THROW(standard_codec::decodeMethodCall(encode(EncodableValue(3))), CodecError);
  EXPECT_THROW(standard_codec::decodeEnvelope(ByteBuffer{0x07}), CodecError);
}

}  // namespace
}  // namespace engine
