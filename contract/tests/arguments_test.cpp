/*
 * Checks the readers against one fixed message that holds every type, including an int32, an int64
 * beyond the int32 range and an explicit null. The first test reads each member with its matching
 * reader. The second runs a table of wrong reads, each expected to throw MalformedMessage with
 * text that names the member.
 */
#include "contract/arguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace contract {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using ::testing::HasSubstr;

// "wide" is 2^40 = 1099511627776, which fits only in an int64, so reading it shows requireInt does
// not truncate. "nothing" holds an explicit null, so the optional readers can be seen treating it
// as absent.
const EncodableMap kMessage{
    {"name", "Ann"},
    {"count", std::int32_t{7}},
    {"wide", std::int64_t{1} << 40},
    {"on", true},
    {"nothing", EncodableValue()},
    {"map", EncodableMap{{"a", 1}}},
    {"list", EncodableList{1, 2}},
};

TEST(ArgumentsTest, ReadsEachTypeWhereItIs) {
  EXPECT_EQ(requireString(kMessage, "name"), "Ann");
  EXPECT_EQ(requireInt(kMessage, "count"), 7);
  EXPECT_EQ(requireInt(kMessage, "wide"), std::int64_t{1} << 40);
  EXPECT_TRUE(requireBool(kMessage, "on"));
  EXPECT_EQ(requireMap(kMessage, "map").size(), 1u);
  EXPECT_EQ(requireList(kMessage, "list").size(), 2u);
  EXPECT_EQ(*optionalString(kMessage, "name"), "Ann");
  EXPECT_EQ(optionalString(kMessage, "nothing"), nullptr);
  EXPECT_EQ(optionalString(kMessage, "absent"), nullptr);
  EXPECT_EQ(optionalList(kMessage, "absent"), nullptr);
  EXPECT_EQ(optional(kMessage, "nothing"), nullptr);
}

// Every wrong shape names the member it is about, so a caller's bug is found from the message.
TEST(ArgumentsTest, WrongShapesThrowNamingTheMember) {
  // "what" labels a failing case, "read" performs the read, and "says" is a substring expected in
  // the exception text.
  struct Case {
    const char* what;
    std::function<void()> read;
    const char* says;
  };
  const Case cases[] = {
      {"absent", [] { require(kMessage, "absent"); }, "missing \"absent\""},
      {"int as string", [] { requireString(kMessage, "count"); }, "\"count\" must be a string"},
      {"string as int", [] { requireInt(kMessage, "name"); }, "\"name\" must be an integer"},
      {"null as bool", [] { requireBool(kMessage, "nothing"); }, "\"nothing\" must be a boolean"},
      {"list as map", [] { requireMap(kMessage, "list"); }, "\"list\" must be a map"},
      {"map as list", [] { requireList(kMessage, "map"); }, "\"map\" must be a list"},
      {"optional of the wrong type", [] { optionalString(kMessage, "on"); }, "\"on\" must be"},
      {"optional list", [] { optionalList(kMessage, "name"); }, "\"name\" must be a list"},
      {"not a map", [] { asMap(EncodableValue("x")); }, "must be a map"},
  };
  for (const Case& c : cases) {
    try {
      c.read();
      // Reached only when read() returned normally. ADD_FAILURE records the failure and the loop
      // goes on to the next case.
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (const MalformedMessage& e) {
      // Only MalformedMessage is caught here; any other exception leaves the loop and fails the
      // test.
      EXPECT_THAT(e.what(), HasSubstr(c.says)) << c.what;
    }
  }
}

}  // namespace
}  // namespace contract
