/*
 * Exercises MethodChannel between the two ends of a LoopbackPair sharing one channel name. Each
 * test registers a handler on the native end, invokes from the app end, calls pair.drain(), and
 * then checks which callback fired and how often.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/messaging/method_channel.h"
#include "loopback_messenger.h"

namespace engine {
namespace {

using testing::LoopbackPair;

// What a caller heard; exactly one of the three is expected to be set.
struct Heard {
  std::optional<EncodableValue> success;
  std::optional<MethodError> error;
  int notImplemented = 0;
  // Counts every answer so tests can assert that exactly one arrived, not just that the right one
  // did.
  int total() const { return (success ? 1 : 0) + (error ? 1 : 0) + notImplemented; }
};

MethodResponse record(Heard& heard) {
  // The lambdas keep a reference to heard, so it must outlive the drain that delivers the reply.
  return {.onSuccess = [&heard](const EncodableValue& v) { heard.success = v; },
          .onError = [&heard](const MethodError& e) { heard.error = e; },
          .onNotImplemented = [&heard] { ++heard.notImplemented; }};
}

class MethodChannelTest : public ::testing::Test {
 protected:
  LoopbackPair pair;
  MethodChannel native{pair.native(), "orvella/test"};
  MethodChannel app{pair.app(), "orvella/test"};
};

TEST_F(MethodChannelTest, CallWithoutHandlerAnswersNotImplemented) {
  Heard heard;
  // No handler is registered on the native end, yet the caller must still hear exactly one
  // not-implemented answer.
  app.invokeMethod("anything", {}, record(heard));
  pair.drain();
  EXPECT_EQ(heard.notImplemented, 1);
  EXPECT_EQ(heard.total(), 1);
}

TEST_F(MethodChannelTest, HandlerAnswersEachKindOfReply) {
  native.setMethodCallHandler([](const MethodCall& call, MethodResult result) {
    if (call.method == "echo") {
      result.success(call.arguments);
    } else if (call.method == "fail") {
      result.error("bad", "went wrong", call.arguments);
    } else {
      result.notImplemented();
    }
  });
  Heard echoed, failed, unknown;
  app.invokeMethod("echo", EncodableList{1, "two"}, record(echoed));
  app.invokeMethod("fail", "why", record(failed));
  app.invokeMethod("other", {}, record(unknown));
  pair.drain();
  EXPECT_EQ(echoed.success, EncodableValue(EncodableList{1, "two"}));
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(*failed.error, (MethodError{"bad", "went wrong", "why"}));
  EXPECT_EQ(unknown.notImplemented, 1);
  EXPECT_EQ(echoed.total() + failed.total() + unknown.total(), 3);
}

TEST_F(MethodChannelTest, LaterAnswerFromAStoredResultArrivesOnce) {
  std::vector<MethodResult> stored;
  native.setMethodCallHandler(
      [&stored](const MethodCall&, MethodResult result) { stored.push_back(result); });
  Heard heard;
  app.invokeMethod("slow", {}, record(heard));
  pair.drain();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(heard.total(), 0);
  stored[0].success("done");
  // Ignored because success already set the shared answered flag, so the caller sees only "done".
  stored[0].error("late", "ignored");
  pair.drain();
  EXPECT_EQ(heard.success, EncodableValue("done"));
  EXPECT_EQ(heard.total(), 1);
}

TEST_F(MethodChannelTest, DroppedResultAnswersUnansweredInsteadOfHanging) {
  // The result is destroyed unanswered at the end of the handler, which sends the unanswered
  // error.
  native.setMethodCallHandler([](const MethodCall&, MethodResult) {});
  Heard heard;
  app.invokeMethod("forgotten", {}, record(heard));
  pair.drain();
  ASSERT_TRUE(heard.error);
  EXPECT_EQ(heard.error->code, "unanswered");
}

TEST_F(MethodChannelTest, MalformedMessagesAndRepliesBecomeDecodeErrors) {
  native.setMethodCallHandler([](const MethodCall&, MethodResult r) { r.success(); });
  std::optional<ByteBuffer> reply;
  // 0x42 is not a type tag, so decoding the call fails and the reply is a decode-error envelope
  // built before any handler runs.
  pair.app().send("orvella/test", ByteBuffer{0x42}, [&](const ByteBuffer& r) { reply = r; });
  // A handler that answers garbage must not crash the caller.
  pair.native().setMessageHandler("orvella/garbage",
                                  [](const ByteBuffer&, BinaryReply r) { r(ByteBuffer{0x09}); });
  Heard heard;
  // A temporary channel is enough because the reply callback captures only the response, not the
  // channel.
  MethodChannel(pair.app(), "orvella/garbage").invokeMethod("x", {}, record(heard));
  pair.drain();
  ASSERT_TRUE(reply);
  auto decoded = standard_codec::decodeEnvelope(*reply);
  ASSERT_TRUE(decoded.error);
  EXPECT_EQ(decoded.error->code, "decode-error");
  ASSERT_TRUE(heard.error);
  EXPECT_EQ(heard.error->code, "decode-error");
}

TEST_F(MethodChannelTest, RemovingTheHandlerRestoresNotImplemented) {
  native.setMethodCallHandler([](const MethodCall&, MethodResult r) { r.success(); });
  native.setMethodCallHandler({});
  Heard heard;
  app.invokeMethod("x", {}, record(heard));
  pair.drain();
  EXPECT_EQ(heard.notImplemented, 1);
}

}  // namespace
}  // namespace engine
