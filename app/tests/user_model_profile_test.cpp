// UserModel's own-data side: uploads, photo and gallery replacement, profile texts, the stored
// position and the kept user stream, against a temporary backend through the real clients.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "backend/core.h"
#include "contract/documents.h"
#include "engine/messaging/method_channel.h"
#include "models/user_model.h"
#include "support/backend_fixture.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/testing/headless/messenger_pair.h"

namespace app {
namespace {

using ::testing::ElementsAre;

class UserProfileTest : public testing::BackendTest {
 protected:
  void SetUp() override {
    // Re-initialised in every test because `model` is the process-wide instance, and a test may
    // have pointed it at other clients or other backend options.
    model.init(backend.auth, backend.db, backend.storage);
    // The model reads time only through this lambda here, so upload names follow `now`; tests
    // advance `now` to keep names apart.
    model.setWallClock([this] { return now; });
    backend.addUser("u1");
    // The model's current user is built from the same document the backend stored for u1.
    model.replaceUser(User::fromDocument(testing::TestBackend::userDocument("u1")));
  }
  std::filesystem::path localFile(const std::string& name, const std::string& content) {
    const std::filesystem::path file = backend.dir() / name;
    // The temporary stream is closed at the end of the statement, so the content is written before
    // the path is returned; a second call with the same name overwrites the file.
    std::ofstream(file) << content;
    return file;
  }
  // Uploads `content` the way the app does and gives its link.
  std::string uploaded(const std::string& content, const char* folder) {
    // Stepping the clock first gives each helper upload its own name, so it never replaces an
    // earlier upload of the same user.
    now += std::chrono::milliseconds(1);
    return backend.await(model.uploadFile(localFile("f.bin", content), folder, "u1"));
  }
  bool exists(const std::string& link) {
    // Resolving the link is outside the try: only the download-URL request below decides
    // existence.
    const std::string path = backend.await(backend.storage.refFromUrl(link).resolvedPath());
    try {
      // Any exception from asking for a download URL counts as the file being absent.
      backend.await(backend.storage.ref(path).getDownloadUrl());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  std::string path(const std::string& link) {
    return backend.await(backend.storage.refFromUrl(link).resolvedPath());
  }
  // Dereferenced unchecked, so it is only called while Users/u1 exists.
  backend::Map doc() { return *backend.read("Users/u1"); }

  // Starting clock in milliseconds; the first test expects exactly this count inside the upload
  // name.
  std::chrono::system_clock::time_point now{std::chrono::milliseconds(1700000000123)};
  // Collects debug log lines so tests can check them with contains and lines.
  toolkit::DebugLogCapture log{false};
  UserModel& model = UserModel::instance();
};

// The upload path is the folder, then the user id as passed, then that id joined to the clock's
// milliseconds: "U1" at 1700000000123 gives "U11700000000123". The id is not taken from the
// current user, who is u1.
TEST_F(UserProfileTest, UploadsAreNamedByUserAndMillisecond) {
  const std::string first =
      backend.await(model.uploadFile(localFile("a.png", "first"), upload_folders::kGallery, "U1"));
  EXPECT_EQ(path(first), "uploads/users/gallery/U1/U11700000000123");
  // The same user in the same millisecond gets the same name: the second file replaces it.
  const std::string second =
      backend.await(model.uploadFile(localFile("b.png", "second"), upload_folders::kGallery, "U1"));
  EXPECT_EQ(path(second), path(first));
}

TEST_F(UserProfileTest, ReplacingAnImageStoresTheNewLinkBeforeDeletingTheOldFile) {
  // Each case names the image kind and slot to replace, the document field that must carry the new
  // link, and the path prefix the new file must land under.
  struct Case {
    const char* name;
    std::string kind;
    int index;
    std::string field;
    const char* folder;
  };
  const Case cases[] = {
      {"profile", "profile", 0, "user_photo_link", "uploads/users/profiles/u1/u1"},
      {"gallery slot 3", "gallery", 3, "user_gallery.image_3", "uploads/users/gallery/u1/u1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old file goes into the profiles folder in both cases; only the new file's folder depends
    // on the kind.
    const std::string old = uploaded("old", upload_folders::kProfiles);
    // Without this step the new upload could take the old file's name and overwrite it, and the
    // old file could not be checked for deletion.
    now += std::chrono::milliseconds(1);
    backend.await(model.updateProfileImage(localFile("new.png", "new"), old, c.kind, c.index));
    const std::string link = doc().get(c.field)->asString();
    EXPECT_NE(link, old);
    EXPECT_TRUE(path(link).starts_with(c.folder)) << path(link);
    EXPECT_TRUE(exists(link));
    EXPECT_FALSE(exists(old));
  }
}

// The local file does not exist, so the upload fails; the call must end in an error while the
// stored link and the old file stay as they were.
TEST_F(UserProfileTest, AFailedUploadKeepsTheOldImageAndItsLink) {
  const std::string old = uploaded("old", upload_folders::kProfiles);
  // The link is stored first so the test can see that the failed call leaves it unchanged.
  backend.await(model.updateUserData({{"user_photo_link", old}}, "u1"));
  EXPECT_NO_THROW(
      backend.awaitError(model.updateProfileImage(backend.dir() / "missing.png", old, "profile")));
  EXPECT_EQ(*doc().find("user_photo_link"), backend::Value(old));
  EXPECT_TRUE(exists(old));
}

// Three replaced links: empty, one whose file is already deleted, and the default photo. The first
// two have nothing to delete and the default must not be deleted; none of them may make the update
// fail.
TEST_F(UserProfileTest, ReplacedLinksThatNameNoFileToDeleteAreSkipped) {
  const std::string gone = uploaded("gone", upload_folders::kGallery);
  backend.await(model.deleteFileByLink(gone));
  const std::string stock = uploaded("stock", upload_folders::kProfiles);
  model.setDefaultPhotoLink(stock);
  for (const std::string& replaced : {std::string(), gone, stock}) {
    // Each pass needs a new millisecond, or its upload would overwrite the previous pass's file.
    now += std::chrono::milliseconds(1);
    backend.await(model.updateProfileImage(localFile("p.png", "p"), replaced, "profile"));
  }
  EXPECT_TRUE(exists(stock));
  // The stored link is the one from the last pass.
  EXPECT_TRUE(exists(doc().find("user_photo_link")->asString()));
}

// In production nobody calls setDefaultPhotoLink: the link comes with the backend options the
// app starts the backend with.
TEST_F(UserProfileTest, TheStockPhotoOfTheBackendOptionsIsNeverDeleted) {
  const std::string stock = uploaded("stock", upload_folders::kProfiles);
  backend::BackendOptions options = backend::BackendOptions::builtInDefaults();
  options.defaultPhotoLink = stock;
  // The options of the ready app live for the process: later tests must not find this link.
  struct RestoreDefaults {
    testing::TestBackend& backend;
    ~RestoreDefaults() {
      backend.await(backend::BackendApp::initializeApp(backend.appMessenger(),
                                                       backend::BackendOptions::builtInDefaults()));
    }
  } restore{backend};
  backend.await(backend::BackendApp::initializeApp(backend.appMessenger(), options));
  // Re-initialised after initializeApp so the model works with the app started with these options.
  model.init(backend.auth, backend.db, backend.storage);

  // A direct delete of the stock link is skipped just as a replacement of it is.
  backend.await(model.deleteFileByLink(stock));
  EXPECT_TRUE(exists(stock));
  now += std::chrono::milliseconds(1);
  backend.await(model.updateProfileImage(localFile("p.png", "p"), stock, "profile"));
  EXPECT_TRUE(exists(stock));
}

TEST_F(UserProfileTest, DeletingAGalleryImageEmptiesItsSlotEvenWhenTheFileIsGone) {
  const std::string kept = uploaded("kept", upload_folders::kGallery);
  const std::string removed = uploaded("removed", upload_folders::kGallery);
  backend.await(model.updateUserData(
      {{"user_gallery.image_0", kept}, {"user_gallery.image_1", removed}}, "u1"));
  backend.await(model.deleteGalleryImage(removed, 1));
  EXPECT_FALSE(exists(removed));
  // The emptied slot is removed from the map rather than kept with an empty value.
  EXPECT_EQ(*doc().find("user_gallery"), backend::Value(backend::Map{{"image_0", kept}}));

  // A slot whose file is already gone (an earlier half-done delete) can still be emptied.
  backend.await(model.deleteFileByLink(kept));
  // The file is already gone, yet the call still succeeds and clears the field, leaving an empty
  // map.
  backend.await(model.deleteGalleryImage(kept, 0));
  EXPECT_EQ(*doc().find("user_gallery"), backend::Value(backend::Map{}));
}

TEST_F(UserProfileTest, ProfileImagesArePhotoThenGalleryInSlotOrder) {
  User user = User::fromDocument(testing::TestBackend::userDocument("u1"));
  // The stock user document has only its photo link, built from the unreachable base and the id,
  // and no gallery.
  EXPECT_THAT(model.getUserProfileImages(user),
              ElementsAre(std::string(app::testing::kUnreachablePhotoBase) + "u1"));
  // Slots are given out of order with slot 1 missing; the result lists image_0 then image_2, and
  // the gap adds nothing.
  user = User::fromDocument(testing::TestBackend::userDocument(
      "u1", {{"user_gallery", backend::Map{{"image_2", "c"}, {"image_0", "a"}}}}));
  EXPECT_THAT(model.getUserProfileImages(user),
              ElementsAre(std::string(app::testing::kUnreachablePhotoBase) + "u1", "a", "c"));
  // The logged count covers the photo and both gallery entries.
  EXPECT_TRUE(log.contains("Profile Gallery list: 3"));
}

TEST_F(UserProfileTest, ProfileTextsAreStoredWithoutWaitingThenReported) {
  int successes = 0;
  model.updateProfile([&] { ++successes; }, "New bio", "Male", "Chef", "CMU");
  // updateProfile returns before the write completes; the callback only runs once settle drains
  // pending work.
  EXPECT_EQ(successes, 0);
  backend.settle();
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(log.contains("updateProfile() -> success"));
  const backend::Map stored = doc();
  EXPECT_EQ(*stored.find("user_bio"), backend::Value("New bio"));
  EXPECT_EQ(*stored.find("user_gender"), backend::Value("Male"));
  EXPECT_EQ(*stored.find("user_job_title"), backend::Value("Chef"));
  EXPECT_EQ(*stored.find("user_school"), backend::Value("CMU"));

  // With the document removed, the next update fails: the callback must not run, the error is
  // logged, the busy flag is cleared and nothing escapes as an uncaught error.
  backend.await(backend.db.doc("Users/u1").deleteDocument());
  model.updateProfile([&] { ++successes; }, "x", "Male", "y", "z");
  backend.settle();
  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(log.contains("updateProfile() -> error"));
  EXPECT_FALSE(model.isBusy());
  EXPECT_TRUE(backend.uncaughtErrors().empty());
}

TEST_F(UserProfileTest, LocationIsAlwaysTheFixedUnknownPlace) {
  // The country is preset so the test shows the call overwrites it.
  backend.await(model.updateUserData({{"user_country", "Thailand"}}, "u1"));
  std::vector<std::string> order;
  // A separate capture started just before the call holds only this call's lines.
  toolkit::DebugLogCapture lines(false);
  backend.await(model.updateUserLocation(
      true, [&] { order.push_back("failure"); },
      [&] {
        order.push_back("success");
        // The success callback runs before the success line is logged.
        EXPECT_TRUE(lines.lines().empty());
      }));
  EXPECT_THAT(order, ElementsAre("success"));
  EXPECT_THAT(lines.lines(), ElementsAre("updateUserLocation() -> success"));
  const backend::Map stored = doc();
  EXPECT_EQ(*stored.find("user_country"), backend::Value("Unknown"));
  EXPECT_EQ(*stored.find("user_locality"), backend::Value("Unknown"));
  // The geohash is a fixed value too, read through the dotted path into the nested map.
  EXPECT_EQ(*stored.get("user_geo_point.geohash"), backend::Value("7zzzzzzzz"));

  // Once the document is gone the call fails, and neither callback runs.
  backend.await(backend.db.doc("Users/u1").deleteDocument());
  order.clear();
  EXPECT_NO_THROW(backend.awaitError(model.updateUserLocation(
      false, [&] { order.push_back("failure"); }, [&] { order.push_back("success"); })));
  EXPECT_TRUE(order.empty());
}

TEST_F(UserProfileTest, DeviceInfoNamesThisClient) {
  backend.await(model.updateUserDeviceInfo());
  EXPECT_EQ(*doc().find("user_device_model"), backend::Value("Unknown"));
  EXPECT_EQ(*doc().find("user_platform"), backend::Value("windows"));
}

TEST_F(UserProfileTest, UserStreamKeepsOneSubscriptionAndServesItsCallers) {
  (void)model.getUserStream();
  auto stream = model.getUserStream();
  EXPECT_TRUE(model.hasUserStream());
  std::vector<std::string> names;
  auto subscription = stream.listen({.onData = [&](const backend::DocumentSnapshot& s) {
    names.push_back(s.get("user_fullname")->asString());
  }});
  backend.settle();
  backend.await(model.updateUserData({{"user_fullname", "Streamed"}}, "u1"));
  // The first snapshot may have gone to the model's own listener before this one joined: only
  // the change is sure to reach it.
  EXPECT_TRUE(backend.pumpUntil([&] { return !names.empty() && names.back() == "Streamed"; }));
  // The model's stream is disposed before the test's own subscription is cancelled; neither step
  // may leave an uncaught error.
  model.disposeUserStream();
  EXPECT_FALSE(model.hasUserStream());
  subscription.cancel();
  backend.settle();
  EXPECT_TRUE(backend.uncaughtErrors().empty());
}

// What the model asks of the documents channel shows whether an earlier stream was let go.
TEST_F(UserProfileTest, ANewUserStreamEndsTheModelsEarlierListener) {
  // The plugin side of this pair stands in for the documents backend and only records calls,
  // answering each with success and no data.
  engine::HeadlessMessengerPair recorded(backend.loop());
  std::vector<std::string> calls;
  engine::MethodChannel(recorded.pluginSide(), contract::documents::kChannel)
      .setMethodCallHandler([&](const engine::MethodCall& call, engine::MethodResult result) {
        const auto& args = call.arguments.get<engine::EncodableMap>();
        // Only calls that carry a "listener" argument are recorded, as the method name followed by
        // the listener id.
        for (const auto& [key, value] : args) {
          if (key.is<std::string>() && key.get<std::string>() == "listener") {
            calls.push_back(call.method + " " + std::to_string(value.asInt64()));
          }
        }
        result.success();
      });
  backend::Documents recordedDb(recorded.appSide());
  // The model now talks to the recording channel; the real clients are restored at the end.
  model.init(backend.auth, recordedDb, backend.storage);

  (void)model.getUserStream();
  backend.pumpUntil([&] { return recorded.pendingCount() == 0; });
  ASSERT_EQ(calls.size(), 1u);
  // The listener id is the text after the first space of the recorded call.
  const std::string first = calls[0].substr(calls[0].find(' ') + 1);
  EXPECT_EQ(calls[0], "listenDocument " + first);

  (void)model.getUserStream();
  backend.pumpUntil([&] { return recorded.pendingCount() == 0; });
  // The second getUserStream adds two calls, a cancel of the first listener and a new listen, in
  // no fixed order, so the new listen is picked as whichever one is not the cancel.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_THAT(calls, ::testing::Contains("cancel " + first));
  const std::string second = calls[1] == "cancel " + first ? calls[2] : calls[1];
  EXPECT_THAT(second, ::testing::StartsWith("listenDocument "));
  EXPECT_NE(second, "listenDocument " + first);

  model.disposeUserStream();
  backend.pumpUntil([&] { return recorded.pendingCount() == 0; });
  ASSERT_EQ(calls.size(), 4u);
  // Disposing sends exactly one cancel, for the current listener.
  EXPECT_EQ(calls[3], "cancel " + second.substr(second.find(' ') + 1));
  // `model` is the shared instance, so it must not stay bound to the local recordedDb once the
  // test ends.
  model.init(backend.auth, backend.db, backend.storage);
}

}  // namespace
}  // namespace app
