/*
 * Gives each test a private Wine environment: a template prefix booted once per build directory
 * under a file lock, copied into a fresh temporary directory, with its own Xvfb display, a
 * wineserver started up front and a holder probe keeping Wine's desktop up. Process owns a child
 * spawned in its own process group, so a timed-out wait or the destructor kills the whole group. A
 * session holds a shared lock from construction to end(), so sessions in concurrent test processes
 * run one at a time; begin() builds the environment and end() takes it down in reverse. start()
 * and probe() run programs inside the session, and the file helpers poll what those programs
 * write.
 */
#include "wine_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace host_testing {
namespace fs = std::filesystem;

namespace {

// Every child's stdin is /dev/null and its output is appended to a file, with stderr either sent
// to the same file or, when errors is given, to a separate one; throws if the program cannot be
// started.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& cwd,
            const std::map<std::string, std::string>& env, const fs::path& output,
            const fs::path& errors = {}) {
  // The parent's environment comes first and env overrides it name by name; entries without '='
  // are dropped.
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env)
    all[k] = v;
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : all)
    envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& s : envStrings)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  // Copied because posix_spawnp takes non-const char pointers.
  std::vector<std::string> argCopy = argv;
  for (auto& a : argCopy)
    args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appending means repeated starts that share an output file add to it instead of replacing it.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  if (errors.empty()) {
    // File actions run in order, so fd 1 is already the output file when it is duplicated onto
    // stderr.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
  }
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that a hung run can be killed with everything it started.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  // The spawnp variant looks a bare program name such as "wineserver" up on PATH.
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

int runToEnd(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const fs::path& output) {
  // Waits at most 300000 ms, five minutes; a timeout kills the group and yields -1.
  Process p(spawn(argv, fs::current_path(), env, output));
  return p.wait(300000).value_or(-1);
}

// The template prefix, made once per build directory; concurrent test processes wait on a lock.
fs::path templatePrefix() {
  fs::path base = ORVELLA_HOST_TEST_STATE_DIR;
  fs::create_directories(base);
  fs::path prefix = base / "wineprefix-template";
  fs::path ready = base / "wineprefix-template.ready";
  // Close-on-exec, as every lock here: a Wine process outliving its test must not hold it.
  int lock =
      ::open((base / "wineprefix-template.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  ::flock(lock, LOCK_EX);
  // The ready marker is written only once system.reg exists, so a failed boot leaves none and the
  // next process wipes the half-made prefix and tries again.
  if (!fs::exists(ready)) {
    fs::remove_all(prefix);
    std::map<std::string, std::string> env{
        {"WINEPREFIX", prefix.string()}, {"WINEDEBUG", "-all"}, {"DISPLAY", ""}};
    fs::path log = base / "wineboot.log";
    runToEnd({"wineboot", "-i"}, env, log);
    runToEnd({"wineserver", "-w"}, env, log);
    if (fs::exists(prefix / "system.reg")) std::ofstream(ready) << "ok\n";
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  // Checked after unlocking, so processes that waited on the lock also see a failed boot.
  if (!fs::exists(ready)) throw std::runtime_error("wineboot failed; see " + base.string());
  return prefix;
}

}  // namespace

// The negative pid reaches the whole group made by setpgroup; waitpid then reaps the leader.
Process::~Process() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Polls without blocking every millisecond. Returns the exit code, 128 plus the signal number when
// the child was killed (SIGKILL gives 137), or nullopt after a timeout.
std::optional<int> Process::wait(int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > until) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return std::nullopt;
    }
    // Short: the start-up benchmark times a program's exit through this.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Reached when the child was already reaped, so a second wait gives nullopt.
  return std::nullopt;
}

