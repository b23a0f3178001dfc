#include <gtest/gtest.h>

#include <fstream>

#include "store/file_store.h"
#include "test_support.h"

namespace store {
namespace {

using testing::errorOf;
using testing::TempDir;

class FileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    local = dir.path() / "photo.png";
    std::ofstream(local, std::ios::binary) << std::string(200 * 1024 + 7, '\x89');
  }
  TempDir dir;
  std::unique_ptr<LocalFileStore> files = LocalFileStore::open(dir.path() / "backend");
  std::filesystem::path local;
  const std::string path = "uploads/users/profiles/u1/u11700000000000";
};

TEST_F(FileStoreTest, UploadReportsProgressAndRoundTripsItsUrl) {
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  files->upload(local, path, {.onProgress = [&](uint64_t done, uint64_t total) {
                  progress.emplace_back(done, total);
                }});
  ASSERT_GE(progress.size(), 2u);
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GT(progress[i].first, progress[i - 1].first);
  EXPECT_EQ(progress.back(), std::make_pair(uint64_t{204807}, uint64_t{204807}));

  std::string url = files->downloadUrl(path);
  EXPECT_EQ(files->pathFromUrl(url), path);
  EXPECT_EQ(std::filesystem::file_size(files->localFile(path)), 204807u);
  // A second store on the same folder resolves the same URL.
  EXPECT_EQ(LocalFileStore::open(dir.path() / "backend")->pathFromUrl(url), path);
}

TEST_F(FileStoreTest, DeleteOfAMissingFileSucceeds) {
  files->upload(local, path);
  files->deleteFile(files->pathFromUrl(files->downloadUrl(path)));
  EXPECT_NO_THROW(files->deleteFile(path));
  EXPECT_EQ(errorOf([&] { files->downloadUrl(path); }), ErrorCode::kNotFound);
  EXPECT_EQ(errorOf([&] { files->localFile(path); }), ErrorCode::kNotFound);
  for (const auto& missing : {dir.path() / "nope.png", dir.path()}) {
    EXPECT_EQ(errorOf([&] { files->upload(missing, path); }), ErrorCode::kNotFound) << missing;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "backend" / "files" / path));
}

TEST_F(FileStoreTest, RefusesPathsThatLeaveTheStore) {
  for (const char* bad : {"", "/etc/passwd", "../outside", "uploads/../../x", "uploads//x",
                          "uploads/./x", "uploads\\..\\x", "uploads/", "uploads/.upload-x"}) {
    EXPECT_EQ(errorOf([&] { files->upload(local, bad); }), ErrorCode::kInvalidArgument) << bad;
    EXPECT_EQ(errorOf([&] { files->deleteFile(bad); }), ErrorCode::kInvalidArgument) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside"));
}

TEST_F(FileStoreTest, RefusesUrlsThatAreNotItsOwn) {
  files->upload(local, path);
  std::string url = files->downloadUrl(path);
  std::string base = url.substr(0, url.find("/o/") + 3);
  TempDir otherDir;
  auto other = LocalFileStore::open(otherDir.path());
  other->upload(local, "x");
  for (const std::string& bad :
       {std::string("https://example.com/o/x"), std::string("file:///etc/passwd"),
        other->downloadUrl("x"), base + "..%2F..%2Fdocuments.db", base + "uploads%2F%2Fx",
        base + "x?alt=media", base + "a/b", base + "%zz", base, std::string("")}) {
    EXPECT_EQ(errorOf([&] { files->pathFromUrl(bad); }), ErrorCode::kInvalidArgument) << bad;
  }
}

}  // namespace
}  // namespace store
