/*
 * Tests that drive Engine end to end against a test app library, copied into a fresh temporary
 * folder for each test. SetUp points the engine trace and the app log at files in that folder and
 * clears the app's behaviour variables. Each test then sets only the variables it needs before
 * calling make(). Results are read back from the app's log lines and the engine's trace text.
 * Replies that arrive as queued tasks are waited for with pump(). The variables are process-wide,
 * so they apply to every engine created after they are set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/engine.h"
#include "engine/messaging/method_channel.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Widens each byte to one UTF-16 unit, so only ASCII converts correctly; each byte of a multi-byte
// UTF-8 sequence would become its own unit.
std::u16string u16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// A runnable folder laid out as the host ships it: <dir>/data/app.so and data/app_assets.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Joining the process id and the test name keeps concurrent test processes, and different
    // tests, out of each other's folders.
    dir = fs::temp_directory_path() /
          ("engine_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by a run that ended before TearDown; copy_file with default options
    // fails when app.so already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "data" / "app_assets");
    fs::copy_file(ORVELLA_TEST_APP_PATH, dir / "data" / "app.so");
    logPath = dir / "app.log";
    tracePath = dir / "engine.trace";
    ::setenv("ORVELLA_ENGINE_TRACE", tracePath.c_str(), 1);
    ::setenv("ORVELLA_TEST_APP_LOG", logPath.c_str(), 1);
    ::unsetenv("ORVELLA_TEST_APP_MODE");
    ::unsetenv("ORVELLA_TEST_APP_CALL");
    ::unsetenv("ORVELLA_TEST_APP_FIRST_FRAME_DELAY_MS");
    ::unsetenv("ORVELLA_TEST_APP_FIRST_FRAME_GATE");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The project folder "data" is taken relative to baseFolder, as the assets line checked in
  // RunStartsTheAppWithItsArgumentsInOrder shows.
  std::unique_ptr<Engine> make(EngineProject project = EngineProject(u"data")) {
    return Engine::create(project, {.baseFolder = dir.string()});
  }

  // Rereads the whole log on every call, so pump predicates see lines appended since the last
  // look; a missing file yields an empty vector.
  std::vector<std::string> log() const {
    std::ifstream in(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Runs the engine's task queue until `done` holds or ten seconds pass.
  template <typename Pred>
  bool pump(Engine& engine, Pred done) {
    // Returns false on timeout instead of hanging, so callers wrap pump in ASSERT_TRUE.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      // The test thread owns the loop here, so queued replies and app tasks run only inside this
      // call; the 1 ms sleep keeps the wait from spinning.
      engine.taskRunner().runDueTasks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool drawOnce(Engine& engine) {
    // 40 by 30 pixels at 4 bytes each, with a row stride of 160 bytes and no padding; the result
    // is whether the app painted.
    std::vector<std::uint8_t> pixels(40 * 30 * 4);
    return engine.drawFrame(pixels.data(), 40, 30, 40 * 4, 1.0);
  }

  std::string trace() const {
    std::ifstream in(tracePath);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  fs::path dir, logPath, tracePath;
};

// Each case breaks the library differently and expects creation to return null, with the trace
// naming the reason.
TEST_F(EngineTest, CreationFailsForMissingOrInvalidLibrary) {
  struct Case {
    const char* name;
    std::function<EngineProject(const fs::path&)> setup;
    const char* message;
  };
  const Case cases[] = {
      {"missing",
       [](const fs::path& d) {
         // The cases share one folder; fs::remove on an absent file returns false rather than
         // throwing, so the second case still works after this one.
         fs::remove(d / "data" / "app.so");
         return EngineProject(u"data");
       },
       "not found"},
      {"not a library",
       [](const fs::path& d) {
         fs::remove(d / "data" / "app.so");
         // Leaves a file at the library path that exists but cannot be loaded as a shared object.
         std::ofstream(d / "data" / "app.so") << "text";
         return EngineProject(u"data");
       },
       "cannot load"},
      {"no entry symbol",
       [](const fs::path&) {
         // Any real shared library without the entry will do.
         EngineProject p(u"data");
         // When both paths exist, the later one wins; libm loads but does not export
         // orvella_app_create.
         for (const char* lib : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/libm.so.6"}) {
           if (fs::exists(lib)) p.appLibraryPath = u16(lib);
         }
         return p;
       },
       "has no entry"},
  };
  for (const auto& c : cases) {
    EngineProject project = c.setup(dir);
    auto engine = make(project);
    EXPECT_EQ(engine, nullptr) << c.name;
    EXPECT_THAT(trace(), HasSubstr(c.message)) << c.name;
  }
}

TEST_F(EngineTest, RunStartsTheAppWithItsArgumentsInOrder) {
  EngineProject project(u"data");
  // A non-ASCII UTF-8 argument and an empty one check that bytes and empty strings pass through
  // unchanged.
  project.setEntrypointArguments({"--first", "zwei \xC3\xBC", ""});
  auto engine = make(project);
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->run());
  // A second run still reports success, and the exact log match below shows only one start line.
  EXPECT_TRUE(engine->run());  // idempotent: the app starts once
  auto lines = log();
  // ElementsAre demands this exact order: create with an empty entrypoint, the argument count,
  // each argument, then the assets folder.
  EXPECT_THAT(lines,
              ElementsAre("create entrypoint=", "start 3", "arg=--first", "arg=zwei \xC3\xBC",
                          "arg=", "assets=" + (dir / "data/app_assets").string()));
}

TEST_F(EngineTest, RegistrarsNeedARunningEngine) {
  auto engine = make();
  ASSERT_NE(engine, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(engine->registrarForPlugin("DocumentsPlugin"), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cannot get plugin registrar on an engine that isn't running; call Run first.\n");
  ASSERT_TRUE(engine->run());
  PluginRegistrar* a = engine->registrarForPlugin("DocumentsPlugin");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "DocumentsPlugin");
  // The same plugin name returns the same registrar pointer, and a different name returns a
  // different one.
  EXPECT_EQ(engine->registrarForPlugin("DocumentsPlugin"), a);
  EXPECT_NE(engine->registrarForPlugin("SharePlugin"), a);
}

TEST_F(EngineTest, RefusingAppLeavesTheEngineNotRunning) {
  ::setenv("ORVELLA_TEST_APP_MODE", "refuse", 1);
  // Creation still succeeds; the refusal only shows when run() calls into the app.
  auto engine = make();
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->run());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(engine->registrarForPlugin("x"), nullptr);
  ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(trace(), HasSubstr("refused"));
  EXPECT_FALSE(drawOnce(*engine));
}

// Covers a successful round trip, an error reply and a channel with no handler on the app side.
TEST_F(EngineTest, NativeCallsReachTheAppAndUnhandledChannelsAnswerNotImplemented) {
  auto engine = make();
  ASSERT_TRUE(engine && engine->run());
  std::optional<EncodableValue> echoed;
  std::optional<MethodError> failed;
  int notImplemented = 0;
  MethodChannel echo(engine->messenger(), "orvella/test/echo");
  EncodableValue payload(EncodableMap{{"n", std::int64_t{5}}, {"s", "x"}});
  echo.invokeMethod("echo", payload, {.onSuccess = [&](const auto& v) { echoed = v; }});
  echo.invokeMethod("fail", {}, {.onError = [&](const MethodError& e) { failed = e; }});
  // This channel is a temporary destroyed at the end of the statement, and the test still expects
  // its notImplemented reply.
  MethodChannel(engine->messenger(), "orvella/nobody")
      .invokeMethod("x", {}, {.onNotImplemented = [&] { ++notImplemented; }});
  // Every reply comes back as a queued task, so nothing is set until the task runner is pumped.
  ASSERT_TRUE(pump(*engine, [&] { return echoed && failed && notImplemented; }));
  EXPECT_EQ(*echoed, payload);
  EXPECT_EQ(failed->code, "failed");
}

TEST_F(EngineTest, AppCallsReachPluginHandlersAfterTheFirstFrame) {
  ::setenv("ORVELLA_TEST_APP_CALL", "orvella/handled,orvella/unhandled", 1);
  auto engine = make();
  ASSERT_TRUE(engine && engine->run());
  PluginRegistrar* registrar = engine->registrarForPlugin("TestPlugin");
  MethodChannel(registrar->messenger(), "orvella/handled")
      .setMethodCallHandler([](const MethodCall& call, MethodResult r) { r.success(call.method); });
  // The app calls out only after its first painted frame, so this draw is what sends the pings.
  ASSERT_TRUE(drawOnce(*engine));
  auto both = [&] {
    auto l = log();
    // rfind at position 0 is a prefix test; two "reply" lines mean both channels have answered.
    return std::count_if(l.begin(), l.end(), [](auto& s) { return s.rfind("reply", 0) == 0; }) == 2;
  };
  ASSERT_TRUE(pump(*engine, both));
  EXPECT_THAT(log(), ::testing::IsSupersetOf({"reply orvella/handled success",
                                              "reply orvella/unhandled notImplemented"}));
}

TEST_F(EngineTest, NextFrameCallbackRunsOnceAfterAPaintedFrame) {
  // The app paints once the gate file exists, not after a span a loaded machine can outlast
  // before the first frame is asked for.
  const fs::path gate = dir / "first-frame";
  ::setenv("ORVELLA_TEST_APP_FIRST_FRAME_GATE", gate.c_str(), 1);
  auto engine = make();
  ASSERT_TRUE(engine && engine->run());
  int shown = 0;
  engine->setNextFrameCallback([&] { ++shown; });
  // The gate file does not exist yet, so the app returns 0 and the callback must not fire.
  EXPECT_FALSE(drawOnce(*engine));  // the app has nothing to show yet
  EXPECT_EQ(shown, 0);
  std::ofstream(gate).put('\n');
  // Two painted frames in a row check that the callback runs once and is then cleared.
  EXPECT_TRUE(drawOnce(*engine));
  EXPECT_TRUE(drawOnce(*engine));
  EXPECT_EQ(shown, 1);
}

TEST_F(EngineTest, FontReloadAndViewEventsReachTheApp) {
  auto engine = make();
  ASSERT_TRUE(engine && engine->run());
  engine->reloadSystemFonts();
  engine->sendMetrics(800, 600, 1.5);
  engine->sendFocus(true);
  // Non-ASCII UTF-8 bytes check that text input reaches the app unchanged.
  engine->sendTextInput("\xE0\xB8\x81");
  // Destroying the engine makes the app log "destroy", and all writes are done before the log is
  // read.
  engine.reset();
  // IsSupersetOf ignores order and the extra create and start lines.
  EXPECT_THAT(log(), ::testing::IsSupersetOf({"fonts_changed", "metrics 800 600 1.5", "focus 1",
                                              "text \xE0\xB8\x81", "destroy"}));
}

}  // namespace
}  // namespace engine
