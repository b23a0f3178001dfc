// The administrator's actions on a user, straight against a temporary backend through the real
// clients: what "clear images" deletes and rewrites, in which order it stops, and the block.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/admin_actions.h"
#include "models/user_model.h"
#include "support/backend_fixture.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

class AdminActionsTest : public testing::BackendTest {
 protected:
  void SetUp() override {
    // Each read of the model's clock adds one millisecond to the fixture's now and returns it, so
    // successive stamps differ and rise by exactly one millisecond instead of following the real
    // clock.
    model().setWallClock([this] { return now += std::chrono::milliseconds(1); });
    // The signed-in account carries the administrator flag, which the actions under test act as.
    backend.signIn("admin", {{fields::kIsAdmin, true}});
  }
  // All uploads and deletions in these tests go through the shared UserModel instance.
  static UserModel& model() { return UserModel::instance(); }

  // Writes the content into one scratch file in the backend folder and uploads it under the given
  // folder and owner. The file is reused for every upload, which works because each upload is
  // awaited before the next write.
  std::string uploaded(const std::string& content, const char* folder, const std::string& owner) {
    const std::filesystem::path file = backend.dir() / "upload.bin";
    std::ofstream(file) << content;
    return backend.await(model().uploadFile(file, folder, owner));
  }
  // A link counts as present only if it resolves to a store path and that path still gives a
  // download URL. Any exception from either step reads as absent, so a malformed link also gives
  // false.
  bool exists(const std::string& link) {
    try {
      const std::string path = backend.await(backend.storage.refFromUrl(link).resolvedPath());
      backend.await(backend.storage.ref(path).getDownloadUrl());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  // An image message carries an empty text and the file's link in the image-link field.
  static backend::Map imageMessage(const std::string& sender, const std::string& link) {
    return {{fields::kUserId, sender},
            {fields::kMessageType, values::kMessageTypeImage},
            {fields::kMessageText, ""},
            {fields::kMessageImgLink, link}};
  }
  // A text message has no image-link field at all, unlike the image message above.
  static backend::Map textMessage(const std::string& sender) {
    return {{fields::kUserId, sender},
            {fields::kMessageType, values::kMessageTypeText},
            {fields::kMessageText, "hello"}};
  }
  // Dereferences without checks, so the path must exist and hold a message type.
  std::string type(const std::string& path) {
    return backend.read(path)->find(fields::kMessageType)->asString();
  }

  // "u2" with two gallery images and a photo in the store, and one chat with "u3".
  User seededUser() {
    // The gallery images, the photo, the sent image and the one-sided image are owned by u2. Only
    // the received image is owned by u3, so only it is expected to survive the clear.
    gallery0 = uploaded("g0", upload_folders::kGallery, "u2");
    gallery1 = uploaded("g1", upload_folders::kGallery, "u2");
    photo = uploaded("photo", upload_folders::kProfiles, "u2");
    sentImage = uploaded("sent", upload_folders::kMessages, "u2");
    receivedImage = uploaded("received", upload_folders::kMessages, "u3");
    onlyTheirs = uploaded("only theirs", upload_folders::kMessages, "u2");
    // The user document names the photo and a gallery map keyed image_0 and image_1, which is
    // where clearing finds those links.
    backend.addUser(
        "u2", {{fields::kUserPhotoLink, photo},
               {fields::kUserGallery, backend::Map{{"image_0", gallery0}, {"image_1", gallery1}}}});
    backend.write("Connections/u2/Conversations/u3", {{fields::kUserId, "u3"}});
    // A conversation entry with an empty user id sits beside the real one, so the walk over
    // conversations meets a partner it cannot name.
    backend.write("Connections/u2/Conversations/nobody", {{fields::kUserId, ""}});
    // In both copies m1 is sent by u2 and m2 by u3. m3 exists only in u2's copy and is plain text,
    // so it must come through unchanged.
    backend.write("Messages/u2/u3/m1", imageMessage("u2", sentImage));
    backend.write("Messages/u2/u3/m2", imageMessage("u3", receivedImage));
    backend.write("Messages/u2/u3/m3", textMessage("u2"));
    backend.write("Messages/u3/u2/m1", imageMessage("u2", sentImage));
    backend.write("Messages/u3/u2/m2", imageMessage("u3", receivedImage));
    // The user's own copy of this one was deleted: only the other party's copy remains.
    backend.write("Messages/u3/u2/m4", imageMessage("u2", onlyTheirs));
    // The User is built from the stored document, so the action sees the same links the store
    // holds.
    return User::fromDocument(*backend.read("Users/u2"));
  }

  // Fixed starting point in milliseconds, moved forward by the clock set in SetUp.
  std::chrono::system_clock::time_point now{std::chrono::milliseconds(1700000000000)};
  toolkit::DebugLogCapture log{false};
  // Filled by seededUser, then compared against the store after the action.
  std::string gallery0, gallery1, photo, sentImage, receivedImage, onlyTheirs;
};

TEST_F(AdminActionsTest, ClearImagesRemovesTheUsersImagesAndLeavesTheOtherPartys) {
  const User user = seededUser();
  backend.await(clearUserImages(user));
  // Lets the writes started by the action finish before the store is inspected.
  backend.settle();

  EXPECT_FALSE(exists(gallery0));
  EXPECT_FALSE(exists(gallery1));
  EXPECT_FALSE(exists(photo));
  EXPECT_FALSE(exists(sentImage));
  EXPECT_TRUE(exists(receivedImage));
  // Both copies name one file; the copy that survives alone is rewritten, its file kept.
  EXPECT_TRUE(exists(onlyTheirs));

  // These are the three image messages sent by u2, across both copies. Each becomes a text saying
  // the image was removed by an administrator.
  for (const char* path : {"Messages/u2/u3/m1", "Messages/u3/u2/m1", "Messages/u3/u2/m4"}) {
    SCOPED_TRACE(path);
    const backend::Map message = *backend.read(path);
    EXPECT_EQ(message.find(fields::kMessageType)->asString(), values::kMessageTypeText);
    EXPECT_EQ(message.find(fields::kMessageText)->asString(), values::kImageRemovedByAdmin);
    // The image link stays in the rewritten message and is not blanked.
    EXPECT_FALSE(message.find(fields::kMessageImgLink)->asString().empty());
  }
  // Messages sent by the other party keep their image type in both copies.
  EXPECT_EQ(type("Messages/u2/u3/m2"), values::kMessageTypeImage);
  EXPECT_EQ(type("Messages/u3/u2/m2"), values::kMessageTypeImage);
  EXPECT_EQ(backend.read("Messages/u2/u3/m3")->find(fields::kMessageText)->asString(), "hello");

  // The user record ends with an empty photo link and an empty gallery map.
  const backend::Map doc = *backend.read("Users/u2");
  EXPECT_EQ(doc.find(fields::kUserPhotoLink)->asString(), "");
  EXPECT_EQ(doc.find(fields::kUserGallery)->asMap(), backend::Map{});
}

// Deleting two of the files beforehand checks that a file already gone does not stop the later
// steps.
TEST_F(AdminActionsTest, ClearImagesRunsAgainAfterFilesWereAlreadyDeleted) {
  const User user = seededUser();
  // A first attempt that stopped part-way left the record naming files that are gone.
  backend.await(model().deleteFileByLink(gallery0));
  backend.await(model().deleteFileByLink(photo));
  backend.await(clearUserImages(user));
  EXPECT_FALSE(exists(gallery1));
  EXPECT_EQ(backend.read("Users/u2")->find(fields::kUserPhotoLink)->asString(), "");
}

// The user has an empty photo link and no gallery, so the only work left is in the chats.
TEST_F(AdminActionsTest, ClearImagesOfAUserWithoutImagesOnlyWalksTheChats) {
  backend.addUser("u4", {{fields::kUserPhotoLink, ""}});
  backend.write("Connections/u4/Conversations/u3", {{fields::kUserId, "u3"}});
  // The link names no stored file, so the rewrite must not depend on a deletion succeeding.
  backend.write("Messages/u3/u4/m1", imageMessage("u4", "https://photos.test/not-stored"));
  // The other party's copy is rewritten without touching a file.
  backend.await(clearUserImages(User::fromDocument(*backend.read("Users/u4"))));
  backend.settle();
  EXPECT_EQ(type("Messages/u3/u4/m1"), values::kMessageTypeText);
}

TEST_F(AdminActionsTest, AFailingStepStopsTheActionAndKeepsWhatWasDone) {
  const User seeded = seededUser();
  // The gallery is changed only in this in-memory copy; the stored user document still names both
  // real gallery files.
  User user = seeded;
  // A second gallery link that the store refuses: the first file is gone, nothing after it.
  user.gallery = backend::Map{{"image_0", gallery0}, {"image_1", "not a link at all"}};
  // awaitError gives a non-null error when the action's future fails.
  EXPECT_NE(backend.awaitError(clearUserImages(user)), nullptr);
  EXPECT_FALSE(exists(gallery0));
  // The photo, the chat image and the photo link all survive. So the gallery is handled before the
  // photo and the chats, and the failure at image_1 ends the action there.
  EXPECT_TRUE(exists(photo));
  EXPECT_TRUE(exists(sentImage));
  EXPECT_EQ(backend.read("Users/u2")->find(fields::kUserPhotoLink)->asString(), photo);
}

// Blocking sets the user's status field to the blocked value.
TEST_F(AdminActionsTest, BlockHidesTheAccount) {
  backend.addUser("u2");
  backend.await(blockUserAccount("u2"));
  EXPECT_EQ(backend.read("Users/u2")->find(fields::kUserStatus)->asString(),
            values::kStatusBlocked);
}

}  // namespace
}  // namespace app
