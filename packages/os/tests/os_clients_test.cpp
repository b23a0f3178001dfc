/*
 * Runs the image picker, share and URL launcher clients against the real OS plugins over a
 * headless messenger pair. The file dialog, clipboard and URL opener are fakes that record
 * requests and answer or fail as told. Each test builds only the plugins it needs, so a client
 * whose plugin is absent meets an unregistered channel.
 */
#include <gtest/gtest.h>

#include <memory>

#include "toolkit/testing/headless/messenger_pair.h"
#include "packages/os/image_picker.h"
#include "packages/os/share.h"
#include "packages/os/url_launcher.h"
#include "plugins/os/os_plugins.h"
#include "plugins/os/testing/fake_os_services.h"
#include "settle.h"
#include "toolkit/async/event_loop.h"

namespace packages::os {
namespace {

namespace fakes = plugins::os::testing;
using toolkit::ErrorKind;

// The app-side clients against the real plugins, with only the system calls faked.
class OsClientsTest : public ::testing::Test {
 protected:
  toolkit::EventLoop loop;
  toolkit::LoopScope scope{loop};
  engine::HeadlessMessengerPair pair{loop};
  // Tasks the plugins post for the main thread go onto the test loop, so settling a future also
  // runs them.
  plugins::PluginHost host{.messenger = pair.pluginSide(), .postToMainThread = [this](auto task) {
                             loop.postFromAnyThread(std::move(task));
                           }};
  std::shared_ptr<fakes::FakeFileDialog> dialog = std::make_shared<fakes::FakeFileDialog>();
  std::shared_ptr<fakes::FakeClipboard> clipboard = std::make_shared<fakes::FakeClipboard>();
  std::shared_ptr<fakes::FakeUrlOpener> opener = std::make_shared<fakes::FakeUrlOpener>();
};

TEST_F(OsClientsTest, GalleryOpensTheFileDialogFilteredToImages) {
  plugins::os::FileSelectorPlugin plugin(host, dialog);
  ImagePicker picker(pair.appSide());

  // answer holds the path the fake dialog returns, and resetting it below acts as a dialog closed
  // without a choice.
  dialog->answer = "/home/me/photo.webp";
  const auto& picked = testing::settle(loop, picker.pickImage(ImageSource::gallery));
  ASSERT_FALSE(picked.hasError()) << toolkit::describeException(picked.error());
  EXPECT_EQ(picked.value(), PickedFile{"/home/me/photo.webp"});
  ASSERT_EQ(dialog->requests.size(), 1u);
  ASSERT_EQ(dialog->requests[0].typeGroups.size(), 1u);
  // The filter sent to the dialog must match imageExtensions, in the same order.
  EXPECT_EQ(dialog->requests[0].typeGroups[0].extensions,
            (std::vector<std::string>{"jpg", "jpeg", "png", "bmp", "webp", "gif", "tif", "tiff",
                                      "apng"}));

  dialog->answer.reset();
  const auto& cancelled = testing::settle(loop, picker.pickImage(ImageSource::gallery));
  ASSERT_FALSE(cancelled.hasError());
  EXPECT_EQ(cancelled.value(), std::nullopt);

  // A dialog failure is expected to arrive with the platform kind.
  dialog->failure = "no dialog";
  EXPECT_EQ(testing::failureKind(loop, picker.pickImage(ImageSource::gallery)),
            ErrorKind::platform);
}

TEST_F(OsClientsTest, CameraFailsWithoutAskingThePlugin) {
  plugins::os::FileSelectorPlugin plugin(host, dialog);
  ImagePicker picker(pair.appSide());
  EXPECT_EQ(testing::failureKind(loop, picker.pickImage(ImageSource::camera)),
            ErrorKind::unsupported);
  // No request reached the fake, so the camera check happens before any channel call.
  EXPECT_TRUE(dialog->requests.empty());
}

// No plugin is built here, so both calls take the not-implemented path and fail as unsupported.
TEST_F(OsClientsTest, AMissingPluginFailsAsUnsupported) {
  ImagePicker picker(pair.appSide());
  Share share(pair.appSide());
  EXPECT_EQ(testing::failureKind(loop, picker.pickImage(ImageSource::gallery)),
            ErrorKind::unsupported);
  EXPECT_EQ(testing::failureKind(loop, share.share("x")), ErrorKind::unsupported);
}

TEST_F(OsClientsTest, UrlLauncherChecksAndOpens) {
  plugins::os::UrlLauncherPlugin plugin(host, opener);
  UrlLauncher launcher(pair.appSide());

  EXPECT_TRUE(testing::settle(loop, launcher.canLaunchUrl("https://example.com/privacy")).value());
  // A malformed link answers false rather than failing.
  EXPECT_FALSE(testing::settle(loop, launcher.canLaunchUrl("not a url")).value());

  const auto& launched = testing::settle(loop, launcher.launchUrl("https://example.com/privacy"));
  EXPECT_FALSE(launched.hasError());
  EXPECT_EQ(opener->opened, std::vector<std::string>{"https://example.com/privacy"});

  // A file link is refused as unsupported.
  EXPECT_EQ(testing::failureKind(loop, launcher.launchUrl("file:///c:/windows/system32/cmd.exe")),
            ErrorKind::unsupported);
  opener->failure = "no browser";
  EXPECT_EQ(testing::failureKind(loop, launcher.launchUrl("mailto:help@example.com")),
            ErrorKind::platform);
  // opened still holds only the first link, so neither the refused nor the failed launch was
  // recorded.
  EXPECT_EQ(opener->opened.size(), 1u);
}

TEST_F(OsClientsTest, ShareHandsTheTextToTheClipboard) {
  plugins::os::SharePlugin plugin(host, clipboard);
  Share share(pair.appSide());
  EXPECT_FALSE(testing::settle(loop, share.share("Try this app: https://example.com")).hasError());
  EXPECT_EQ(clipboard->text, "Try this app: https://example.com");

  // With the fake clipboard failing, share is expected to fail with the platform kind.
  clipboard->failure = "busy";
  EXPECT_EQ(testing::failureKind(loop, share.share("again")), ErrorKind::platform);
}

}  // namespace
}  // namespace packages::os
