// Storage, auth, core and crash-reporting clients against the real plugins (crash reporting
// has none) over the messenger pair.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/core.h"
#include "backend/crash.h"
#include "backend/errors.h"
#include "backend_fixture.h"

namespace backend::testing {
namespace {

// Byte i is i mod 251, so byte 251 is 0 again. Returns `path` so a test can make and name the file
// in one expression.
std::filesystem::path writeFile(const std::filesystem::path& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < size; ++i)
    out.put(static_cast<char>(i % 251));
  return path;
}

// Reads the whole file as raw bytes so that two files compare byte for byte.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `main` and `dir` are declared before `app`, so they are built before the client and destroyed
// after it. `scratch` holds source files outside the backend folder.
class StorageTest : public ::testing::Test {
 protected:
  MainLoop main;
  TempDir dir;
  TempDir scratch;
  Client app{main, dir.path()};
};

TEST_F(StorageTest, UploadThenDownloadUrlThenDelete) {
  const auto local = writeFile(scratch.path() / "photo.jpg", 300'000);
  const StorageReference ref =
      app.storage.ref("uploads").child("users/profiles/u1/u11700000000000");
  EXPECT_EQ(ref.fullPath(), "uploads/users/profiles/u1/u11700000000000");
  EXPECT_EQ(ref.name(), "u11700000000000");

  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  // Each progress report is kept as (bytes done, total bytes). The last one must cover the whole
  // 300,000-byte file.
  main.await(ref.putFile(local, {.onProgress = [&](std::uint64_t done, std::uint64_t total) {
                           progress.emplace_back(done, total);
                         }}));
  // Stops the test here if no report came, because back() on an empty vector is undefined.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{300'000}, std::uint64_t{300'000}));

  const std::string url = main.await(ref.getDownloadUrl());
  // The link resolves back to the same file, as a message or profile document would hold it.
  const StorageReference fromUrl = app.storage.refFromUrl(url);
  EXPECT_EQ(main.await(fromUrl.resolvedPath()), ref.fullPath());
  EXPECT_EQ(main.await(fromUrl.getDownloadUrl()), url);
  // The file that holds the bytes, for showing them, is inside this backend's folder.
  const std::filesystem::path held = main.await(fromUrl.localFile());
  EXPECT_EQ(readFile(held), readFile(local));
  // Both sides are made canonical so that symlinks or relative parts in the temp path cannot break
  // the prefix test.
  const auto inside = std::filesystem::weakly_canonical(held).string();
  // rfind(prefix, 0) == 0 is a starts-with test: the file that holds the bytes lies under the
  // backend folder.
  EXPECT_EQ(inside.rfind(std::filesystem::weakly_canonical(dir.path()).string(), 0), 0u) << inside;

  main.await(fromUrl.deleteObject());
  // After the delete, every lookup through either reference reports object-not-found.
  EXPECT_EQ(main.awaitErrorCode(fromUrl.localFile()), "object-not-found");
  EXPECT_EQ(main.awaitErrorCode(ref.getDownloadUrl()), "object-not-found");
  // A file already gone counts as deleted.
  EXPECT_EQ(main.awaitErrorCode(fromUrl.deleteObject()), "");

  // Checks the thrown type and its classification, not only the error code that awaitErrorCode
  // gives.
  try {
    main.await(ref.getDownloadUrl());
    FAIL() << "a deleted file has no URL";
  } catch (const BackendError& e) {
    EXPECT_TRUE(e.isObjectNotFound());
    EXPECT_EQ(e.kind(), toolkit::ErrorKind::notFound);
  }
}

TEST_F(StorageTest, UploadOfAMissingLocalFileFails) {
  const auto ref = app.storage.ref("uploads/messages/x");
  // Only a non-empty code is required. The next line shows that the failed upload left no object
  // behind.
  EXPECT_NE(main.awaitErrorCode(ref.putFile(scratch.path() / "absent.jpg")), "");
  EXPECT_EQ(main.awaitErrorCode(ref.getDownloadUrl()), "object-not-found");
}

TEST_F(StorageTest, LinksAndPathsOutsideThisStoreAreRefused) {
  // A real link of another backend folder, as another document might carry it.
  TempDir otherDir;
  // A second client over its own folder, pumped by the same loop, plays another backend whose
  // links must be refused.
  Client other(main, otherDir.path());
  const auto local = writeFile(scratch.path() / "a.jpg", 10);
  const auto theirs = other.storage.ref("uploads/a.jpg");
  main.await(theirs.putFile(local));
  const std::string foreignUrl = main.await(theirs.getDownloadUrl());

  const std::string links[] = {
      foreignUrl,           "https://example.com/o/uploads%2Fa.jpg",
      "file:///etc/passwd", "orvella-store://x/o/..%2F..%2Fetc%2Fpasswd",
      "not a url",
  };
  // Each link is refused with invalid-argument by all three operations.
  for (const auto& link : links) {
    EXPECT_EQ(main.awaitErrorCode(app.storage.refFromUrl(link).deleteObject()), "invalid-argument")
        << link;
    EXPECT_EQ(main.awaitErrorCode(app.storage.refFromUrl(link).getDownloadUrl()),
              "invalid-argument")
        << link;
    EXPECT_EQ(main.awaitErrorCode(app.storage.refFromUrl(link).localFile()), "invalid-argument")
        << link;
  }
  // The other folder's file is still there.
  EXPECT_EQ(main.await(theirs.getDownloadUrl()), foreignUrl);

  // Parent steps, "." steps, empty segments and backslashes make ref() throw at once, not through
  // a future.
  for (const char* path : {"../outside", "uploads/../../x", "uploads/./x", "uploads//x", "a\\b"}) {
    EXPECT_THROW(app.storage.ref(path), toolkit::Error) << path;
  }
}

TEST(AuthAndCore, NobodyIsSignedInAndSignOutSucceeds) {
  MainLoop main;
  TempDir dir;
  Client app(main, dir.path());
  // Runs the loop for 20 ms so that start-up traffic has landed before currentUser() is read.
  main.pumpFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(app.auth.currentUser().has_value());
  // With nobody signed in, reload completes with an empty optional, not an error.
  EXPECT_FALSE(main.await(app.auth.reloadCurrentUser()).has_value());
  main.await(app.auth.signOut());
  EXPECT_FALSE(app.auth.currentUser().has_value());
}

TEST(AuthAndCore, InitializeAppOpensTheBackendOrSaysWhyNot) {
  MainLoop main;
  TempDir dir;
  {
    // Lives only in this block, so it is gone before the client on the broken folder starts.
    Client app(main, dir.path());
    const BackendApp ready = main.await(
        BackendApp::initializeApp(app.appMessenger(), BackendOptions::builtInDefaults()));
    EXPECT_EQ(ready.name(), BackendApp::kDefaultName);
    EXPECT_EQ(ready.options(), BackendOptions::builtInDefaults());
    // The process keeps the ready app for those that need its options later.
    BackendOptions other = BackendOptions::builtInDefaults();
    other.defaultPhotoLink = "https://files.test/stock.png";
    // A second app under another name leaves the default app's options untouched, as the next
    // checks show.
    main.await(BackendApp::initializeApp(app.appMessenger(), other, "second"));
    ASSERT_TRUE(BackendApp::app());
    EXPECT_EQ(BackendApp::app()->options(), BackendOptions::builtInDefaults());
    ASSERT_TRUE(BackendApp::app("second"));
    EXPECT_EQ(BackendApp::app("second")->options().defaultPhotoLink,
              "https://files.test/stock.png");
    EXPECT_FALSE(BackendApp::app("never made"));
  }
  TempDir broken;
  { std::ofstream(broken.path() / "documents.db") << "this is not a database, just some bytes"; }
  // documents.db holds plain text, so initializing over this folder fails with "corrupt".
  Client app(main, broken.path());
  EXPECT_EQ(main.awaitErrorCode(
                BackendApp::initializeApp(app.appMessenger(), BackendOptions::builtInDefaults())),
            "corrupt");
}

TEST(BackendOptionsFile, OverlaysTheDefaultsOrRefusesABadFile) {
  TempDir dir;
  const auto file = dir.path() / "backend_options.json";
  const BackendOptions defaults = BackendOptions::builtInDefaults();
  EXPECT_EQ(defaults.apiKey.size(), 39u);

  // With no settings file, the built-in defaults come back unchanged.
  EXPECT_EQ(BackendOptions::fromSettingsFile(file), defaults);  // no file

  // Keys in the file replace their defaults, unknown keys are ignored, and every other field keeps
  // its default.
  std::ofstream(file)
      << R"({"projectId": "orvella-test", "defaultPhotoLink": "https://f/stock", "unknown": 5})";
  BackendOptions expected = defaults;
  expected.projectId = "orvella-test";
  expected.defaultPhotoLink = "https://f/stock";
  EXPECT_EQ(BackendOptions::fromSettingsFile(file), expected);

  // Broken JSON, a non-object, a wrongly typed field and an empty file each throw.
  for (const char* bad : {"{", "[]", R"({"apiKey": 12})", ""}) {
    std::ofstream(file, std::ios::trunc) << bad;
    EXPECT_THROW(BackendOptions::fromSettingsFile(file), toolkit::Error) << bad;
  }
  EXPECT_EQ(BackendOptions::settingsFileBesideProgram().filename(), "backend_options.json");
}

TEST(CrashReporting, KeepsReportsLocallyWhenNothingAnswersAndHidesSecrets) {
  MainLoop main;
  TempDir dir;
  // Nothing is registered on the crash channel, as in the real host.
  engine::HeadlessMessengerPair& pair = main.nextMessengers();
  // The report file sits in the temp folder. No handler answers the crash channel, so reports stay
  // local.
  const auto file = CrashReporter::defaultReportFile(dir.path());
  CrashReporter crash(pair.appSide(), file);
  // Every occurrence of the secret is hidden: inside a message, and as a whole information item,
  // which becomes "[redacted]".
  crash.addSecret("AAAA-server-key");

  main.await(crash.recordError({.message = "push failed with key=AAAA-server-key",
                                .stack = CrashReporter::currentStack(),
                                .reason = "update_location_timer",
                                .fatal = true,
                                .information = {"room: GL", "AAAA-server-key"}}));
  // A framework error is written with fatal false and reason framework_error.
  main.await(crash.recordFrameworkError("overflow by 3 px", ""));

  const std::string text = readFile(file);
  // One JSON record per line, so the two calls give two newlines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.find("AAAA-server-key"), std::string::npos);
  EXPECT_NE(text.find(R"("fatal":true,"reason":"update_location_timer")"), std::string::npos);
  EXPECT_NE(text.find(R"("information":["room: GL","[redacted]"])"), std::string::npos);
  EXPECT_NE(text.find(R"("fatal":false,"reason":"framework_error","message":"overflow by 3 px")"),
            std::string::npos);
}

}  // namespace
}  // namespace backend::testing
