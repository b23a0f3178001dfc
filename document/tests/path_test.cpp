/*
 * Tests path and identifier validation: parsing of document and collection paths, the check
 * functions that judge a slashed string without building a path, single-segment ids, dotted field
 * paths, strict UTF-8 and generated document ids. Refusals are asserted through errorOf, which
 * runs a lambda and returns the code of the document::Error it throws. From the cases, a document
 * path has an even number of segments ("Users/a") and a collection path an odd number ("Users",
 * "Connections/u1/Matches").
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>

#include "document/error.h"
#include "document/path.h"
#include "document/testing/error_of.h"

namespace document {
namespace {

using testing::errorOf;

// The document flag picks which parser and checker get the string; "Users/a" is refused here as a
// collection yet accepted below as a document.
TEST(PathTest, RefusesInvalidDocumentAndCollectionPaths) {
  struct Case {
    const char* path;
    bool document;
  };
  // Cases cover empty paths, leading, trailing and doubled slashes, "." and ".." segments, the
  // wrong segment count and invalid UTF-8.
  const Case cases[] = {
      {"", true},
      {"Users", true},
      {"Users/", true},
      {"/Users/a", true},
      {"Users//a", true},
      {"Users/a/", true},
      {"Users/..", true},
      {"../Users/a", true},
      {"Users/.", true},
      {"Users/a/b", true},
      {"Users/a", false},
      {"", false},
      {"Users/a/..", false},
      {"Connections//Matches", false},
      {"Users/\xff\xfe", true},
  };
  for (const auto& c : cases) {
    ErrorCode code = errorOf([&] {
      if (c.document) {
        DocumentPath::parse(c.path);
      } else {
        CollectionPath::parse(c.path);
      }
    });
    EXPECT_EQ(code, ErrorCode::kInvalidArgument) << c.path;
    // The clients check the slashed form without building a path: the same verdict.
    code = errorOf([&] { c.document ? checkDocumentPath(c.path) : checkCollectionPath(c.path); });
    EXPECT_EQ(code, ErrorCode::kInvalidArgument) << c.path;
  }
  for (const char* good : {"Users/a", "Connections/u1/Matches/u2", "Users/\xe0\xb8\x81"}) {
    EXPECT_NO_THROW(checkDocumentPath(good)) << good;
    EXPECT_NO_THROW(DocumentPath::parse(good)) << good;
    // str() returns the input unchanged, so parsing does no normalizing.
    EXPECT_EQ(DocumentPath::parse(good).str(), good);
  }
  EXPECT_NO_THROW(checkCollectionPath("Connections/u1/Matches"));
}

// checkId, CollectionPath::doc and DocumentPath::collection must all refuse the same ids: empty,
// slashed, "." and "..".
TEST(PathTest, AnIdIsOneSegment) {
  for (const char* bad : {"", "a/b", "a/b/c", "..", "."}) {
    EXPECT_EQ(errorOf([&] { checkId(bad); }), ErrorCode::kInvalidArgument) << bad;
    EXPECT_EQ(errorOf([&] { CollectionPath::parse("Users").doc(bad); }),
              ErrorCode::kInvalidArgument)
        << bad;
    EXPECT_EQ(errorOf([&] { DocumentPath::parse("Users/a").collection(bad); }),
              ErrorCode::kInvalidArgument)
        << bad;
  }
  // A dot inside an id is allowed.
  EXPECT_NO_THROW(checkId("a.b"));
}

TEST(PathTest, AcceptsDeepPathsAndLongIds) {
  DocumentPath p = DocumentPath::parse("Messages/me/other/m1");
  EXPECT_EQ(p.parent().str(), "Messages/me/other");
  EXPECT_EQ(p.parent().id(), "other");
  EXPECT_EQ(p.collection("points").str(), "Messages/me/other/m1/points");
  CollectionPath users = CollectionPath::parse("Users");
  // 1500 bytes is the longest id accepted; 1501 is refused.
  EXPECT_NO_THROW(users.doc(std::string(1500, 'a')));
  EXPECT_EQ(errorOf([&] { users.doc(std::string(1501, 'a')); }), ErrorCode::kInvalidArgument);
  EXPECT_EQ(errorOf([&] { users.doc("a/b"); }), ErrorCode::kInvalidArgument);
}

// Dots split field segments, so the empty string and a leading, trailing or doubled dot each leave
// an empty segment and are refused, as is a segment of invalid UTF-8.
TEST(PathTest, FieldPathsRefuseEmptySegments) {
  for (const char* bad : {"", ".", "a.", ".a", "a..b", "a.\xff"}) {
    EXPECT_EQ(errorOf([&] { FieldPath::parse(bad); }), ErrorCode::kInvalidArgument) << bad;
    EXPECT_EQ(errorOf([&] { checkFieldPath(bad); }), ErrorCode::kInvalidArgument) << bad;
  }
  EXPECT_NO_THROW(checkFieldPath("user_settings.user_max_distance"));
  EXPECT_EQ(FieldPath::parse("user_settings.user_max_distance").segments().size(), 2u);
}

TEST(PathTest, Utf8IsCheckedStrictly) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"Bangkok \xe0\xb8\x81", true},       // Thai
      {"\xf0\x9f\x98\x80", true},           // U+1F600
      {"\xf4\x8f\xbf\xbf", true},           // U+10FFFF, the last code point
      {"\xed\x9f\xbf \xee\x80\x80", true},  // either side of the surrogates
      {"\xc0\xaf", false},                  // overlong '/'
      {"\xe0\x80\xaf", false},              // overlong '/' in three bytes
      {"\xf0\x80\x80\xaf", false},          // overlong '/' in four bytes
      {"\xed\xa0\x80", false},              // a surrogate
      {"\xf4\x90\x80\x80", false},          // above U+10FFFF
      {"\xf5\x80\x80\x80", false},          // lead bytes F5..F7
      {"\xf7\xbf\xbf\xbf", false},
      {"\xe0\xb8", false},  // truncated
      {"\x81", false},      // a lone continuation byte
  };
  CollectionPath users = CollectionPath::parse("Users");
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
    // Valid text must get through make() and reach the kNotFound the lambda throws afterwards;
    // invalid text must be refused inside make() with kInvalidArgument, so the returned code tells
    // the two apart.
    ErrorCode want = c.valid ? ErrorCode::kNotFound : ErrorCode::kInvalidArgument;
    auto check = [&](const std::function<void()>& make) {
      EXPECT_EQ(errorOf([&] {
                  make();
                  throw Error(ErrorCode::kNotFound, "accepted");
                }),
                want)
          << c.text;
    };
    check([&] { users.doc(c.text); });
    // The "a." prefix puts the text in the second field segment.
    check([&] { FieldPath::parse(std::string("a.") + c.text); });
  }
}

TEST(PathTest, GeneratedIdsAreTwentyAlphanumerics) {
  std::set<std::string> seen;
  // A thousand ids, each exactly 20 ASCII letters or digits.
  for (int i = 0; i < 1000; ++i) {
    std::string id = generateDocumentId();
    ASSERT_EQ(id.size(), 20u);
    for (char c : id)
      ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << id;
    seen.insert(id);
  }
  // A set of size 1000 means no id repeated.
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace document
