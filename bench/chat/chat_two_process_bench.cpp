// Two processes on one backend folder, as two copies of the app on one machine: this one shows
// the signed-in user's open chat (or the chats tab); a second process of this program, started
// with `--sender <folder>`, writes as the other user through its own store, plugins and
// clients. Each iteration sends one message and measures, on the machine's monotonic clock that
// both processes share, from the sender's acknowledgement of the write to the end of the first
// frame here that shows it:
//   chat           the message document in the receiver's copy, shown in the open chat
//   conversations  the receiver's summary of the chat, shown as an unread row of the chats tab
//
// Run in Release: chat_two_process_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "app_root.h"
#include "backend/documents.h"
#include "constants/fields.h"
#include "models/user.h"
#include "plugins/backend/backend_stores.h"
#include "plugins/backend/documents_plugin.h"
#include "plugins/plugin_host.h"
#include "screens/chat_screen.h"
#include "tabs/conversations_tab.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/widgets/widgets.h"

namespace {

using namespace toolkit;
using app::testing::ScreenHarness;

std::int64_t monotonicNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// --- The sending process ------------------------------------------------------------------------

// The document one command writes: "chat <text>" the message in me's copy of the chat with
// ann, "summary <text>" me's unread summary of it, both as ann's send writes them.
struct Write {
  std::string path;
  backend::Map data;
};

Write writeFor(const std::string& command) {
  const std::size_t space = command.find(' ');
  const std::string kind = command.substr(0, space);
  const std::string text = space == std::string::npos ? "" : command.substr(space + 1);
  if (kind == "chat") {
    return {"Messages/me/ann/" + text,
            {{app::fields::kUserId, "ann"},
             {app::fields::kMessageType, "text"},
             {app::fields::kMessageText, text},
             {app::fields::kMessageImgLink, ""},
             {app::fields::kTimestamp, backend::FieldValue::serverTimestamp()}}};
  }
  if (kind == "summary") {
    return {"Connections/me/Conversations/ann",
            {{app::fields::kUserId, "ann"},
             {app::fields::kUserFullname, "Ann Lee"},
             {app::fields::kUserPhotoLink, ""},
             {app::fields::kMessageType, "text"},
             {app::fields::kLastMessage, text},
             {app::fields::kMessageRead, false},
             {app::fields::kTimestamp, backend::FieldValue::serverTimestamp()}}};
  }
  throw std::invalid_argument("unknown command: " + command);
}

// Reads one command a line from stdin and answers each with the monotonic time, in ns, at which
// its write was acknowledged (or "error <text>"); ends at the end of stdin.
int runSender(const std::string& backendDir) {
  EventLoop loop;
  LoopScope scope(loop);
  engine::HeadlessMessengerPair pair(loop);
  plugins::PluginHost host{
      .messenger = pair.pluginSide(),
      .postToMainThread =
          [&loop](std::function<void()> task) { loop.postFromAnyThread(std::move(task)); },
      .backendDir = backendDir};
  auto stores = std::make_shared<plugins::BackendStores>(backendDir);
  plugins::DocumentsPlugin documentsPlugin(host, stores);
  backend::Documents db(pair.appSide());

  std::thread reader([&loop, &db] {
    std::string line;
    while (std::getline(std::cin, line)) {
      loop.postFromAnyThread([&db, line] {
        Write write = writeFor(line);
        (void)db.doc(write.path)
            .set(std::move(write.data))
            .then([] { std::printf("%lld\n", static_cast<long long>(monotonicNanos())); })
            .catchError([](std::exception_ptr error) {
              try {
                std::rethrow_exception(error);
              } catch (const std::exception& e) {
                std::printf("error %s\n", e.what());
              }
            })
            .then([] { std::fflush(stdout); });
      });
    }
    loop.postFromAnyThread([&loop] { loop.quit(); });
  });
  loop.run();
  reader.join();
  return 0;
}

// --- The receiving process (this benchmark) ------------------------------------------------------

// The sending process with a pipe each way; ended (stdin closed, waited for) when destroyed.
class Sender {
 public:
  explicit Sender(const std::filesystem::path& backendDir) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string flag = "--sender";
    std::string dir = backendDir.string();
    char* argv[] = {self.data(), flag.data(), dir.data(), nullptr};
    const int failed = posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    if (failed != 0) throw std::runtime_error("posix_spawn failed");
    commands_ = fdopen(toChild[1], "w");
    answers_ = fdopen(fromChild[0], "r");
  }
  ~Sender() {
    std::fclose(commands_);
    std::fclose(answers_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  void send(const std::string& command) {
    std::fprintf(commands_, "%s\n", command.c_str());
    std::fflush(commands_);
  }
  // The acknowledgement time of the oldest command not yet answered; blocks until it comes.
  std::int64_t ackNanos() {
    char line[512];
    if (std::fgets(line, sizeof line, answers_) == nullptr)
      throw std::runtime_error("the sending process ended");
    if (std::strncmp(line, "error", 5) == 0) throw std::runtime_error(line);
    return std::stoll(line);
  }

 private:
  pid_t pid_ = 0;
  std::FILE* commands_ = nullptr;
  std::FILE* answers_ = nullptr;
};

// The signed-in user "me" with the chat partner "ann", and the second process writing as ann.
struct Receiver {
  ScreenHarness screen{app::testing::ScreenHarnessOptions{
      .tester = {.surfaceSize = {500, 800}, .failOnUntakenErrors = false}}};
  Sender sender{screen.backend().dir()};
  int sent = 0;

  Receiver() {
    screen.backend().signIn("me");
    screen.backend().addUser("ann", {{app::fields::kUserFullname, "Ann Lee"}});
  }

  // Sends one command with a text never used before and gives, in seconds, the time from its
  // acknowledgement to the end of the first frame in which `shows(text)` holds.
  template <class Shows>
  double deliver(const std::string& kind, Shows shows) {
    const std::string text = "ping" + std::to_string(100000 + ++sent);
    sender.send(kind + " " + text);
    std::int64_t shownAt = 0;
    if (!screen.pumpUntil([&] {
          if (!shows(text)) return false;
          shownAt = monotonicNanos();
          return true;
        })) {
      throw std::runtime_error("the message never showed: " + text);
    }
    return double(shownAt - sender.ackNanos()) / 1e9;
  }
};

void BM_ChatDelivery(benchmark::State& state) {
  Receiver receiver;
  const app::User ann = app::User::fromDocument(*receiver.screen.backend().read("Users/ann"));
  receiver.screen.showScreen(make<Scaffold>({.body = make<Text>({.data = "home"})}));
  (void)app::navigatorKey.currentState()->push(app::ChatScreen::route(ann));
  receiver.screen.pumpUntilFound(find::byType<app::ChatScreen>());
  receiver.screen.tester().pump(std::chrono::milliseconds(600));
  receiver.screen.settle();
  double slowest = 0;
  for (auto _ : state) {
    const double seconds =
        receiver.deliver("chat", [](const std::string& text) { return find::text(text).exists(); });
    slowest = std::max(slowest, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["slowest_ms"] = slowest * 1e3;
}
BENCHMARK(BM_ChatDelivery)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConversationsDelivery(benchmark::State& state) {
  Receiver receiver;
  receiver.screen.showScreen(make<app::ConversationsTab>({}));
  double slowest = 0;
  for (auto _ : state) {
    const double seconds = receiver.deliver("summary", [](const std::string& text) {
      // The row of the unread summary: its last text, tinted.
      const Finder row = find::ancestor({find::textContaining(text), find::byType<ListTile>()});
      return row.exists() && row.last().widget<ListTile>().props.tileColor.has_value();
    });
    slowest = std::max(slowest, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["slowest_ms"] = slowest * 1e3;
}
BENCHMARK(BM_ConversationsDelivery)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--sender") return runSender(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
