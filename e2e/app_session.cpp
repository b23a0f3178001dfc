/*
 * Runs two people's copies of the program under Wine, each in its own prefix, over one shared
 * backend folder. The constructor readies the second prefix (copied from a template, with its
 * wineserver and a desktop-holding probe) and creates the backend folder and an emptied
 * screenshots folder; the first prefix is the WineSession's own. start launches a program with a
 * driver port and random token in its environment and connects a DriverClient; stop drops the
 * driver, has a probe close the window and waits for the program. RunningApp points back to its
 * session for the folders, its person's prefix and the shared screenshot counter.
 */
#include "app_session.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace e2e {
namespace fs = std::filesystem;
using host_testing::Process;
using host_testing::readFile;
using host_testing::waitUntil;

namespace {

// 32 hex digits from the system's random source.
std::string randomToken() {
  std::random_device random;
  std::string token;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i)
    token += digits[random() % 16];
  return token;
}

// Keeps only the last 4000 bytes by default, so failure messages show the end of a long log.
std::string tail(const std::string& text, size_t bytes = 4000) {
  return text.size() <= bytes ? text : text.substr(text.size() - bytes);
}

// Runs one Wine command in the given prefix to completion, waiting up to kWaitMs; its exit code is
// not checked.
void runToEnd(const host_testing::WineSession& wine, const std::vector<std::string>& argv,
              const fs::path& prefix, const fs::path& log) {
  Process p = wine.start(argv, wine.dir(), {{"WINEPREFIX", prefix.string()}}, log);
  p.wait(host_testing::kWaitMs);
}

}  // namespace