WineSession::WineSession() {
  fs::path tmpl = templatePrefix();
  lock_ = ::open((fs::path(ORVELLA_HOST_TEST_STATE_DIR) / "session.lock").c_str(),
                 O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  ::flock(lock_, LOCK_EX);
  try {
    begin(tmpl);
  } catch (...) {
    keepDir_ = true;  // what went wrong is in there
    end();
    throw;
  }
}

void WineSession::begin(const fs::path& tmpl) {
  // mkdtemp fills in the six X characters in place.
  std::string pattern = (fs::temp_directory_path() / "orvella-host-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  prefix_ = dir_ / "prefix";
  fs::copy(tmpl, prefix_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

  // Let the X server choose a free display and tell us its number.
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::string fd = std::to_string(fds[1]);
  // The child keeps the pipe's write end open across exec, and Xvfb writes its display number to
  // that descriptor.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "3840x2160x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  xserver_ = pid;
  // Read up to the newline: the server writes the number and the newline apart, and ends when
  // the second write finds the pipe closed.
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  ::close(fds[0]);
  // An empty number or no newline means the pipe closed first, as when Xvfb exited or exec failed
  // with 127.
  if (number.empty() || c != '\n') throw std::runtime_error("Xvfb did not start");
  // A server that writes "5" then a newline gives ":5".
  display_ = ":" + number;
  // Started up front, so that the program and the probe, started together, do not race to
  // start it themselves.
  runToEnd({"wineserver", "-p", "60"}, {{"WINEPREFIX", prefix_.string()}}, dir_ / "wineserver.log");
  startDesktop();
}

void WineSession::startDesktop() {
  // Up to three attempts, each with its own output file so an earlier attempt's "ready" line is
  // never read again.
  for (int attempt = 1;; ++attempt) {
    fs::path out = dir_ / ("holder-" + std::to_string(attempt) + ".out");
    // The holder asks to stay for 86400000 ms, a day, which outlasts any session.
    holder_.emplace(
        start({ORVELLA_HOST_PROBE, "hold", "86400000"}, dir_, {}, out, dir_ / "holder.err"));
    std::string said;
    // The result is not checked: if no "ready" appears in time, said lacks "ready 1" and the
    // attempt counts as failed.
    waitUntil([&] {
      said = readFile(out);
      return said.find("ready ") != std::string::npos;
    });
    if (said.find("ready 1") != std::string::npos) return;
    holder_.reset();
    if (attempt == 3) {
      throw std::runtime_error("Wine's desktop did not start; see " + dir_.string());
    }
    // Before the next attempt the wineserver is killed and started afresh.
    stopServer();
    runToEnd({"wineserver", "-p", "60"}, {{"WINEPREFIX", prefix_.string()}},
             dir_ / "wineserver.log");
  }
}

void WineSession::stopServer() const {
  // -k kills the server, -w then waits until it has gone.
  runToEnd({"wineserver", "-k"}, {{"WINEPREFIX", prefix_.string()}}, dir_ / "wineserver.log");
  runToEnd({"wineserver", "-w"}, {{"WINEPREFIX", prefix_.string()}}, dir_ / "wineserver.log");
}

WineSession::~WineSession() {
  end();
}

// Also called on a session whose begin() threw, so each step checks that its part was set up.
void WineSession::end() {
  holder_.reset();
  if (!prefix_.empty()) stopServer();
  if (xserver_ > 0) {
    ::kill(xserver_, SIGTERM);
    ::waitpid(xserver_, nullptr, 0);
  }
  // Setting ORVELLA_KEEP_HOST_TEST_DIRS keeps every session's directory for inspection.
  if (!dir_.empty() && !keepDir_ && !std::getenv("ORVELLA_KEEP_HOST_TEST_DIRS")) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ::flock(lock_, LOCK_UN);
  ::close(lock_);
}

fs::path WineSession::layOutProgram(bool withAppLibrary) {
  fs::path program = ORVELLA_HOST_PROGRAM_DIR;
  fs::path app = dir_ / "app";
  fs::create_directories(app / "data" / "app_assets");
  fs::copy_file(program / "orvellachat.exe", app / "orvellachat.exe");
  fs::copy_file(program / "orvellachat.exe.so", app / "orvellachat.exe.so");
  fs::copy_file(program / "data" / "icudtl.dat", app / "data" / "icudtl.dat");
  // Without the app library the laid-out program has no data/app.so.
  if (withAppLibrary) fs::copy_file(ORVELLA_TEST_APP_PATH, app / "data" / "app.so");
  return app;
}

Process WineSession::start(const std::vector<std::string>& argv, const fs::path& cwd,
                           const std::map<std::string, std::string>& env, const fs::path& output,
                           const fs::path& errors) const {
  std::map<std::string, std::string> all = {
      {"WINEPREFIX", prefix_.string()}, {"DISPLAY", display_}, {"WINEDEBUG", "-all,err+all"}};
  for (const auto& [k, v] : env)
    all[k] = v;
  return Process(spawn(argv, cwd, all, output, errors));
}

std::string WineSession::probe(const std::vector<std::string>& commands, int timeoutMs) const {
  // One counter across the whole test process, so every probe gets its own output and error files.
  static int count = 0;
  std::string name = "probe-" + std::to_string(++count);
  fs::path out = dir_ / (name + ".out");
  std::vector<std::string> argv{ORVELLA_HOST_PROBE};
  argv.insert(argv.end(), commands.begin(), commands.end());
  Process p = start(argv, dir_, {}, out, dir_ / (name + ".err"));
  // The wait's result is ignored: whatever the probe wrote is returned, even when it was killed on
  // timeout.
  p.wait(timeoutMs);
  return readFile(out);
}

std::string readFile(const fs::path& path) {
  // A missing file reads as an empty string.
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    // On timeout it returns false without testing the condition once more.
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool waitForLine(const fs::path& path, const std::string& line, int timeoutMs) {
  return waitUntil(
      [&] {
        // The whole file is reread on each poll, and only an exact whole-line match counts.
        auto lines = readLines(path);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
      },
      timeoutMs);
}

std::vector<std::string> readLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace host_testing
