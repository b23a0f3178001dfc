/*
 * Checks single-document writes on a store in a fresh temporary folder for each test. It covers
 * typed values surviving a reopen, set replacing a document while dotted updates merge into it,
 * and increments and server timestamps resolving at write time. It also covers invalid writes
 * being refused with the document untouched, generated ids, subcollections without a parent, and
 * batches that apply all or nothing.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace store {
namespace {

using testing::errorOf;
using testing::TempDir;

class WritesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<SqliteDocumentStore> db = SqliteDocumentStore::open(dir.path());
  DocumentPath user = DocumentPath::parse("Users/u1");
};

Map everyType() {
  // Keys are out of alphabetical order, and 50 appears both as an integer and as a double.
  // -9007199254740993 lies below -2^53, so a double cannot hold it exactly.
  return Map{
      {"z_int", Value(50)},
      {"a_double", Value(50.0)},
      {"m_neg", Value(int64_t{-9007199254740993})},
      {"null", Value()},
      {"flag", Value(true)},
      {"text", Value("Bangkok \xe0\xb8\x81 \xf0\x9f\x98\x80")},
      {"time", Value(Timestamp{1700000000, 123456789})},
      {"bytes", Value(Bytes{0, 1, 255})},
      {"list", Value(Array{Value(1), Value("x"), Value(Map{{"k", Value(2.5)}})})},
      {"user_geo_point", Value(Map{{"geopoint", Value(GeoPoint{13.7563, 100.5018})},
                                   {"geohash", Value("w4rqqbr0m")}})},
      {"empty", Value(Map{})},
  };
}

TEST_F(WritesTest, ValuesRoundTripWithTypesAndKeyOrder) {
  db->set(user, everyType());
  EXPECT_EQ(db->get(user).data, everyType());
  // Reopening makes the second read come from a newly opened store on the same folder, not from
  // the object that did the write.
  db.reset();
  db = SqliteDocumentStore::open(dir.path());
  DocumentSnapshot snap = db->get(user);
  ASSERT_TRUE(snap.exists);
  EXPECT_EQ(snap.data, everyType());
  // This checks the type separately, so a_double must come back as a double and not as the integer
  // 50.
  EXPECT_EQ(snap.get("a_double")->type(), Value::Type::kDouble);
  EXPECT_EQ(snap.get("user_geo_point.geopoint")->asGeoPoint(), (GeoPoint{13.7563, 100.5018}));
}

TEST_F(WritesTest, SetReplacesTheWholeDocument) {
  db->set(user, Map{{"user_phone_number", Value("+66123456789")}});
  db->set(user, Map{{"user_id", Value("u1")}});
  EXPECT_EQ(db->get(user).data, (Map{{"user_id", Value("u1")}}));
}

TEST_F(WritesTest, DottedUpdatesCreateMapsAndDeleteSingleKeys) {
  db->set(user,
          Map{{"user_id", Value("u1")},
              {"user_gallery", Value(Map{{"image_3", Value("a")}, {"image_4", Value("b")}})}});
  // One call does three things: it creates the missing user_settings map, removes only image_4
  // while keeping image_3, and adds image_0 beside it.
  db->update(user, {{FieldPath::parse("user_settings.user_max_distance"), Value(50.0)},
                    {FieldPath::parse("user_gallery.image_4"), Value::fieldDelete()},
                    {FieldPath::parse("user_gallery.image_0"), Value("c")}});
  Map want{{"user_id", Value("u1")},
           {"user_gallery", Value(Map{{"image_3", Value("a")}, {"image_0", Value("c")}})},
           {"user_settings", Value(Map{{"user_max_distance", Value(50.0)}})}};
  EXPECT_EQ(db->get(user).data, want);
  // Replacing a map by a dotted path below a non-map value turns the value into a map.
  db->update(user, {{FieldPath::parse("user_id.inner"), Value(1)}});
  EXPECT_EQ(*db->get(user).get("user_id"), Value(Map{{"inner", Value(1)}}));
}

TEST_F(WritesTest, IncrementsStartFromZeroAndKeepTheirType) {
  struct Case {
    const char* name;
    std::optional<Value> before;
    Value by;
    Value after;
  };
  // A missing field starts from zero. Integer plus integer stays an integer, and any double
  // operand gives a double (1 + 0.5 = 1.5). The text "x" is treated as zero, giving 1. The int64
  // maximum plus 1 stays at the maximum instead of wrapping.
  const Case cases[] = {
      {"missing, -1", std::nullopt, Value::increment(int64_t{-1}), Value(-1)},
      {"integer + 1", Value(5), Value::increment(int64_t{1}), Value(6)},
      {"double + 1", Value(1.5), Value::increment(int64_t{1}), Value(2.5)},
      {"integer + 0.5", Value(1), Value::increment(0.5), Value(1.5)},
      {"missing, 0.5", std::nullopt, Value::increment(0.5), Value(0.5)},
      {"text, +1", Value("x"), Value::increment(int64_t{1}), Value(1)},
      {"at the top", Value(std::numeric_limits<int64_t>::max()), Value::increment(int64_t{1}),
       Value(std::numeric_limits<int64_t>::max())},
  };
  for (const auto& c : cases) {
    Map data{{"user_id", Value("u1")}};
    // The field is set only when before is present, so the missing cases increment a field that
    // does not exist.
    if (c.before) data.set("user_total_likes", *c.before);
    db->set(user, data);
    db->update(user, {{FieldPath::parse("user_total_likes"), c.by}});
    EXPECT_EQ(*db->get(user).get("user_total_likes"), c.after) << c.name;
  }
}

TEST_F(WritesTest, ServerTimestampsResolveToTheCommitTime) {
  Timestamp before = Timestamp::now();
  db->set(user, Map{{"user_reg_date", Value::serverTimestamp()},
                    {"nested", Value(Map{{"at", Value::serverTimestamp()}})}});
  db->update(user, {{FieldPath::parse("user_last_login"), Value::serverTimestamp()}});
  Timestamp after = Timestamp::now();
  DocumentSnapshot snap = db->get(user);
  // Each marker, whether top-level, nested in a map or written by update, must turn into a
  // timestamp between the two clock readings taken around the writes.
  for (const char* f : {"user_reg_date", "nested.at", "user_last_login"}) {
    ASSERT_EQ(snap.get(f)->type(), Value::Type::kTimestamp) << f;
    EXPECT_GE(snap.get(f)->asTimestamp(), before) << f;
    EXPECT_LE(snap.get(f)->asTimestamp(), after) << f;
  }
}

TEST_F(WritesTest, MissingDocuments) {
  EXPECT_FALSE(db->get(user).exists);
  // Update of a missing document fails with kNotFound and does not create it. Deleting a missing
  // document is not an error.
  EXPECT_EQ(errorOf([&] {
              db->update(user, {{FieldPath::parse("a"), Value(1)}});
            }),
            ErrorCode::kNotFound);
  EXPECT_FALSE(db->get(user).exists);
  EXPECT_NO_THROW(db->deleteDocument(user));
  db->set(user, Map{{"a", Value(1)}});
  db->deleteDocument(user);
  EXPECT_FALSE(db->get(user).exists);
}

TEST_F(WritesTest, RefusesBadWritesWithoutChangingTheDocument) {
  db->set(user, Map{{"a", Value(1)}});
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  // 2 << 20 is 2,097,152 characters, over the size limit whether it is written by set or by
  // update. fieldDelete is refused in set, a server-timestamp marker is refused inside an array,
  // and an update with no fields is refused. After each refusal the document must still be {a: 1}.
  const Case cases[] = {
      {"2 MiB document",
       [&] {
         db->set(user, Map{{"big", Value(std::string(2 << 20, 'x'))}});
       }},
      {"2 MiB by update",
       [&] {
         db->update(user, {{FieldPath::parse("big"), Value(std::string(2 << 20, 'x'))}});
       }},
      {"field delete in set",
       [&] {
         db->set(user, Map{{"a", Value::fieldDelete()}});
       }},
      {"marker inside an array",
       [&] {
         db->set(user, Map{{"a", Value(Array{Value::serverTimestamp()})}});
       }},
      {"empty update", [&] { db->update(user, {}); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(c.write), ErrorCode::kInvalidArgument) << c.name;
    EXPECT_EQ(db->get(user).data, (Map{{"a", Value(1)}})) << c.name;
  }
  // Just under the limit is fine.
  EXPECT_NO_THROW(db->set(user, Map{{"big", Value(std::string(1000 * 1000, 'x'))}}));
}

TEST_F(WritesTest, AddGeneratesIdsAndSubCollectionsNeedNoParent) {
  DocumentPath added = db->add(CollectionPath::parse("Likes"), Map{{"liked_user_id", Value("x")}});
  EXPECT_EQ(added.id().size(), 20u);
  EXPECT_TRUE(db->get(added).exists);

  // The Matches document exists while its parent Connections/me does not. A query on Connections
  // therefore finds nothing, while a query on the subcollection finds the one document.
  DocumentPath match = DocumentPath::parse("Connections/me/Matches/x");
  db->set(match, Map{{"timestamp", Value::serverTimestamp()}});
  EXPECT_FALSE(db->get(DocumentPath::parse("Connections/me")).exists);
  EXPECT_EQ(db->query(Query{.collection = match.parent()}).docs.size(), 1u);
  EXPECT_TRUE(db->query(Query{.collection = CollectionPath::parse("Connections")}).docs.empty());

  // A 1500-character id is accepted, and a null field reads back as null rather than missing.
  DocumentPath longId = CollectionPath::parse("CountryChatMutes").doc(std::string(1500, 'k'));
  db->set(longId, Map{{"muted_until", Value()}});
  EXPECT_TRUE(db->get(longId).get("muted_until")->isNull());
}

TEST_F(WritesTest, BatchIsAllOrNothing) {
  // ok keeps Write's default kind, and the last commit shows that this default creates the
  // document. The first commit fails on the missing update and leaves ok unwritten.
  Write ok;
  ok.path = DocumentPath::parse("Users/u2");
  ok.data = Map{{"a", Value(1)}};
  Write missing;
  missing.kind = Write::Kind::kUpdate;
  missing.path = DocumentPath::parse("Users/nobody");
  missing.updates = {{FieldPath::parse("a"), Value(1)}};
  EXPECT_EQ(errorOf([&] { db->commit({ok, missing}); }), ErrorCode::kNotFound);
  EXPECT_FALSE(db->get(ok.path).exists);
  db->commit({ok});
  EXPECT_TRUE(db->get(ok.path).exists);
}

}  // namespace
}  // namespace store
