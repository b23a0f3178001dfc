// End-to-end sessions: the real program under Wine on a virtual display, driven through its
// test driver. One session holds one X server and two Wine prefixes (two people, each with
// their own preferences and saved login) over one backend folder, so that the two programs
// talk to each other as two people on one machine would.
//
// Sessions take the build's Wine-session lock (see host/tests/wine_session.h): one at a time.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/driver/driver_client.h"
#include "wine_session.h"

namespace e2e {

// How long a step waits for what it checks: long, for Wine on a loaded two-core machine. A
// passing step waits only as long as the thing takes.
constexpr int kStepMs = 60000;
constexpr int kStartMs = 240000;

// One running program of one person.
class RunningApp {
 public:
  toolkit::DriverClient& driver() { return *driver_; }
  // When the process was started, on the steady clock the driver reports its times on.
  int64_t startedAtUs() const { return startedAtUs_; }
  // Saves the window as <session shots>/<nn>-<person>-<step>.png and returns the path.
  std::filesystem::path shot(const std::string& step);
  // Answers the open-file dialog that `open` makes the program show with `file`, typed into
  // the dialog as a person would. Throws std::runtime_error when no dialog took it.
  void chooseFile(const std::filesystem::path& file, const std::function<void()>& open);

 private:
  friend class TwoPeopleSession;
  RunningApp() = default;
  class TwoPeopleSession* session_ = nullptr;
  int person_ = 0;
  std::optional<host_testing::Process> process_;
  std::optional<toolkit::DriverClient> driver_;
  int64_t startedAtUs_ = 0;
};

class TwoPeopleSession {
 public:
  // `name` names the folder the screenshots go to, under the build's e2e output folder.
  explicit TwoPeopleSession(const std::string& name);
  ~TwoPeopleSession();
  TwoPeopleSession(const TwoPeopleSession&) = delete;
  TwoPeopleSession& operator=(const TwoPeopleSession&) = delete;

  // Starts person 0 or 1's program and connects to its driver (waiting up to kStartMs).
  // Throws std::runtime_error (with the program's output) when it does not come up.
  RunningApp& start(int person);
  // The person's running program; throws std::logic_error when it does not run.
  RunningApp& app(int person);
  // Ends the person's program (as a closed window would) and waits until it is gone.
  void stop(int person);

  const std::filesystem::path& shotsDir() const { return shots_; }
  const std::filesystem::path& backendDir() const { return backend_; }
  const std::filesystem::path& dir() const { return wine_.dir(); }
  // A Unix path as the Windows side of Wine names it (drive Z: is the root).
  static std::string windowsPath(const std::filesystem::path& path);
  // The tail of the person's program output, for failure messages.
  std::string output(int person) const;
  // Waits up to `timeoutMs` for the person's program to have written a line holding `line`
  // (its debug log goes to its output); false when it did not.
  bool waitForOutput(int person, const std::string& line, int timeoutMs = kStepMs) const;

 private:
  friend class RunningApp;
  std::map<std::string, std::string> environment(int person) const;
  std::filesystem::path outputFile(int person) const;

  host_testing::WineSession wine_;
  std::array<std::filesystem::path, 2> prefixes_;
  std::optional<host_testing::Process> secondDesktop_;
  std::filesystem::path backend_, shots_;
  std::array<std::unique_ptr<RunningApp>, 2> apps_;
  int shotCount_ = 0;
  int runCount_ = 0;
};

}  // namespace e2e
