#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "geohash.h"
#include "store/sqlite_document_store.h"
#include "synthetic.h"

namespace seed {
namespace {

TEST(GeohashTest, KnownPoints) {
  struct Case {
    double lat, lon;
    const char* hash;
  };
  for (const Case& c : {Case{0, 0, "7zzzzzzzz"}, Case{13.7563, 100.5018, "w4rqqbr0m"},
                        Case{-90, -180, "000000000"}, Case{90, 180, "zzzzzzzzz"}}) {
    EXPECT_EQ(geohash(c.lat, c.lon), c.hash);
  }
}

TEST(SeedTest, SeedsQueryableUsersWithPhotosAndActivity) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "seed-test-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(tmpl.data());
  {
    auto db = store::SqliteDocumentStore::open(dir);
    auto files = store::LocalFileStore::open(dir);
    SeedOptions options;
    options.users = 60;
    SeedReport r = seedBackend(*db, files.get(), options);
    EXPECT_EQ(r.users, 60);
    EXPECT_EQ(r.photos, 60);
    EXPECT_GT(r.matches, 0);
    EXPECT_GT(r.messages, 0);

    store::DocumentSnapshot u =
        db->get(store::CollectionPath::parse("Users").doc(seededUserId(1, 0)));
    ASSERT_TRUE(u.exists);
    EXPECT_EQ(u.get("user_settings.user_max_distance")->type(), store::Value::Type::kDouble);
    EXPECT_EQ(u.get("user_geo_point.geohash")->asString().size(), 9u);
    // The photo link resolves to a real PNG in the store.
    std::filesystem::path png =
        files->localFile(files->pathFromUrl(u.get("user_photo_link")->asString()));
    std::ifstream in(png, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    store::Query discover{
        .collection = store::CollectionPath::parse("Users"),
        .filters = {{store::FieldPath::parse("user_status"), store::Value("active")},
                    {store::FieldPath::parse("user_level"), store::Value("user")}},
        .orderBy = store::OrderBy{store::FieldPath::parse("user_geo_point.geohash")}};
    EXPECT_GT(db->count(discover), 30);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace seed
