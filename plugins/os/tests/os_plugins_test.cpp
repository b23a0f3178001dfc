/*
 * Drives the four plugins end to end through a headless messenger pair. The fixture's call() sends
 * a method call from the app side, runs the event loop until idle and collects the reply into an
 * Outcome, while fake services record what reached the system. The tests check successful answers,
 * the mapping of service exceptions to platform-error, bad-request for malformed arguments, the
 * file selector's one-dialog rule, and that a destroyed plugin stops answering.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "contract/errors.h"
#include "contract/os.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "engine/messaging/method_channel.h"
#include "plugins/os/os_plugins.h"
#include "plugins/os/testing/fake_os_services.h"
#include "toolkit/async/event_loop.h"

namespace plugins::os {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// What the app side heard back from one call.
struct Outcome {
  std::optional<EncodableValue> value;
  std::optional<engine::MethodError> error;
  bool notImplemented = false;
  // True once any of the three callbacks fired; call() expects this, so a call still unanswered
  // after the loop goes idle fails the test.
  bool answered() const { return value || error || notImplemented; }
};

class OsPluginsTest : public ::testing::Test {
 protected:
  Outcome call(const char* channel, const std::string& method, EncodableValue args = {}) {
    Outcome outcome;
    engine::MethodChannel(pair.appSide(), channel)
        .invokeMethod(method, args,
                      {.onSuccess = [&](const EncodableValue& v) { outcome.value = v; },
                       .onError = [&](const engine::MethodError& e) { outcome.error = e; },
                       .onNotImplemented = [&] { outcome.notImplemented = true; }});
    // The outcome is read only after runUntilIdle has carried the exchange through, because the
    // callbacks fill it in by reference.
    loop.runUntilIdle();
    EXPECT_TRUE(outcome.answered()) << channel << " " << method;
    return outcome;
  }

  // Members are built in declaration order: the loop comes before the scope and the messenger pair
  // that take it, and the pair comes before host, which refers to the pair's plugin side.
  toolkit::EventLoop loop;
  toolkit::LoopScope scope{loop};
  engine::HeadlessMessengerPair pair{loop};
  // postToMainThread posts onto the same loop, so tasks handed back from other threads also run
  // inside runUntilIdle.
  PluginHost host{.messenger = pair.pluginSide(), .postToMainThread = [this](auto task) {
                    loop.postFromAnyThread(std::move(task));
                  }};
};

EncodableValue urlArgs(const std::string& url) {
  return EncodableMap{{"url", url}};
}

TEST_F(OsPluginsTest, UrlLauncherOpensOnlyAllowedUrls) {
  auto opener = std::make_shared<testing::FakeUrlOpener>();
  UrlLauncherPlugin plugin(host, opener);

  EXPECT_EQ(call(contract::os::kUrlLauncher, "canLaunch", urlArgs("https://example.com")).value,
            EncodableValue(true));
  // file: is refused by the policy, so canLaunch answers false rather than an error.
  EXPECT_EQ(call(contract::os::kUrlLauncher, "canLaunch", urlArgs("file:///etc/passwd")).value,
            EncodableValue(false));

  EXPECT_EQ(call(contract::os::kUrlLauncher, "launch", urlArgs("mailto:a@example.com")).value,
            EncodableValue(true));
  Outcome refused = call(contract::os::kUrlLauncher, "launch", urlArgs("ms-settings:"));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, contract::errors::kUnsupportedUrl);
  // Only the allowed mailto launch reached the opener; the refused ms-settings: URL never did.
  EXPECT_EQ(opener->opened, std::vector<std::string>{"mailto:a@example.com"});
}

TEST_F(OsPluginsTest, UrlLauncherReportsTheSystemsFailure) {
  auto opener = std::make_shared<testing::FakeUrlOpener>();
  opener->failure = "no handler";
  UrlLauncherPlugin plugin(host, opener);
  Outcome outcome = call(contract::os::kUrlLauncher, "launch", urlArgs("https://example.com"));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code, contract::errors::kPlatformError);
  // The text of the opener's exception is passed through as the error message.
  EXPECT_EQ(outcome.error->message, "no handler");
}

TEST_F(OsPluginsTest, SharePutsTheTextOnTheClipboard) {
  auto clipboard = std::make_shared<testing::FakeClipboard>();
  SharePlugin plugin(host, clipboard);
  Outcome outcome = call(contract::os::kShare, "share",
                         EncodableMap{{"text", "Join me https://example.com/r/AB12"}});
  // Share answers success with no value, which arrives as a null value.
  EXPECT_EQ(outcome.value, EncodableValue());
  EXPECT_EQ(clipboard->text, "Join me https://example.com/r/AB12");
}

TEST_F(OsPluginsTest, ShareFailsWhenTheClipboardRefuses) {
  auto clipboard = std::make_shared<testing::FakeClipboard>();
  clipboard->failure = "clipboard busy";
  SharePlugin plugin(host, clipboard);
  Outcome outcome = call(contract::os::kShare, "share", EncodableMap{{"text", "x"}});
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code, contract::errors::kPlatformError);
}

EncodableValue imageRequest(EncodableList extensions) {
  return EncodableMap{
      {"typeGroups",
       EncodableList{EncodableMap{{"label", "Images"}, {"extensions", std::move(extensions)}}}}};
}

TEST_F(OsPluginsTest, FileSelectorPassesTheTypeGroupsAndReturnsThePath) {
  auto dialog = std::make_shared<testing::FakeFileDialog>();
  dialog->answer = "/home/me/Pictures/cat.png";
  FileSelectorPlugin plugin(host, dialog);

  Outcome picked = call(contract::os::kFileSelector, "openFile", imageRequest({"jpg", "png"}));
  EXPECT_EQ(picked.value, EncodableValue("/home/me/Pictures/cat.png"));
  ASSERT_EQ(dialog->requests.size(), 1u);
  ASSERT_EQ(dialog->requests[0].typeGroups.size(), 1u);
  EXPECT_EQ(dialog->requests[0].typeGroups[0].label, "Images");
  EXPECT_EQ(dialog->requests[0].typeGroups[0].extensions, (std::vector<std::string>{"jpg", "png"}));

  dialog->answer.reset();
  // With no answer set the fake returns nothing, which the plugin sends as null.
  EXPECT_EQ(call(contract::os::kFileSelector, "openFile", imageRequest({"jpg"})).value,
            EncodableValue());  // cancelled

  // answer is still unset, but failure makes the fake throw after it has recorded the request.
  dialog->failure = "dialog failed";
  Outcome failed = call(contract::os::kFileSelector, "openFile", imageRequest({"jpg"}));
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->code, contract::errors::kPlatformError);
}

TEST_F(OsPluginsTest, FileSelectorAllowsOneDialogAtATime) {
  auto dialog = std::make_shared<testing::FakeFileDialog>();
  dialog->answer = "/tmp/a.jpg";
  FileSelectorPlugin plugin(host, dialog);
  std::optional<engine::MethodError> secondError;
  // The real dialog spins a nested message loop; a call arriving meanwhile must be turned away.
  dialog->onOpen = [&] {
    engine::MethodChannel(pair.appSide(), contract::os::kFileSelector)
        .invokeMethod("openFile", imageRequest({"jpg"}),
                      {.onError = [&](const engine::MethodError& e) { secondError = e; }});
    loop.runUntilIdle();
  };
  EXPECT_EQ(call(contract::os::kFileSelector, "openFile", imageRequest({"jpg"})).value,
            EncodableValue("/tmp/a.jpg"));
  ASSERT_TRUE(secondError);
  EXPECT_EQ(secondError->code, "already-active");
  // Only the first request reached the dialog; the second was refused before openFile.
  EXPECT_EQ(dialog->requests.size(), 1u);
}

// Calls whose arguments are not what the plugin reads: answered with an error, never passed on.
TEST_F(OsPluginsTest, BadArgumentsAreAnsweredWithAnError) {
  auto dialog = std::make_shared<testing::FakeFileDialog>();
  auto clipboard = std::make_shared<testing::FakeClipboard>();
  auto opener = std::make_shared<testing::FakeUrlOpener>();
  FileSelectorPlugin selector(host, dialog);
  SharePlugin share(host, clipboard);
  UrlLauncherPlugin launcher(host, opener);

  struct BadCall {
    const char* channel;
    const char* method;
    EncodableValue args;
  };
  // The first three extensions would alter a filter pattern, 42 is not a string, typeGroups is not
  // a list, and a plain string is not an argument map; the share and launch cases miss or mistype
  // the field they require.
  const BadCall calls[] = {
      {contract::os::kFileSelector, "openFile", imageRequest({"jpg;*.exe"})},
      {contract::os::kFileSelector, "openFile", imageRequest({"*"})},
      {contract::os::kFileSelector, "openFile", imageRequest({std::string("jpg\0exe", 7)})},
      {contract::os::kFileSelector, "openFile", imageRequest({42})},
      {contract::os::kFileSelector, "openFile", EncodableMap{{"typeGroups", "jpg"}}},
      {contract::os::kFileSelector, "openFile", EncodableValue("jpg")},
      {contract::os::kShare, "share", EncodableValue()},
      {contract::os::kShare, "share", EncodableMap{{"text", 7}}},
      {contract::os::kUrlLauncher, "launch", EncodableValue("https://example.com")},
      {contract::os::kUrlLauncher, "canLaunch", EncodableMap{{"link", "https://example.com"}}},
  };
  for (const BadCall& bad : calls) {
    Outcome outcome = call(bad.channel, bad.method, bad.args);
    ASSERT_TRUE(outcome.error) << bad.channel;
    EXPECT_EQ(outcome.error->code, contract::errors::kBadRequest) << bad.channel;
  }
  // None of the fakes saw a call: the dialog has no requests, the clipboard was never written, and
  // nothing was opened.
  EXPECT_TRUE(dialog->requests.empty());
  EXPECT_FALSE(clipboard->text);
  EXPECT_TRUE(opener->opened.empty());
}

TEST_F(OsPluginsTest, MalformedMessagesAndUnknownMethodsNeverReachTheSystem) {
  auto dialog = std::make_shared<testing::FakeFileDialog>();
  auto clipboard = std::make_shared<testing::FakeClipboard>();
  auto opener = std::make_shared<testing::FakeUrlOpener>();
  FileSelectorPlugin selector(host, dialog);
  GeolocationPlugin geolocation(host);
  SharePlugin share(host, clipboard);
  UrlLauncherPlugin launcher(host, opener);

  for (const char* channel : {contract::os::kFileSelector, contract::os::kGeolocation,
                              contract::os::kShare, contract::os::kUrlLauncher}) {
    std::optional<engine::ByteBuffer> reply;
    // These are bytes the codec cannot read as a method call; every channel must still answer,
    // with an error envelope.
    pair.appSide().send(channel, engine::ByteBuffer{0xff, 0x07, 0x01},
                        [&](const engine::ByteBuffer& bytes) { reply = bytes; });
    loop.runUntilIdle();
    ASSERT_TRUE(reply && !reply->empty()) << channel;
    EXPECT_TRUE(engine::standard_codec::decodeEnvelope(*reply).error) << channel;

    // All four channels answer not implemented for this method name, geolocation because it
    // answers every method that way.
    EXPECT_TRUE(call(channel, "getCurrentPosition").notImplemented) << channel;
  }
  EXPECT_TRUE(dialog->requests.empty());
  EXPECT_FALSE(clipboard->text);
  EXPECT_TRUE(opener->opened.empty());
}

TEST_F(OsPluginsTest, DestroyedPluginNoLongerAnswers) {
  auto clipboard = std::make_shared<testing::FakeClipboard>();
  { SharePlugin plugin(host, clipboard); }
  // The plugin's destructor cleared the handler, so the call comes back not implemented and the
  // clipboard stays untouched.
  EXPECT_TRUE(call(contract::os::kShare, "share", EncodableMap{{"text", "x"}}).notImplemented);
  EXPECT_FALSE(clipboard->text);
}

}  // namespace
}  // namespace plugins::os
