/*
 * Tests the limits the store puts on written documents and its handling of damaged stored bytes.
 * Writes nested too deep, or holding timestamp nanoseconds out of range, must fail with
 * kInvalidArgument. They must not change stored documents, disturb a live listener or leave part
 * of a batch behind. The deepest and most extreme allowed values must read back unchanged, also
 * after reopening. A wide map must keep its first entry first, and a fuzz loop mutates encoded
 * documents to check that each one decodes stably or reports kCorrupt.
 */
#include <gtest/gtest.h>

#include <random>

#include "codec.h"
#include "test_support.h"

namespace store {
namespace {

using testing::errorOf;
using testing::ids;
using testing::Recorder;
using testing::TempDir;

// A scalar inside `levels` maps (or arrays, every other level when `mixed`).
Value nested(int levels, bool mixed = false) {
  Value v(1);
  // Built from the inside out: nested(3, true) is {a: [{a: 1}]}.
  for (int i = 0; i < levels; ++i)
    v = mixed && i % 2 ? Value(Array{std::move(v)}) : Value(Map{{"a", std::move(v)}});
  return v;
}

class LimitsTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Initialised after `dir`, in declaration order, so the folder exists when the store opens.
  std::unique_ptr<SqliteDocumentStore> db = SqliteDocumentStore::open(dir.path());
  CollectionPath users = CollectionPath::parse("Users");
  DocumentPath user = users.doc("u1");
};

TEST_F(LimitsTest, WritesTheReaderWouldRefuseAreRefusedAndTheCollectionStaysUsable) {
  db->set(user, Map{{"ok", Value(true)}});
  Recorder<QuerySnapshot> seen;
  auto reg = db->listen(Query{.collection = users},
                        {.onSnapshot = [&](const QuerySnapshot& s) { seen.add(s); },
                         .onError = [&](const StoreError& e) { ADD_FAILURE() << e.what(); }});
  // The first snapshot, holding u1, arrives before any refused write is tried.
  ASSERT_TRUE(seen.waitFor(1));

  // Sixty path segments plus nested(150) put the scalar 210 levels down, reached only through the
  // update's dotted path.
  std::vector<std::string> deepPath;
  for (int i = 0; i < 60; ++i)
    deepPath.push_back("p" + std::to_string(i));
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"maps 201 deep",
       [&] {
         db->set(users.doc("deep"), Map{{"a", nested(201)}});
       }},
      {"maps and arrays 201 deep",
       [&] {
         db->set(users.doc("deep"), Map{{"a", nested(201, true)}});
       }},
      {"deep by a dotted update",
       [&] {
         db->update(user, {{FieldPath(deepPath), nested(150)}});
       }},
      {"deep in a batch",
       [&] {
         Write ok{.path = users.doc("fine"), .data = Map{{"a", Value(1)}}};
         // The allowed write beside it must not be stored either; the query below lists only u1.
         Write deep{.path = users.doc("deep"), .data = Map{{"a", nested(300)}}};
         db->commit({ok, deep});
       }},
      {"nanoseconds below 0",
       [&] {
         // Nanoseconds outside 0 to 999,999,999 are refused here, with -1, 1,000,000,000 and
         // INT32_MIN.
         db->set(users.doc("t"), Map{{"t", Value(Timestamp{1, -1})}});
       }},
      {"nanoseconds of a whole second",
       [&] {
         db->set(users.doc("t"), Map{{"t", Value(Timestamp{1, 1'000'000'000})}});
       }},
      {"nanoseconds in a nested map",
       [&] {
         db->update(user, {{FieldPath::parse("m.t"), Value(Timestamp{1, INT32_MIN})}});
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(c.write), ErrorCode::kInvalidArgument) << c.name;
    // After each refusal the earlier document is unchanged.
    EXPECT_EQ(db->get(user).data, (Map{{"ok", Value(true)}})) << c.name;
  }
  EXPECT_EQ(ids(db->query(Query{.collection = users})), (std::vector<std::string>{"u1"}));

  // The deepest and the extreme values that are allowed read back as written.
  Map deepest{{"a", nested(200)},
              {"b", nested(200, true)},
              {"t", Value(Timestamp{INT64_MIN, 999'999'999})}};
  db->set(users.doc("deepest"), deepest);
  EXPECT_EQ(db->get(users.doc("deepest")).data, deepest);
  // The listener saw the later write and no error.
  ASSERT_TRUE(seen.waitFor(2));
  EXPECT_EQ(ids(seen.items().back()), (std::vector<std::string>{"deepest", "u1"}));
  reg.cancel();
  db.reset();
  // Reopening shows the documents were stored, not only held by the open store.
  db = SqliteDocumentStore::open(dir.path());
  EXPECT_EQ(db->get(users.doc("deepest")).data, deepest);
  EXPECT_EQ(ids(db->query(Query{.collection = users})),
            (std::vector<std::string>{"deepest", "u1"}));
}

TEST_F(LimitsTest, ManyKeysRoundTripInOrder) {
  Map wide;
  {
    std::vector<Map::Entry> entries;
    for (int i = 0; i < 90'000; ++i)
      entries.emplace_back("k" + std::to_string(89'999 - i), Value(i));
    wide = *Map::fromEntries(std::move(entries));
  }
  db->set(user, Map{{"wide", Value(wide)}});
  DocumentSnapshot snap = db->get(user);
  const Value* back = snap.get("wide");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->asMap(), wide);
  // The first entry comes back first, so the map keeps its entry order through storage.
  EXPECT_EQ(back->asMap().begin()->first, "k89999");
  // A repeated key makes fromEntries fail.
  EXPECT_FALSE(Map::fromEntries({{"a", Value(1)}, {"b", Value(2)}, {"a", Value(3)}}));
}

// Random changes to stored documents must either decode or be reported as damaged, and what
// decodes must survive a round trip. STORE_FUZZ_ITERATIONS makes a longer run.
TEST(StoredFormFuzzTest, DamagedBytesDecodeOrReportDamage) {
  const char* env = std::getenv("STORE_FUZZ_ITERATIONS");
  const long iterations = env ? std::strtol(env, nullptr, 10) : 20'000;
  // A fixed seed makes each failure reproducible from its input number.
  std::mt19937_64 rng(17);
  const Map seeds[] = {
      Map{{"s", Value("text")},
          {"n", Value(-5)},
          {"d", Value(2.5)},
          {"t", Value(Timestamp{1700000000, 5})},
          {"g", Value(GeoPoint{1, 2})},
          {"b", Value(Bytes{0, 255})},
          {"l", Value(Array{Value(), Value(true), Value(false)})}},
      Map{{"deep", nested(199, true)}},
      Map{{"m", Value(Map{{"x", Value(Map{})}, {"y", Value(Array{})}})}},
  };
  std::vector<std::string> corpus;
  for (const auto& m : seeds)
    corpus.push_back(detail::encodeDocument(m));
  long decoded = 0;
  for (long i = 0; i < iterations; ++i) {
    std::string bytes = corpus[rng() % corpus.size()];
    // Makes one to four edits per input. An input emptied by an erase gets no further edits and is
    // decoded as empty.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0:
          bytes[at] = static_cast<char>(rng());
          break;
        case 1:
          bytes.erase(at, 1 + rng() % 8);
          break;
        case 2:
          // Inserts a byte with a value below 12.
          bytes.insert(at, 1, static_cast<char>(rng() % 12));
          break;
        default:
          // Copies a slice of up to 16 bytes from elsewhere in the input; substr clamps it at the
          // end.
          bytes.insert(at, bytes.substr(rng() % bytes.size(), 1 + rng() % 16));
      }
    }
    try {
      // A decoded input is re-encoded once, and that encoding must then reproduce itself exactly.
      const std::string again = detail::encodeDocument(detail::decodeDocument(bytes));
      ++decoded;
      // Compared as bytes: a flipped double may be a NaN, which equals nothing.
      ASSERT_EQ(detail::encodeDocument(detail::decodeDocument(again)), again) << "input " << i;
    } catch (const StoreError& e) {
      // Every decode failure must carry kCorrupt; any other code fails the test.
      ASSERT_EQ(e.code(), ErrorCode::kCorrupt) << "input " << i << ": " << e.what();
    }
    // Every 64th input joins the corpus. Past 512 entries the one at index 3 is dropped, which
    // keeps the three seeds.
    if (i % 64 == 0) corpus.push_back(bytes);  // grow from survivors, as a fuzzer would
    if (corpus.size() > 512) corpus.erase(corpus.begin() + 3);
  }
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace store
