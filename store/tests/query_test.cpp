/*
 * Checks query results, counts and cursors against a store in a fresh temporary folder.
 * DiscoverQueryTest fills Users with generated people and compares paged, geohash-ordered queries
 * with a result computed in plain C++ from the same Person list. QueryShapesTest covers smaller
 * cases: default id order, tie-breaks, comparison across number types, nested fields,
 * sub-collections, an index shared between stores, and refused queries.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"

namespace store {
namespace {

using testing::errorOf;
using testing::ids;
using testing::TempDir;

// One generated user; the same fields feed both the stored document and expected.
struct Person {
  std::string id;
  std::string status;
  std::string level;
  std::string gender;
  std::optional<std::string> geohash;  // nullopt: no "user_geo_point" at all
};

// user_geo_point is a nested map holding a fixed point and the geohash. It is left out entirely
// when geohash is absent, so queries ordered on it skip that user.
Map userDoc(const Person& p) {
  Map m{{"user_id", Value(p.id)},
        {"user_status", Value(p.status)},
        {"user_level", Value(p.level)},
        {"user_gender", Value(p.gender)},
        {"user_settings",
         Value(Map{{"user_show_me", Value(p.gender == "Male" ? "female" : "male")}})}};
  if (p.geohash) {
    m.set("user_geo_point",
          Value(Map{{"geopoint", Value(GeoPoint{0, 0})}, {"geohash", Value(*p.geohash)}}));
  }
  return m;
}

// Most users sit at 0,0 and share one geohash, so the order there is all id tie-breaks.
class DiscoverQueryTest : public ::testing::Test {
 protected:
  // Since 37 and 90 share no factor, (i * 37) % 90 takes each value 0..89 once, giving ids
  // u1000..u1089 without repeats in scrambled order; e.g. i = 1 gives u1037 and i = 3 gives u1021.
  // Gender follows i % 3 and the hash i % 5, so three in five share one hash. Multiples of 11 are
  // hidden and multiples of 13 are admins, so i = 0 is both.
  void SetUp() override {
    const char* genders[] = {"Male", "Female", "Transgender"};
    const char* hashes[] = {"7zzzzzzzz", "7zzzzzzzz", "7zzzzzzzz", "w4rqqbr0m", "s00000000"};
    for (int i = 0; i < 90; ++i) {
      Person p{"u" + std::to_string(1000 + (i * 37) % 90), "active", "user", genders[i % 3],
               hashes[i % 5]};
      if (i % 11 == 0) p.status = "hidden";
      if (i % 13 == 0) p.level = "admin";
      people.push_back(p);
    }
    // noGeo passes the filters but has no geohash. The own user is hidden, so it never matches yet
    // still serves as the cursor. stub has none of the filtered fields.
    people.push_back({"noGeo", "active", "user", "Female", std::nullopt});
    people.push_back({"u1045x", "hidden", "user", "Male", "7zzzzzzzz"});  // the own user
    for (const auto& p : people)
      db->set(users.doc(p.id), userDoc(p));
    db->set(users.doc("stub"), Map{{"user_phone_number", Value("+6612345678")}});
    me = db->get(users.doc("u1045x"));
  }

  // These are the equality filters shared by the discover queries; gender is added only when
  // given.
  std::vector<Filter> filters(const std::optional<std::string>& gender) {
    std::vector<Filter> f{{FieldPath::parse("user_status"), Value("active")},
                          {FieldPath::parse("user_level"), Value("user")}};
    if (gender) f.push_back({FieldPath::parse("user_gender"), Value(*gender)});
    return f;
  }

  // What the pages should add up to: matching users after (own hash, own id) in that order.
  std::vector<std::string> expected(const std::optional<std::string>& gender, bool descending) {
    std::vector<const Person*> hits;
    for (const auto& p : people) {
      if (p.status == "active" && p.level == "user" && p.geohash &&
          (!gender || p.gender == *gender))
        hits.push_back(&p);
    }
    auto key = [](const Person* p) { return std::make_pair(*p->geohash, p->id); };
    std::sort(hits.begin(), hits.end(), [&](auto a, auto b) { return key(a) < key(b); });
    if (descending) std::reverse(hits.begin(), hits.end());
    std::pair<std::string, std::string> own{"7zzzzzzzz", "u1045x"};
    std::vector<std::string> out;
    for (auto p : hits)
      if (descending ? key(p) < own : key(p) > own) out.push_back(p->id);
    return out;
  }

  TempDir dir;
  std::unique_ptr<SqliteDocumentStore> db = SqliteDocumentStore::open(dir.path());
  CollectionPath users = CollectionPath::parse("Users");
  std::vector<Person> people;
  DocumentSnapshot me;
};

// Each page of 7 starts after the previous page's last document, until a short page comes; if the
// total divides by 7 exactly, the loop ends on an empty page. The joined pages must equal expected
// exactly, so any gap or repeat fails, in both directions and with or without the gender filter.
TEST_F(DiscoverQueryTest, PagesFromTheOwnDocumentWithoutGapsOrRepeats) {
  for (std::optional<std::string> gender :
       {std::optional<std::string>(), std::optional<std::string>("Female")}) {
    for (Direction dir : {Direction::kAscending, Direction::kDescending}) {
      bool desc = dir == Direction::kDescending;
      std::vector<std::string> got;
      Query q{.collection = users,
              .filters = filters(gender),
              .orderBy = OrderBy{FieldPath::parse("user_geo_point.geohash"), dir},
              .limit = 7,
              .startAfter = me};
      while (true) {
        QuerySnapshot page = db->query(q);
        for (const auto& d : page.docs)
          got.push_back(d.id());
        if (page.docs.size() < 7) break;
        q.startAfter = page.docs.back();
      }
      std::vector<std::string> want = expected(gender, desc);
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(got, want) << (gender ? *gender : "everyone") << (desc ? " desc" : " asc");
    }
  }
}

// Users after the own key ascending, plus those after it descending, cover every match except one
// holding the own key itself. The own user is hidden, so the sum is the full match count. count
// and query must both skip noGeo while ordered; dropping the order lets it match, hence one more.
TEST_F(DiscoverQueryTest, CountLeavesOutDocumentsWithoutTheOrderedField) {
  auto all = [&](std::optional<std::string> g) {
    auto a = expected(g, false), d = expected(g, true);
    return static_cast<int64_t>(a.size() + d.size());  // the own user is hidden, so not counted
  };
  for (std::optional<std::string> g :
       {std::optional<std::string>(), std::optional<std::string>("Female")}) {
    Query q{.collection = users,
            .filters = filters(g),
            .orderBy = OrderBy{FieldPath::parse("user_geo_point.geohash")}};
    EXPECT_EQ(db->count(q), all(g));
    EXPECT_EQ(static_cast<int64_t>(db->query(q).docs.size()), all(g));
    // Without the order the user lacking a position matches the filters again.
    q.orderBy.reset();
    EXPECT_EQ(db->count(q), all(g) + 1);
  }
}

// Hiding one matched user and deleting another removes two, and the new male user adds one, so the
// count drops by one. Its hash "000000000" sorts before every generated hash, so it comes first.
TEST_F(DiscoverQueryTest, IndexFollowsLaterWrites) {
  Query q{.collection = users,
          .filters = filters("Male"),
          .orderBy = OrderBy{FieldPath::parse("user_geo_point.geohash")}};
  int64_t before = db->count(q);
  std::vector<std::string> first = ids(db->query(q));
  ASSERT_GE(first.size(), 2u);
  db->update(users.doc(first[0]), {{FieldPath::parse("user_status"), Value("hidden")}});
  db->deleteDocument(users.doc(first[1]));
  db->set(users.doc("new"), userDoc({"new", "active", "user", "Male", "000000000"}));
  EXPECT_EQ(db->count(q), before - 1);
  std::vector<std::string> now = ids(db->query(q));
  EXPECT_EQ(now.front(), "new");
  EXPECT_EQ(std::count(now.begin(), now.end(), first[0]), 0);
  EXPECT_EQ(std::count(now.begin(), now.end(), first[1]), 0);
}

class QueryShapesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<SqliteDocumentStore> db = SqliteDocumentStore::open(dir.path());
  CollectionPath likes = CollectionPath::parse("Likes");
};

// With no order, results come in ascending id regardless of insertion order, and "c" is dropped by
// the second filter. An unordered startAfter cursor skips ids up to and including b across the
// whole collection.
TEST_F(QueryShapesTest, UnorderedResultsComeInAscendingIdOrder) {
  for (const char* id : {"m", "b", "z", "a"}) {
    db->set(likes.doc(id), Map{{"liked_by_user_id", Value("me")}, {"liked_user_id", Value("x")}});
  }
  db->set(likes.doc("c"), Map{{"liked_by_user_id", Value("me")}, {"liked_user_id", Value("y")}});
  Query q{.collection = likes,
          .filters = {{FieldPath::parse("liked_by_user_id"), Value("me")},
                      {FieldPath::parse("liked_user_id"), Value("x")}}};
  EXPECT_EQ(ids(db->query(q)), (std::vector<std::string>{"a", "b", "m", "z"}));
  q.limit = 1;
  EXPECT_EQ(ids(db->query(q)), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ids(db->query(Query{.collection = likes, .startAfter = db->get(likes.doc("b"))})),
            (std::vector<std::string>{"c", "m", "z"}));
}

// i runs 0..29 with timestamp 1000 + i/3, so three documents share each second; e.g. i = 27, 28,
// 29 all get 1009. Every fourth belongs to "other", leaving 22 matches split 20 then 2. Within a
// second the larger id comes first, so the list starts l39, l37. noTime lacks the ordered field
// and appears on neither page.
TEST_F(QueryShapesTest, DescendingTimestampPagesBreakTiesByDescendingId) {
  // Q12: liked_by == me, timestamp desc, limit 20, start after a given document.
  for (int i = 0; i < 30; ++i) {
    db->set(likes.doc("l" + std::to_string(10 + i)),
            Map{{"liked_by_user_id", Value(i % 4 == 0 ? "other" : "me")},
                {"timestamp", Value(Timestamp{1000 + i / 3, 0})}});
  }
  db->set(likes.doc("noTime"), Map{{"liked_by_user_id", Value("me")}});
  Query q{.collection = likes,
          .filters = {{FieldPath::parse("liked_by_user_id"), Value("me")}},
          .orderBy = OrderBy{FieldPath::parse("timestamp"), Direction::kDescending},
          .limit = 20};
  std::vector<std::string> want;
  for (int i = 29; i >= 0; --i)
    if (i % 4 != 0) want.push_back("l" + std::to_string(10 + i));
  QuerySnapshot first = db->query(q);
  ASSERT_EQ(first.docs.size(), 20u);
  q.startAfter = first.docs.back();
  QuerySnapshot second = db->query(q);
  std::vector<std::string> got = ids(first);
  for (const auto& d : second.docs)
    got.push_back(d.id());
  EXPECT_EQ(got, want);
}

// 50.0 and 50 compare equal; the string "50" does not. Two filters on one field must both hold, so
// 50 and 51 together match nothing. In the descending order, b and a tie as numbers and fall back
// to descending id.
TEST_F(QueryShapesTest, FiltersCompareByValueAndReachIntoMaps) {
  db->set(likes.doc("a"), Map{{"n", Value(50.0)}, {"s", Value(Map{{"show", Value("female")}})}});
  db->set(likes.doc("b"), Map{{"n", Value(50)}, {"s", Value(Map{{"show", Value("male")}})}});
  db->set(likes.doc("c"), Map{{"n", Value("50")}});
  EXPECT_EQ(
      ids(db->query(Query{.collection = likes, .filters = {{FieldPath::parse("n"), Value(50)}}})),
      (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids(db->query(Query{.collection = likes,
                                .filters = {{FieldPath::parse("s.show"), Value("female")}}})),
            (std::vector<std::string>{"a"}));
  EXPECT_TRUE(db->query(Query{.collection = likes,
                              .filters = {{FieldPath::parse("n"), Value(50)},
                                          {FieldPath::parse("n"), Value(51)}}})
                  .docs.empty());
  // Mixed types order by type first: numbers before strings.
  EXPECT_EQ(
      ids(db->query(Query{.collection = likes,
                          .orderBy = OrderBy{FieldPath::parse("n"), Direction::kDescending}})),
      (std::vector<std::string>{"c", "b", "a"}));
}

// Ordering by timestamp puts m2 (2) before m1 (3) regardless of id, and documents under
// Messages/x/me never show up in Messages/me/x.
TEST_F(QueryShapesTest, SubCollectionsAreSeparate) {
  // Q26: each chat is its own collection, named by the other user's id.
  CollectionPath mine = CollectionPath::parse("Messages/me/x");
  CollectionPath theirs = CollectionPath::parse("Messages/x/me");
  db->set(mine.doc("m2"), Map{{"timestamp", Value(Timestamp{2, 0})}});
  db->set(mine.doc("m1"), Map{{"timestamp", Value(Timestamp{3, 0})}});
  db->set(theirs.doc("m3"), Map{{"timestamp", Value(Timestamp{1, 0})}});
  Query q{.collection = mine, .orderBy = OrderBy{FieldPath::parse("timestamp")}};
  EXPECT_EQ(ids(db->query(q)), (std::vector<std::string>{"m2", "m1"}));
  EXPECT_EQ(db->count(Query{.collection = theirs}), 1);
  q.collection = theirs;
  EXPECT_EQ(ids(db->query(q)), (std::vector<std::string>{"m3"}));
}

// db builds the index on its first count. other, which was already open, must then keep that index
// current, including dropping a from the result when its liked_user_id changes.
TEST_F(QueryShapesTest, IndexMadeByOneStoreIsKeptByAnother) {
  // The second store is open before the index exists, as another running client would be.
  auto other = SqliteDocumentStore::open(dir.path());
  other->set(likes.doc("a"), Map{{"liked_user_id", Value("me")}});
  Query q{.collection = likes, .filters = {{FieldPath::parse("liked_user_id"), Value("me")}}};
  EXPECT_EQ(db->count(q), 1);
  other->set(likes.doc("b"), Map{{"liked_user_id", Value("me")}});
  other->update(likes.doc("a"), {{FieldPath::parse("liked_user_id"), Value("x")}});
  EXPECT_EQ(ids(db->query(q)), (std::vector<std::string>{"b"}));
}

// A zero limit, a cursor lacking the ordered field, and a cursor from another collection (here an
// absent document in Users) must each raise kInvalidArgument.
TEST_F(QueryShapesTest, RefusesBadQueries) {
  db->set(likes.doc("a"), Map{{"timestamp", Value(Timestamp{1, 0})}});
  db->set(likes.doc("b"), Map{{"other", Value(1)}});
  Query ordered{.collection = likes, .orderBy = OrderBy{FieldPath::parse("timestamp")}};
  Query zero = ordered;
  zero.limit = 0;
  Query cursorLacksField = ordered;
  cursorLacksField.startAfter = db->get(likes.doc("b"));
  Query cursorElsewhere = ordered;
  cursorElsewhere.startAfter = db->get(DocumentPath::parse("Users/a"));
  for (const Query* q : {&zero, &cursorLacksField, &cursorElsewhere}) {
    EXPECT_EQ(errorOf([&] { db->query(*q); }), ErrorCode::kInvalidArgument);
  }
}

}  // namespace
}  // namespace store
