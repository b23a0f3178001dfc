// The headless engine's own services: in-process channels, surface sizing, app-data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "toolkit/async/error.h"
#include "toolkit/testing/headless/headless_engine.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/widgets/framework/error_widget.h"

namespace {

using engine::ByteBuffer;
using engine::HeadlessEngine;
using engine::HeadlessMessengerPair;
using ::testing::ElementsAre;

// Each test gets its own event loop running on a FakeClock, a LoopScope over that loop, and a
// messenger pair bound to it. Members are built in declaration order, so the loop exists before
// the scope and the pair, and the pair is destroyed first.
class toolkit_testing_MessengerPair : public ::testing::Test {
 protected:
  toolkit_testing_MessengerPair() {
    // Exceptions that escape loop tasks are kept as text in `uncaught`, so a test can check a
    // throwing handler was reported instead of letting it end the run.
    loop.setUncaughtErrorHandler(
        [this](std::exception_ptr e) { uncaught.push_back(toolkit::describeException(e)); });
  }

  toolkit::EventLoop loop{std::make_unique<toolkit::FakeClock>()};
  toolkit::LoopScope scope{loop};
  HeadlessMessengerPair pair{loop};
  std::vector<std::string> uncaught;
};

// Sending only queues the message: "sent" is recorded before the handler runs, and the handler and
// the reply each run only when the loop turns.
TEST_F(toolkit_testing_MessengerPair, DeliversAndRepliesAsLaterTasks) {
  std::vector<std::string> events;
  pair.pluginSide().setMessageHandler("echo", [&](const ByteBuffer& m, engine::BinaryReply reply) {
    events.push_back("handled " + std::string(m.begin(), m.end()));
    // The answer is the request plus '!', so "hi" comes back as "hi!". That shows the payload
    // reached the handler and the answer reached the sender.
    ByteBuffer answer = m;
    answer.push_back('!');
    reply(answer);
  });
  pair.appSide().send("echo", ByteBuffer{'h', 'i'}, [&](const ByteBuffer& r) {
    events.push_back("reply " + std::string(r.begin(), r.end()));
  });
  events.push_back("sent");
  // One message is waiting before the loop runs, and none once the reply has been delivered.
  EXPECT_EQ(pair.pendingCount(), 1);
  loop.runUntilIdle();
  EXPECT_THAT(events, ElementsAre("sent", "handled hi", "reply hi!"));
  EXPECT_EQ(pair.pendingCount(), 0);
}

// Both sides register a handler on the same channel name "c". A send from one side must reach the
// other side's handler, never its own.
TEST_F(toolkit_testing_MessengerPair, BothDirectionsKeepTheirOwnHandlers) {
  std::string atApp, atPlugin;
  pair.appSide().setMessageHandler("c", [&](const ByteBuffer&, engine::BinaryReply r) {
    atApp = "app";
    r({1});
  });
  pair.pluginSide().setMessageHandler("c", [&](const ByteBuffer&, engine::BinaryReply r) {
    atPlugin = "plugin";
    r({2});
  });
  ByteBuffer fromPlugin, fromApp;
  pair.appSide().send("c", {}, [&](const ByteBuffer& r) { fromPlugin = r; });
  pair.pluginSide().send("c", {}, [&](const ByteBuffer& r) { fromApp = r; });
  loop.runUntilIdle();
  // The app side's send is answered with {2}, the plugin handler's value; the plugin side's send
  // gets {1} from the app handler.
  EXPECT_EQ(fromPlugin, ByteBuffer{2});
  EXPECT_EQ(fromApp, ByteBuffer{1});
}

// Setting a null handler removes the earlier one, so "gone" behaves like a channel that was never
// registered. `replies` reaching 2 shows each sender's callback still runs once, with an empty
// buffer.
TEST_F(toolkit_testing_MessengerPair, UnhandledOrRemovedChannelAnswersEmpty) {
  pair.pluginSide().setMessageHandler("gone",
                                      [](const ByteBuffer&, engine::BinaryReply r) { r({9}); });
  pair.pluginSide().setMessageHandler("gone", nullptr);
  int replies = 0;
  for (const char* channel : {"never-registered", "gone"}) {
    pair.appSide().send(channel, {1}, [&](const ByteBuffer& r) {
      EXPECT_TRUE(r.empty());
      ++replies;
    });
  }
  loop.runUntilIdle();
  EXPECT_EQ(replies, 2);
}

// The handler throws before replying. The pair still answers the sender with an empty buffer, and
// the exception reaches the loop's handler exactly once, with its message kept.
TEST_F(toolkit_testing_MessengerPair, HandlerThatThrowsStillAnswersAndIsReported) {
  pair.pluginSide().setMessageHandler("bad", [](const ByteBuffer&, engine::BinaryReply) {
    throw std::runtime_error("decoder broke");
  });
  bool answered = false;
  pair.appSide().send("bad", {}, [&](const ByteBuffer& r) {
    answered = true;
    EXPECT_TRUE(r.empty());
  });
  loop.runUntilIdle();
  EXPECT_TRUE(answered);
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_THAT(uncaught[0], ::testing::HasSubstr("decoder broke"));
}

// Only the first reply reaches the sender and the second is ignored. A pending count of 0 shows
// the first reply ended the exchange.
TEST_F(toolkit_testing_MessengerPair, SecondAnswerIsDropped) {
  pair.pluginSide().setMessageHandler("twice", [](const ByteBuffer&, engine::BinaryReply r) {
    r({1});
    r({2});
  });
  std::vector<ByteBuffer> replies;
  pair.appSide().send("twice", {}, [&](const ByteBuffer& r) { replies.push_back(r); });
  loop.runUntilIdle();
  EXPECT_THAT(replies, ElementsAre(ByteBuffer{1}));
  EXPECT_EQ(pair.pendingCount(), 0);
}

// No fixture is used here because the pair must be destroyed before the loop runs. The message
// queued inside the block dies with the pair, so neither the handler nor the reply callback runs.
TEST(toolkit_testing_MessengerPairLifetime, QueuedMessagesDieWithThePair) {
  toolkit::EventLoop loop{std::make_unique<toolkit::FakeClock>()};
  toolkit::LoopScope scope{loop};
  bool handled = false, replied = false;
  {
    HeadlessMessengerPair pair{loop};
    pair.pluginSide().setMessageHandler("c", [&](const ByteBuffer&, engine::BinaryReply r) {
      handled = true;
      r({});
    });
    pair.appSide().send("c", {}, [&](const ByteBuffer&) { replied = true; });
  }
  loop.runUntilIdle();
  EXPECT_FALSE(handled);
  EXPECT_FALSE(replied);
}

// Options that differ from the defaults only in surface size.
engine::HeadlessEngineOptions sized(toolkit::Size size) {
  engine::HeadlessEngineOptions o;
  o.surfaceSize = size;
  return o;
}

// A logical size and a device pixel ratio in, and the expected physical frame size in pixels out.
struct SurfaceCase {
  toolkit::Size logical;
  double dpr;
  int width, height;
};

class toolkit_testing_HeadlessSurface : public ::testing::TestWithParam<SurfaceCase> {};

// The engine starts at 10x10 and is then resized. A root widget is set because drawFrame draws
// nothing without one.
TEST_P(toolkit_testing_HeadlessSurface, FrameHasPhysicalSize) {
  const SurfaceCase c = GetParam();
  HeadlessEngine engine(sized({10, 10}));
  engine.setSurfaceSize(c.logical, c.dpr);
  engine.setRootWidget(toolkit::makeErrorWidget("x"));
  ASSERT_TRUE(engine.drawFrame());
  EXPECT_EQ(engine.surface().width(), c.width);
  EXPECT_EQ(engine.surface().height(), c.height);
}

// 101 x 1.5 = 151.5 gives 152 and 51 x 1.5 = 76.5 gives 77, so half pixels round up. 1280 x 1.25 =
// 1600 and 720 x 1.25 = 900 come out exact.
INSTANTIATE_TEST_SUITE_P(toolkit_testing_Ratios, toolkit_testing_HeadlessSurface,
                         ::testing::Values(SurfaceCase{{100, 50}, 1.0, 100, 50},
                                           SurfaceCase{{101, 51}, 1.5, 152, 77},
                                           SurfaceCase{{1280, 720}, 1.25, 1600, 900},
                                           SurfaceCase{{64, 48}, 2.0, 128, 96}));

// A zero width at construction, a zero ratio and a negative width all throw invalid_argument. The
// failed setSurfaceSize calls leave the default 800x600 in place.
TEST(toolkit_testing_HeadlessEngine, RejectsUnusableSurfaces) {
  EXPECT_THROW(HeadlessEngine(sized({0, 100})), std::invalid_argument);
  HeadlessEngine engine;
  EXPECT_THROW(engine.setSurfaceSize({100, 100}, 0), std::invalid_argument);
  EXPECT_THROW(engine.setSurfaceSize({-1, 100}, 1), std::invalid_argument);
  EXPECT_EQ(engine.surfaceSize(), (toolkit::Size{800, 600}));
}

// With no root widget, drawFrame reports false and the frame counter stays at 0.
TEST(toolkit_testing_HeadlessEngine, NoFrameWithoutRootWidget) {
  HeadlessEngine engine;
  EXPECT_FALSE(engine.drawFrame());
  EXPECT_EQ(engine.framesDrawn(), 0);
}

// The folder exists while the engine lives and keeps the same path across calls. A second live
// engine gets a different folder. Once both engines leave the block, the folder is gone with
// everything in it.
TEST(toolkit_testing_HeadlessEngine, AppDataFolderIsPrivateAndRemoved) {
  std::filesystem::path folder;
  {
    HeadlessEngine engine;
    folder = engine.appDataFolder();
    EXPECT_EQ(engine.appDataFolder(), folder.string());  // stable
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // A nested folder holding a file shows that removal is recursive, not only for an empty
    // folder.
    std::filesystem::create_directories(folder / "velkar");
    std::ofstream(folder / "velkar" / "prefs.json") << "{}";
    HeadlessEngine other;
    EXPECT_NE(other.appDataFolder(), folder.string());
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The clipboard starts unset (nullopt), not empty text. The cursor starts as basic with no
// recorded changes.
TEST(toolkit_testing_HeadlessEngine, ClipboardAndCursorAreRecorded) {
  HeadlessEngine engine;
  EXPECT_EQ(engine.clipboardText(), std::nullopt);
  engine.setClipboardText("copied");
  EXPECT_EQ(engine.clipboardText(), "copied");
  EXPECT_EQ(engine.cursor(), toolkit::MouseCursor::basic);
  EXPECT_TRUE(engine.cursorHistory().empty());
}

}  // namespace
