// The app side of the real engine, driven by a fake engine that keeps its posted tasks in a
// queue and runs them when told, as the Win32 task runner does from the message loop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/messaging/method_channel.h"
#include "toolkit/async/timer.h"
#include "toolkit/embedding/abi_events.h"
#include "toolkit/embedding/embedded_app.h"
#include "toolkit/widgets/widgets.h"

namespace toolkit {
namespace {

// Stands in for the engine side of the C interface. Each service is a captureless lambda that
// recovers this object from the context pointer the app passes back.
struct FakeEngine {
  struct Posted {
    OrvellaTaskFn fn;
    void* data;
    // 0 for post_task. runPosted runs delayed tasks at once whatever this is.
    uint64_t delayMs;
  };
  // Guards tasks, which the posting services may reach from another thread, as in
  // WorkPostedFromAnotherThreadWakesTheEngine.
  std::mutex mutex;
  std::vector<Posted> tasks;
  // Counts request_frame calls. Starting the app must make at least one.
  int frameRequests = 0;
  std::vector<std::string> handledChannels;
  // Each answered message, stored as its handle and the bytes sent back.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> responses;
  std::string clipboard;
  OrvellaEngineServices services{};

  FakeEngine() {
    // The app checks this version on creation. RefusesServicesOfAnotherVersion shows a mismatch
    // being refused.
    services.abi_version = ORVELLA_APP_ABI_VERSION;
    // Passed back as the first argument of every service. This lets the lambdas capture nothing
    // and convert to C function pointers.
    services.engine = this;
    services.post_task = [](void* e, OrvellaTaskFn fn, void* data) {
      auto* self = static_cast<FakeEngine*>(e);
      std::lock_guard lock(self->mutex);
      self->tasks.push_back({fn, data, 0});
    };
    services.post_delayed_task = [](void* e, uint64_t delay, OrvellaTaskFn fn, void* data) {
      auto* self = static_cast<FakeEngine*>(e);
      std::lock_guard lock(self->mutex);
      self->tasks.push_back({fn, data, delay});
    };
    services.request_frame = [](void* e) { ++static_cast<FakeEngine*>(e)->frameRequests; };
    services.send_platform_message = [](void*, const char*, const uint8_t*, size_t,
                                        OrvellaReplyFn reply, void* replyData) {
      // Answers every outgoing message at once with an empty reply, as if no handler existed.
      if (reply) reply(nullptr, 0, replyData);  // nobody handles it
    };
    services.respond_platform_message = [](void* e, uint64_t handle, const uint8_t* data,
                                           size_t size) {
      static_cast<FakeEngine*>(e)->responses.push_back({handle, {data, data + size}});
    };
    services.set_channel_handler = [](void* e, const char* channel, int enabled) {
      // Only enabling calls are recorded. A disabling call leaves the list as it was.
      if (enabled) static_cast<FakeEngine*>(e)->handledChannels.push_back(channel);
    };
    services.clipboard_get_text = [](void* e, char* buffer, size_t capacity) -> int64_t {
      const std::string& text = static_cast<FakeEngine*>(e)->clipboard;
      // Copies only when capacity exceeds the length, and returns the full length either way. With
      // a 5-character clipboard, a capacity of 5 copies nothing but still returns 5.
      if (capacity > text.size()) std::copy(text.begin(), text.end(), buffer);
      return static_cast<int64_t>(text.size());
    };
  }

  // Runs every task posted so far (delayed ones too: tests wait for them with real sleeps
  // short enough to be harmless). Returns how many ran.
  int runPosted() {
    std::vector<Posted> batch;
    {
      std::lock_guard lock(mutex);
      // The whole queue is taken under the lock and run outside it, so a task that posts another
      // cannot deadlock on the mutex. Tasks posted meanwhile wait for the next call.
      batch.swap(tasks);
    }
    for (auto& t : batch)
      t.fn(t.data);
    return static_cast<int>(batch.size());
  }
};

struct EmbeddedAppTest : ::testing::Test {
  FakeEngine engine;
  // createOwned fills this with the app pointer and the entry points the tests call.
  OrvellaAppCallbacks table{};
  std::vector<std::string> startArgs;
  int taps = 0;

  void create() {
    // createOwned returns 0 on success. onStart runs from table.start, records its arguments and
    // attaches the root.
    ASSERT_EQ(EmbeddedApp::createOwned(&engine.services, &table,
                                       {.onStart =
                                            [this](EmbeddedApp& app, const auto& args) {
                                              startArgs = args;
                                              app.binding().attachRootWidget(root());
                                            }}),
              0);
  }