TwoPeopleSession::TwoPeopleSession(const std::string& name) {
  prefixes_[0] = wine_.prefix();
  // The second person's prefix, from the same template as the session's own.
  prefixes_[1] = wine_.dir() / "prefix-2";
  // Copied recursively, with symlinks copied as links rather than as their targets.
  fs::copy(fs::path(ORVELLA_HOST_TEST_STATE_DIR) / "wineprefix-template", prefixes_[1],
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // Starts that prefix's wineserver, told to stay up 60 seconds after its last client leaves.
  runToEnd(wine_, {"wineserver", "-p", "60"}, prefixes_[1], wine_.dir() / "wineserver-2.log");
  // Its desktop started once and kept up, as the session does for its own prefix.
  const fs::path said = wine_.dir() / "holder-2.out";
  secondDesktop_.emplace(wine_.start({ORVELLA_HOST_PROBE, "hold", "86400000"}, wine_.dir(),
                                     {{"WINEPREFIX", prefixes_[1].string()}}, said,
                                     wine_.dir() / "holder-2.err"));
  // Waits for the probe to report "ready " and then requires "ready 1"; any other report aborts
  // the session with the folder to inspect.
  waitUntil([&] { return readFile(said).find("ready ") != std::string::npos; });
  if (readFile(said).find("ready 1") == std::string::npos) {
    throw std::runtime_error("the second prefix's desktop did not start; see " +
                             wine_.dir().string());
  }
  backend_ = wine_.dir() / "backend";
  fs::create_directories(backend_);
  // Emptied first, so shots from an earlier run under the same name do not mix with this run's
  // numbering.
  shots_ = fs::path(ORVELLA_E2E_OUT_DIR) / name;
  fs::remove_all(shots_);
  fs::create_directories(shots_);
}

// Programs are stopped first, while the second desktop and wineserver still run; then wineserver
// -k ends that prefix's server and -w waits until it is gone.
TwoPeopleSession::~TwoPeopleSession() {
  for (int person = 0; person < 2; ++person) {
    if (apps_[size_t(person)]) stop(person);
  }
  secondDesktop_.reset();
  runToEnd(wine_, {"wineserver", "-k"}, prefixes_[1], wine_.dir() / "wineserver-2.log");
  runToEnd(wine_, {"wineserver", "-w"}, prefixes_[1], wine_.dir() / "wineserver-2.log");
}

// Both people share the backend folder and differ only in their prefix.
std::map<std::string, std::string> TwoPeopleSession::environment(int person) const {
  return {{"WINEPREFIX", prefixes_[size_t(person)].string()},
          {"ORVELLA_BACKEND_DIR", backend_.string()}};
}

// For example, /tmp/a/b.png becomes Z:\tmp\a\b.png; a relative path is made absolute first.
std::string TwoPeopleSession::windowsPath(const fs::path& path) {
  std::string out = "Z:" + fs::absolute(path).string();
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

// Person 0 writes program-1.out, person 1 program-2.out.
fs::path TwoPeopleSession::outputFile(int person) const {
  return wine_.dir() / ("program-" + std::to_string(person + 1) + ".out");
}

std::string TwoPeopleSession::output(int person) const {
  return tail(readFile(outputFile(person)));
}

// Each poll re-reads the whole file, so a match anywhere in the output counts, including output
// from before the call.
bool TwoPeopleSession::waitForOutput(int person, const std::string& line, int timeoutMs) const {
  return waitUntil([&] { return readFile(outputFile(person)).find(line) != std::string::npos; },
                   timeoutMs);
}

RunningApp& TwoPeopleSession::start(int person) {
  if (apps_[size_t(person)]) throw std::logic_error("that person's program already runs");
  // Built with new because RunningApp's constructor is private to this friend class.
  auto app = std::unique_ptr<RunningApp>(new RunningApp());
  app->session_ = this;
  app->person_ = person;
  const int port = toolkit::freeLoopbackPort();
  const std::string token = randomToken();
  auto env = environment(person);
  // The program receives its driver address and token as "port:token".
  env["ORVELLA_TEST_DRIVER"] = std::to_string(port) + ":" + token;
  const fs::path program = ORVELLA_HOST_PROGRAM_DIR;
  const fs::path out = outputFile(person);
  // Taken before the process starts, so times the driver reports are measured from no later than
  // the launch.
  app->startedAtUs_ = toolkit::DriverClient::steadyMicros();
  app->process_.emplace(wine_.start({(program / "orvellachat.exe").string()}, program, env, out));
  try {
    app->driver_.emplace(
        toolkit::DriverClient::connect(port, token, std::chrono::milliseconds(kStartMs)));
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(e.what()) + "\nprogram output:\n" + output(person));
  }
  ++runCount_;
  // Stored only after the driver connects, so app() and stop() see only programs that came up.
  apps_[size_t(person)] = std::move(app);
  return *apps_[size_t(person)];
}

RunningApp& TwoPeopleSession::app(int person) {
  if (!apps_[size_t(person)]) throw std::logic_error("that person's program does not run");
  return *apps_[size_t(person)];
}

void TwoPeopleSession::stop(int person) {
  auto& app = apps_[size_t(person)];
  if (!app) return;
  // The driver connection is dropped before the window is closed.
  app->driver_.reset();
  // The probe closes the program's window in that person's prefix, as a person would.
  const fs::path out = wine_.dir() / ("close-" + std::to_string(person + 1) + ".out");
  Process probe = wine_.start({ORVELLA_HOST_PROBE, "close"}, wine_.dir(),
                              {{"WINEPREFIX", prefixes_[size_t(person)].string()}}, out);
  probe.wait(kStepMs);
  // A program that does not end by then is ended (with everything it started).
  app->process_->wait(kStepMs);
  // Destroying the RunningApp releases its process and driver.
  app.reset();
}

fs::path RunningApp::shot(const std::string& step) {
  char number[8];
  // The counter is shared by both people, so numbers follow the session's order, e.g.
  // "03-person2-login.png"; %02d pads to two digits.
  std::snprintf(number, sizeof number, "%02d", ++session_->shotCount_);
  const fs::path path = session_->shotsDir() / (std::string(number) + "-person" +
                                                std::to_string(person_ + 1) + "-" + step + ".png");
  driver().screenshot(path.string());
  return path;
}

void RunningApp::chooseFile(const fs::path& file, const std::function<void()>& open) {
  const fs::path out = session_->dir() / ("file-dialog-" + std::to_string(person_ + 1) + ".out");
  // A stale output file is removed so an error shows only this attempt's output.
  fs::remove(out);
  Process typist = session_->wine_.start(
      {ORVELLA_E2E_FILE_DIALOG, TwoPeopleSession::windowsPath(file), std::to_string(kStepMs)},
      session_->dir(), {{"WINEPREFIX", session_->prefixes_[size_t(person_)].string()}}, out,
      session_->dir() / ("file-dialog-" + std::to_string(person_ + 1) + ".err"));
  // The typist is started before open(), so it is already waiting when the dialog appears.
  open();
  // A typist still running after twice kStepMs gives an empty optional, which is unequal to 0, so
  // a timeout throws like a nonzero exit code.
  const std::optional<int> code = typist.wait(kStepMs * 2);
  if (code != 0) {
    throw std::runtime_error("the open-file dialog did not take " + file.string() + ": " +
                             readFile(out));
  }
}

}  // namespace e2e
