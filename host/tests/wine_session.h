#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host_testing {

// How long a test waits for what it checks (a window shown, a frame painted, a line written):
// long, as starting Wine on a loaded two-core machine can take tens of seconds. A passing test
// waits only as long as the thing takes.
constexpr int kWaitMs = 120000;

// A started process; its output goes to files so that the wine server, which inherits the
// streams and outlives the program, never holds a pipe open.
class Process {
 public:
  Process(pid_t pid) : pid_(pid) {}
  Process(Process&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ~Process();
  // The exit code, or nothing when it did not end within the timeout (it is then killed).
  std::optional<int> wait(int timeoutMs);

 private:
  pid_t pid_;
};

// One Wine session for one test: a fresh prefix copied from a template made once per build
// (wineboot takes several seconds), and an X server of its own with a screen large enough for
// the biggest window under test. Sessions of one build run one at a time, even across test
// processes: Wine's start-up has fixed timeouts (its desktop process gives up after a few
// seconds) that several sessions starting together on a busy machine exceed. For the same
// reason each session starts Wine's desktop once, checks that windows can be made (retrying on
// a fresh server when not), and keeps it up with a holder process until the session ends.
class WineSession {
 public:
  WineSession();
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // The session's Wine prefix (its drive_c holds the Windows user folders).
  const std::filesystem::path& prefix() const { return prefix_; }
  // Copies the built program and its data folder into dir()/app; without `withAppLibrary`
  // data/app.so is left out.
  std::filesystem::path layOutProgram(bool withAppLibrary = true);

  // Starts `argv` (a Wine program's launcher) in `cwd` with the session's environment plus
  // `env`; standard output goes to `output`, standard error (where Wine's own messages go too)
  // to `errors`, or to `output` as well when `errors` is empty.
  Process start(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                const std::map<std::string, std::string>& env, const std::filesystem::path& output,
                const std::filesystem::path& errors = {}) const;
  // Ends every Wine process of the session and its wine server.
  void stopServer() const;
  // Runs the probe with `commands` and returns what it printed: its standard output only, so
  // none of Wine's messages.
  std::string probe(const std::vector<std::string>& commands, int timeoutMs = 3 * kWaitMs) const;

 private:
  // The constructor's and destructor's work; end() also undoes a partly done begin().
  void begin(const std::filesystem::path& templatePrefix);
  void end();
  void startDesktop();

  int lock_ = -1;
  bool keepDir_ = false;
  std::filesystem::path dir_, prefix_;
  std::optional<Process> holder_;
  pid_t xserver_ = -1;
  std::string display_;
};

std::string readFile(const std::filesystem::path& path);
std::vector<std::string> readLines(const std::filesystem::path& path);
// Polls `condition` every 50 ms until it holds (true) or `timeoutMs` passed (false).
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs);
// Waits until the file at `path` holds the line `line`.
bool waitForLine(const std::filesystem::path& path, const std::string& line,
                 int timeoutMs = kWaitMs);

}  // namespace host_testing
