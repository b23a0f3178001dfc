#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/messaging/event_channel.h"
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
  int total() const { return (success ? 1 : 0) + (error ? 1 : 0) + notImplemented; }
};

MethodResponse record(Heard& heard) {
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
  stored[0].error("late", "ignored");
  pair.drain();
  EXPECT_EQ(heard.success, EncodableValue("done"));
  EXPECT_EQ(heard.total(), 1);
}

TEST_F(MethodChannelTest, DroppedResultAnswersUnansweredInsteadOfHanging) {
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
  pair.app().send("orvella/test", ByteBuffer{0x42}, [&](const ByteBuffer& r) { reply = r; });
  // A handler that answers garbage must not crash the caller.
  pair.native().setMessageHandler("orvella/garbage",
                                  [](const ByteBuffer&, BinaryReply r) { r(ByteBuffer{0x09}); });
  Heard heard;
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

// A producer on the native side that keeps its sink so the test can push events at will.
class EventChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    producer.setStreamHandler(
        {.onListen = [this](const EncodableValue& args,
                            EventSink sink) -> std::optional<MethodError> {
           listenArgs.push_back(args);
           if (args == EncodableValue("refuse")) return MethodError{"denied", "no", {}};
           sinks.push_back(sink);
           return std::nullopt;
         },
         .onCancel = [this](const EncodableValue&) -> std::optional<MethodError> {
           ++cancels;
           return std::nullopt;
         }});
  }

  EventCallbacks collect() {
    return {.onEvent = [this](const EncodableValue& e) { events.push_back(e); },
            .onError = [this](const MethodError& e) { errors.push_back(e.code); },
            .onDone = [this] { ++done; },
            .onListenFailed = [this](const MethodError& e) { failures.push_back(e.code); }};
  }

  LoopbackPair pair;
  EventChannel producer{pair.native(), "orvella/events"};
  EventChannel listener{pair.app(), "orvella/events"};
  std::vector<EncodableValue> listenArgs;
  std::vector<EventSink> sinks;
  std::vector<EncodableValue> events;
  std::vector<std::string> errors, failures;
  int cancels = 0, done = 0;
};

TEST_F(EventChannelTest, DeliversEventsAndErrorsInOrder) {
  EventSubscription sub = listener.listen("args", collect());
  pair.drain();
  ASSERT_EQ(sinks.size(), 1u);
  EXPECT_EQ(listenArgs[0], EncodableValue("args"));
  sinks[0].success(1);
  sinks[0].error("oops");
  sinks[0].success(2);
  pair.drain();
  EXPECT_EQ(events, (std::vector<EncodableValue>{1, 2}));
  EXPECT_EQ(errors, std::vector<std::string>{"oops"});
}

TEST_F(EventChannelTest, CancelStopsEventsIncludingThoseInFlight) {
  EventSubscription sub = listener.listen({}, collect());
  pair.drain();
  ASSERT_EQ(sinks.size(), 1u);
  sinks[0].success("before");
  pair.drain();
  sinks[0].success("in flight");  // queued, not yet delivered when the listener cancels
  sub.cancel();
  pair.drain();
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(sinks[0].active());
  sinks[0].success("after");
  pair.drain();
  EXPECT_EQ(events, std::vector<EncodableValue>{"before"});
  sub.cancel();  // twice is harmless
  pair.drain();
  EXPECT_EQ(cancels, 1);
}

TEST_F(EventChannelTest, DestroyingTheSubscriptionCancels) {
  { EventSubscription sub = listener.listen({}, collect()); }
  pair.drain();
  EXPECT_EQ(cancels, 1);
}

TEST_F(EventChannelTest, EndOfStreamFinishesTheListener) {
  EventSubscription sub = listener.listen({}, collect());
  pair.drain();
  sinks[0].endOfStream();
  sinks[0].success("ignored");
  pair.drain();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(sub.active());
}

TEST_F(EventChannelTest, RefusedOrUnhandledListenReportsFailure) {
  EventSubscription refused = listener.listen("refuse", collect());
  EventChannel nobody(pair.app(), "orvella/nobody");
  EventSubscription unhandled = nobody.listen({}, collect());
  pair.drain();
  EXPECT_EQ(failures, (std::vector<std::string>{"denied", "not-implemented"}));
  EXPECT_FALSE(refused.active());
  EXPECT_FALSE(unhandled.active());
}

TEST_F(EventChannelTest, NewListenReplacesThePreviousListenerAtTheProducer) {
  EventSubscription first = listener.listen({}, collect());
  pair.drain();
  EventSubscription second = listener.listen({}, collect());
  pair.drain();
  ASSERT_EQ(sinks.size(), 2u);
  EXPECT_FALSE(sinks[0].active());
  EXPECT_EQ(cancels, 1);
  sinks[0].success("stale");
  sinks[1].success("fresh");
  pair.drain();
  EXPECT_EQ(events, std::vector<EncodableValue>{"fresh"});
}

}  // namespace
}  // namespace engine