  // An opaque detector over a box that fills the surface, so a tap anywhere counts.
  WidgetPtr root() {
    return make<GestureDetector>({.onTap = [this] { ++taps; },
                                  .behavior = HitTestBehavior::opaque,
                                  .child = make<ColoredBox>({.color = Color(0xFF336699)})});
  }

  void TearDown() override {
    // destroy is still null if create never filled the table.
    if (table.destroy) table.destroy(table.app);
    engine.runPosted();  // tasks outliving the app must do nothing
  }
};

TEST_F(EmbeddedAppTest, StartPassesArgumentsAndPaintsIntoTheEnginesBuffer) {
  create();
  const char* args[] = {"--one", "zwei"};
  // The arguments go in as argv-style strings with a count and arrive as a vector of std::string.
  table.start(table.app, args, 2);
  EXPECT_EQ(startArgs, (std::vector<std::string>{"--one", "zwei"}));
  EXPECT_GT(engine.frameRequests, 0);

  // A stride wider than the row, as a GDI section may have.
  const int w = 8, h = 4, stride = 48;
  // Each row is 48 bytes, of which 8 × 4 = 32 are used, so 16 bytes of padding end each row.
  std::vector<uint8_t> pixels(stride * h, 0);
  // The last argument is the scale from physical to logical pixels. After start, frame paints and
  // returns 1.
  ASSERT_EQ(table.frame(table.app, pixels.data(), w, h, stride, 2.0), 1);
  // The offset is 48 × 3 + 4 × 7 = 172: row 3, pixel 7, at four bytes a pixel.
  const uint8_t* px = &pixels[stride * 3 + 4 * 7];  // last pixel of the last row
  EXPECT_EQ(px[0], 0x99);                           // B
  EXPECT_EQ(px[1], 0x66);                           // G
  EXPECT_EQ(px[2], 0x33);                           // R
  // Offset 176 = 48 × 3 + 32 is the first padding byte of the last row.
  EXPECT_EQ(pixels[stride * 3 + 4 * 8], 0);         // padding beyond the row is left alone
}

TEST_F(EmbeddedAppTest, NoFrameBeforeStart) {
  create();
  std::vector<uint8_t> pixels(16 * 16 * 4, 0);
  // Returns 0 because before start there is no root to paint.
  EXPECT_EQ(table.frame(table.app, pixels.data(), 16, 16, 64, 1.0), 0);
}

TEST_F(EmbeddedAppTest, PhysicalPointerPositionsBecomeLogicalAndTap) {
  create();
  table.start(table.app, nullptr, 0);
  std::vector<uint8_t> pixels(200 * 100 * 4, 0);
  // A scale of 2 turns the physical 200 × 100 into a 100 × 50 logical surface.
  table.frame(table.app, pixels.data(), 200, 100, 800, 2.0);  // 100 x 50 logical
  // The physical point (150, 80) is logical (75, 40), inside the box.
  OrvellaPointerEvent down{
      .phase = ORVELLA_POINTER_DOWN, .x = 150, .y = 80, .buttons = ORVELLA_BUTTON_PRIMARY};
  OrvellaPointerEvent up{.phase = ORVELLA_POINTER_UP, .x = 150, .y = 80, .buttons = 0};
  table.pointer(table.app, &down);
  table.pointer(table.app, &up);
  // Runs any tasks the events posted before the tap is checked.
  engine.runPosted();
  EXPECT_EQ(taps, 1);
}

TEST(AbiEvents, PointerPhasesFollowTheButtonsHeld) {
  struct Case {
    int32_t phase;
    int32_t buttonsAfter;
    int buttonsBefore;
    PointerEventKind expected;
  };
  const Case cases[] = {
      {ORVELLA_POINTER_MOVE, 0, 0, PointerEventKind::hover},
      {ORVELLA_POINTER_MOVE, ORVELLA_BUTTON_PRIMARY, kPrimaryButton, PointerEventKind::move},
      {ORVELLA_POINTER_DOWN, ORVELLA_BUTTON_PRIMARY, 0, PointerEventKind::down},
      // A second button during a press continues the gesture; releasing one of two as well.
      {ORVELLA_POINTER_DOWN, ORVELLA_BUTTON_PRIMARY | ORVELLA_BUTTON_SECONDARY, kPrimaryButton,
       PointerEventKind::move},
      {ORVELLA_POINTER_UP, ORVELLA_BUTTON_SECONDARY, kPrimaryButton | kSecondaryButton,
       PointerEventKind::move},
      {ORVELLA_POINTER_UP, 0, kPrimaryButton, PointerEventKind::up},
      {ORVELLA_POINTER_WHEEL, 0, 0, PointerEventKind::scroll},
      {ORVELLA_POINTER_LEAVE, 0, 0, PointerEventKind::leave},
  };
  for (const auto& c : cases) {
    OrvellaPointerEvent e{
        .phase = c.phase, .x = 30, .y = 60, .buttons = c.buttonsAfter, .scroll_dy = 120};
    // The third argument is the set of buttons held before the event, which decides whether a down
    // or up starts, continues or ends a gesture. A scale of 1.5 maps (30, 60) to (20, 40).
    auto out = toPointerEvent(e, 1.5, c.buttonsBefore);
    ASSERT_TRUE(out) << c.phase;
    EXPECT_EQ(out->kind, c.expected) << c.phase << " " << c.buttonsBefore;
    EXPECT_EQ(out->position, (Offset{20, 40}));
  }
  OrvellaPointerEvent unknown{.phase = 99};
  // An unknown phase produces no event at all.
  EXPECT_FALSE(toPointerEvent(unknown, 1, 0));
}

TEST_F(EmbeddedAppTest, TimersRunThroughTheEnginesTaskQueue) {
  create();
  table.start(table.app, nullptr, 0);
  int fired = 0;
  // The timer is meant to go through the engine's task queue. runPosted runs delayed tasks
  // regardless of their delay, and the sleeps let the 5 ms pass.
  Timer timer = Timer::oneShot(std::chrono::milliseconds(5), [&] { ++fired; });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Up to five rounds, stopping once the timer fires. Exactly one firing shows the one-shot timer
  // does not repeat.
  for (int i = 0; i < 5 && fired == 0; ++i) {
    engine.runPosted();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(fired, 1);
}

TEST_F(EmbeddedAppTest, WorkPostedFromAnotherThreadWakesTheEngine) {
  create();
  table.start(table.app, nullptr, 0);
  // Clears the tasks that start posted, so the count below comes from the cross-thread post alone.
  engine.runPosted();
  bool ran = false;
  EventLoop& loop = *EventLoop::current();
  // The post from the other thread arrives through post_task, which is why FakeEngine locks tasks.
  std::thread([&] { loop.postFromAnyThread([&] { ran = true; }); }).join();
  EXPECT_GT(engine.runPosted(), 0);
  EXPECT_TRUE(ran);
}

TEST_F(EmbeddedAppTest, IncomingMessagesReachTheAppsHandlerAndAreAnswered) {
  create();
  table.start(table.app, nullptr, 0);
  auto* app = static_cast<EmbeddedApp*>(table.app);
  // Registering a handler turns the channel on through set_channel_handler, which the next check
  // sees.
  engine::MethodChannel(app->messenger(), "demo/echo")
      .setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult result) {
        result.success(call.arguments);
      });
  ASSERT_EQ(engine.handledChannels, std::vector<std::string>{"demo/echo"});
  auto bytes =
      engine::standard_codec::encodeMethodCall({.method = "echo", .arguments = std::string("hi")});
  // The engine uses 42 as the handle to match the response to this message.
  table.platform_message(table.app, "demo/echo", bytes.data(), bytes.size(), 42);
  engine.runPosted();
  ASSERT_EQ(engine.responses.size(), 1u);
  EXPECT_EQ(engine.responses[0].first, 42u);
  EXPECT_EQ(engine.responses[0].second,
            engine::standard_codec::encodeSuccessEnvelope(std::string("hi")));
}

TEST(EmbeddedAppCreate, RefusesServicesOfAnotherVersion) {
  FakeEngine engine;
  // Services that claim one version past the app's are refused with 1.
  engine.services.abi_version = ORVELLA_APP_ABI_VERSION + 1;
  OrvellaAppCallbacks table{};
  EXPECT_EQ(EmbeddedApp::createOwned(&engine.services, &table, {}), 1);
  // Null services are refused the same way.
  EXPECT_EQ(EmbeddedApp::createOwned(nullptr, &table, {}), 1);
}

}  // namespace
}  // namespace toolkit
