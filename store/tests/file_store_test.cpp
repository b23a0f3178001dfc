/*
 * Exercises LocalFileStore on a temporary folder. It covers uploads with progress, download URLs
 * and their resolution back to paths, and deletion. It also checks that the store refuses paths,
 * URLs and symbolic links that would reach outside the stored files or into the store's own
 * bookkeeping. Each test gets a fresh folder, a store opened on its backend subfolder and a local
 * source file of fixed size. Some tests open a second store, or spawn child processes through
 * Child on the same folder, to check that URLs and the cleanup of upload temporaries hold across
 * openers.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "child_process.h"
#include "store/file_store.h"
#include "test_support.h"

namespace store {
namespace {

using testing::Child;
using testing::errorOf;
using testing::TempDir;

// The upload temporaries anywhere under a folder.
std::vector<std::filesystem::path> temporaries(const std::filesystem::path& root) {
  // Walks every level, so a temporary left in any subfolder is found.
  std::vector<std::filesystem::path> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.path().filename().string().starts_with(".upload-")) found.push_back(e.path());
  }
  return found;
}

class FileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    local = dir.path() / "photo.png";
    // 200 * 1024 + 7 = 204807 bytes, the total the progress test expects.
    std::ofstream(local, std::ios::binary) << std::string(200 * 1024 + 7, '\x89');
  }
  TempDir dir;
  // Constructed after `dir`, in declaration order, so the folder exists first. The store sits in
  // its own subfolder, which keeps `local` outside it.
  std::unique_ptr<LocalFileStore> files = LocalFileStore::open(dir.path() / "backend");
  std::filesystem::path local;
  const std::string path = "uploads/users/profiles/u1/u11700000000000";
};

TEST_F(FileStoreTest, UploadReportsProgressAndRoundTripsItsUrl) {
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  files->upload(local, path, {.onProgress = [&](uint64_t done, uint64_t total) {
                  progress.emplace_back(done, total);
                }});
  // Requires at least two reports, with the done count rising each time and ending at 204807 of
  // 204807.
  ASSERT_GE(progress.size(), 2u);
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GT(progress[i].first, progress[i - 1].first);
  EXPECT_EQ(progress.back(), std::make_pair(uint64_t{204807}, uint64_t{204807}));

  std::string url = files->downloadUrl(path);
  // A URL maps back to the path it was made from.
  EXPECT_EQ(files->pathFromUrl(url), path);
  EXPECT_EQ(std::filesystem::file_size(files->localFile(path)), 204807u);
  // A second store on the same folder resolves the same URL.
  EXPECT_EQ(LocalFileStore::open(dir.path() / "backend")->pathFromUrl(url), path);
}

TEST_F(FileStoreTest, DeleteOfAMissingFileSucceeds) {
  files->upload(local, path);
  // Deleting through the URL's path removes the file, and a second delete of the same path still
  // succeeds.
  files->deleteFile(files->pathFromUrl(files->downloadUrl(path)));
  EXPECT_NO_THROW(files->deleteFile(path));
  EXPECT_EQ(errorOf([&] { files->downloadUrl(path); }), ErrorCode::kNotFound);
  EXPECT_EQ(errorOf([&] { files->localFile(path); }), ErrorCode::kNotFound);
  // A missing source and a source that is a folder both count as not found.
  for (const auto& missing : {dir.path() / "nope.png", dir.path()}) {
    EXPECT_EQ(errorOf([&] { files->upload(missing, path); }), ErrorCode::kNotFound) << missing;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "backend" / "files" / path));
}

TEST_F(FileStoreTest, RefusesPathsThatLeaveTheStore) {
  // Refuses empty, absolute, parent-climbing, doubled-slash, dot, backslash, trailing-slash and
  // upload-temporary names.
  for (const char* bad : {"", "/etc/passwd", "../outside", "uploads/../../x", "uploads//x",
                          "uploads/./x", "uploads\\..\\x", "uploads/", "uploads/.upload-x"}) {
    EXPECT_EQ(errorOf([&] { files->upload(local, bad); }), ErrorCode::kInvalidArgument) << bad;
    EXPECT_EQ(errorOf([&] { files->deleteFile(bad); }), ErrorCode::kInvalidArgument) << bad;
  }
  // No refused call created anything beside the backend folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside"));
}

TEST_F(FileStoreTest, RefusesUrlsThatAreNotItsOwn) {
  files->upload(local, path);
  std::string url = files->downloadUrl(path);
  // `base` is the URL up to and including /o/, so hand-made encoded paths can be appended to it.
  std::string base = url.substr(0, url.find("/o/") + 3);
  TempDir otherDir;
  auto other = LocalFileStore::open(otherDir.path());
  other->upload(local, "x");
  for (const std::string& bad :
       {std::string("https://example.com/o/x"), std::string("file:///etc/passwd"),
        other->downloadUrl("x"), base + "..%2F..%2Fdocuments.db", base + "uploads%2F%2Fx",
        base + "x?alt=media", base + "a/b", base + "%zz", base, std::string("")}) {
    // Refuses a URL of another scheme, another store's URL, encoded climbs, an empty segment, a
    // query, an unencoded slash, a bad percent escape, a bare base and an empty string.
    EXPECT_EQ(errorOf([&] { files->pathFromUrl(bad); }), ErrorCode::kInvalidArgument) << bad;
  }
}

TEST_F(FileStoreTest, ItsOwnFilesAreOutOfReach) {
  files->upload(local, path);
  const std::string url = files->downloadUrl(path);
  const std::string base = url.substr(0, url.find("/o/") + 3);
  const std::filesystem::path backend = dir.path() / "backend";
  // Top-level names starting with a dot, and the listed byte sequences, are refused by all four
  // calls.
  for (const char* own : {".store-id", ".hidden", ".upload-x", "\xc0\xae\xc0\xae/x",
                          "uploads/\xed\xa0\x80", "uploads/\xf5\x80\x80\x80"}) {
    EXPECT_EQ(errorOf([&] { files->upload(local, own); }), ErrorCode::kInvalidArgument) << own;
    EXPECT_EQ(errorOf([&] { files->downloadUrl(own); }), ErrorCode::kInvalidArgument) << own;
    EXPECT_EQ(errorOf([&] { files->localFile(own); }), ErrorCode::kInvalidArgument) << own;
    EXPECT_EQ(errorOf([&] { files->deleteFile(own); }), ErrorCode::kInvalidArgument) << own;
  }
  // The same names are refused when they arrive in a URL, whether percent-encoded or plain.
  for (const char* link : {"%2Estore-id", ".store-id", "..%2Ffile-store-id", "%C0%AE"}) {
    EXPECT_EQ(errorOf([&] { files->pathFromUrl(base + link); }), ErrorCode::kInvalidArgument)
        << link;
  }
  // A dot further down is an ordinary name.
  EXPECT_NO_THROW(files->upload(local, "uploads/.profile"));
  // The identity is kept beside the files, and the links stay valid for the next opener.
  EXPECT_TRUE(std::filesystem::exists(backend / "file-store-id"));
  // The identity file lives at backend/file-store-id, outside files/, where no stored path reaches
  // it.
  EXPECT_FALSE(std::filesystem::exists(backend / "files" / ".store-id"));
  EXPECT_EQ(LocalFileStore::open(backend)->pathFromUrl(url), path);
}

TEST_F(FileStoreTest, LinksOfAFolderMadeByAnEarlierBuildStayValid) {
  TempDir old;
  std::filesystem::create_directories(old.path() / "files" / "uploads");
  // Builds a folder whose identity sits in files/.store-id, with no file-store-id beside files/.
  std::ofstream(old.path() / "files" / ".store-id") << "AbCdEfGhIjKlMnOpQrSt\n";
  std::ofstream(old.path() / "files" / "uploads" / "a.png") << "png";
  const std::string stored = "orvella-store://AbCdEfGhIjKlMnOpQrSt/o/uploads%2Fa.png";
  // Opens the folder twice. Each time the stored link resolves and is rebuilt unchanged, so
  // opening keeps the identity read from that file.
  for (int open = 0; open < 2; ++open) {
    auto store = LocalFileStore::open(old.path());
    EXPECT_EQ(store->pathFromUrl(stored), "uploads/a.png");
    EXPECT_EQ(store->downloadUrl("uploads/a.png"), stored);
  }
}

TEST_F(FileStoreTest, SymbolicLinksAreNotFollowed) {
  TempDir outside;
  std::ofstream(outside.path() / "secret") << "secret";
  const std::filesystem::path root = dir.path() / "backend" / "files";
  std::filesystem::create_directories(root / "uploads");
  // Creates links to a folder and to a file, placed both under uploads/ and at the top of files/.
  std::filesystem::create_directory_symlink(outside.path(), root / "uploads" / "out");
  std::filesystem::create_symlink(outside.path() / "secret", root / "uploads" / "secret");
  std::filesystem::create_directory_symlink(outside.path(), root / "elsewhere");
  for (const char* through :
       {"uploads/out/secret", "uploads/out/new/x", "uploads/secret", "elsewhere/secret"}) {
    EXPECT_EQ(errorOf([&] { files->downloadUrl(through); }), ErrorCode::kInvalidArgument)
        << through;
    EXPECT_EQ(errorOf([&] { files->localFile(through); }), ErrorCode::kInvalidArgument) << through;
    EXPECT_EQ(errorOf([&] { files->upload(local, through); }), ErrorCode::kInvalidArgument)
        << through;
    EXPECT_EQ(errorOf([&] { files->deleteFile(through); }), ErrorCode::kInvalidArgument) << through;
  }
  // Six bytes means the outside file was neither overwritten nor removed, and no folder was
  // created through the link.
  EXPECT_EQ(std::filesystem::file_size(outside.path() / "secret"), 6u);
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "new"));
}

TEST_F(FileStoreTest, InterruptedUploadsLeaveNoTemporary) {
  const std::filesystem::path backend = dir.path() / "backend";
  const std::filesystem::path root = backend / "files";
  // A failing upload cleans up after itself.
  EXPECT_THROW(
      files->upload(
          local, path,
          {.onProgress = [](uint64_t, uint64_t) { throw std::runtime_error("cancelled"); }}),
      std::runtime_error);
  // An exception from onProgress aborts the upload and leaves neither its temporary nor the
  // destination behind.
  EXPECT_TRUE(temporaries(root).empty());
  EXPECT_FALSE(std::filesystem::exists(root / path));

  // A killed upload leaves its temporary behind, which the next opener removes (each child
  // opens the store too); a live upload's is kept.
  for (int i = 0; i < 10; ++i) {
    // Each child opens the store, which clears the dead temporary of the child killed before it,
    // then leaves its own. The kill waits for the child's first output line.
    Child child({"upload", backend.string(), local.string(), "uploads/k" + std::to_string(i)});
    std::string line;
    ASSERT_TRUE(child.readLine(line));
    child.kill9();
    child.wait();
    // Exactly one temporary remains after each kill: that of the child just killed.
    EXPECT_EQ(temporaries(root).size(), 1u) << "after kill " << i;
  }
  Child live({"upload", backend.string(), local.string(), "uploads/live"});
  std::string line;
  ASSERT_TRUE(live.readLine(line));
  // Opening while an upload is in progress must clear only the temporaries of dead uploads.
  LocalFileStore::open(backend);
  auto left = temporaries(root);
  ASSERT_EQ(left.size(), 1u) << "the live upload's temporary was taken, or a dead one was kept";
  // The temporary is written in the destination's own folder.
  EXPECT_EQ(left[0].parent_path(), root / "uploads");
}

}  // namespace
}  // namespace store
