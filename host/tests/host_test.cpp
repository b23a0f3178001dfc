#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using host_testing::kWaitMs;
using host_testing::Process;
using host_testing::readFile;
using host_testing::readLines;
using host_testing::waitForLine;
using host_testing::waitUntil;
using host_testing::WineSession;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// One "report" line of the probe.
struct Geometry {
  int x = -1, y = -1, width = -1, height = -1, visible = -1;
  int clientWidth = -1, clientHeight = -1;
  int hasChild = 0, childX = -1, childY = -1, childWidth = -1, childHeight = -1;
};

std::vector<Geometry> reports(const std::string& probeOutput) {
  std::vector<Geometry> out;
  std::istringstream in(probeOutput);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("report ", 0) != 0) continue;
    Geometry g;
    std::string word;
    std::istringstream fields(line);
    fields >> word >> word >> g.x >> g.y >> g.width >> g.height >> word >> g.visible >> word >>
        g.clientWidth >> g.clientHeight >> word >> g.hasChild >> g.childX >> g.childY >>
        g.childWidth >> g.childHeight;
    out.push_back(g);
  }
  return out;
}

// The probe's waiting time argument.
const std::string kWait = std::to_string(kWaitMs);

std::string windowsPath(const fs::path& unixPath) {
  std::string p = "Z:" + unixPath.string();
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

// A session with the program laid out, and the files its engine and test app write.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { program = wine.layOutProgram(); }

  std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const {
    extra.emplace("ORVELLA_TEST_APP_LOG", appLog().string());
    extra.emplace("ORVELLA_ENGINE_TRACE", trace().string());
    return extra;
  }
  Process startHost(std::vector<std::string> args = {},
                    std::map<std::string, std::string> extra = {}) const {
    args.insert(args.begin(), (program / "orvellachat.exe").string());
    return wine.start(args, program, env(std::move(extra)), hostOutput());
  }
  fs::path appLog() const { return wine.dir() / "app.log"; }
  fs::path trace() const { return wine.dir() / "engine.trace"; }
  fs::path hostOutput() const { return wine.dir() / "host.out"; }
  std::vector<std::string> appLines() const { return readLines(appLog()); }

  WineSession wine;
  fs::path program;
};

struct DpiCase {
  int dpi;
  Geometry expected;
  const char* devicePixelRatio;
  int cornerPixels;  // the test app's corner square: 16 logical pixels
};

// "pixel X Y R G B" lines of the probe, as "R G B" per point in order.
std::vector<std::string> pixels(const std::string& probeOutput) {
  std::vector<std::string> out;
  std::istringstream in(probeOutput);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("pixel ", 0) != 0) continue;
    std::istringstream fields(line);
    std::string word, x, y, r, g, b;
    fields >> word >> x >> y >> r >> g >> b;
    out.push_back(r + " " + g + " " + b);
  }
  return out;
}

// ctest names parameterised tests by the printed value.
void PrintTo(const DpiCase& c, std::ostream* os) {
  *os << c.dpi << "dpi";
}

class HostDpiTest : public HostTest, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(HostDpiTest, CreatesTheWindowScaledShowsTheFrameAndEndsWithZeroWhenClosed) {
  const DpiCase& c = GetParam();
  wine.probe({"set-dword", "Control Panel\\Desktop", "LogPixels", std::to_string(c.dpi)});
  Process host = startHost();
  std::string seen = wine.probe({"wait-visible", kWait, "report"});
  auto r = reports(seen);
  ASSERT_EQ(r.size(), 1u) << seen;
  // What is on screen is the app's frame, unscaled and in the right colour order: the corner
  // square ends at 16 logical pixels, the middle is white, the rest is the background. Each
  // point is waited for, as the shown window may not have been painted yet.
  const std::string in = std::to_string(c.cornerPixels - 2),
                    out = std::to_string(c.cornerPixels + 2),
                    midX = std::to_string(r[0].clientWidth / 2),
                    midY = std::to_string(r[0].clientHeight / 2);
  std::string shown = wine.probe({"wait-pixel", kWait, in,   in,   "0",   "0",   "255",  //
                                  "wait-pixel", kWait, out,  out,  "32",  "96",  "48",   //
                                  "wait-pixel", kWait, midX, midY, "255", "255", "255",  //
                                  "close"});
  EXPECT_THAT(pixels(shown), ElementsAre("0 0 255", "32 96 48", "255 255 255")) << shown;
  EXPECT_EQ(host.wait(kWaitMs), 0) << readFile(hostOutput());
  EXPECT_EQ(r[0].visible, 1);
  EXPECT_EQ(r[0].x, c.expected.x);
  EXPECT_EQ(r[0].y, c.expected.y);
  EXPECT_EQ(r[0].width, c.expected.width);
  EXPECT_EQ(r[0].height, c.expected.height);
  // The app paints at the monitor's scale, into a view that fills the client area.
  std::string frame = "frame " + std::to_string(r[0].clientWidth) + " " +
                      std::to_string(r[0].clientHeight) + " " + c.devicePixelRatio;
  auto lines = appLines();
  EXPECT_THAT(lines, ::testing::Contains(frame));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "destroy");
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, HostDpiTest,
    ::testing::Values(DpiCase{96, {.x = 10, .y = 10, .width = 1280, .height = 720}, "1", 16},
                      DpiCase{120, {.x = 12, .y = 12, .width = 1600, .height = 900}, "1.25", 20},
                      DpiCase{144, {.x = 15, .y = 15, .width = 1920, .height = 1080}, "1.5", 24}),
    [](const auto& info) { return std::to_string(info.param.dpi); });

TEST_F(HostTest, WindowStaysHiddenUntilTheFirstFrameThenAppearsWithoutInput) {
  // The app paints nothing until the gate file exists, however long the start takes.
  const fs::path gate = wine.dir() / "first-frame.gate";
  Process host = startHost({}, {{"ORVELLA_TEST_APP_FIRST_FRAME_GATE", gate.string()}});
  std::string seen = wine.probe({"wait-child", kWait, "report"});
  std::ofstream(gate) << "open\n";
  seen += wine.probe({"wait-visible", kWait, "report", "close"});
  EXPECT_EQ(host.wait(kWaitMs), 0) << readFile(hostOutput());
  auto r = reports(seen);
  ASSERT_EQ(r.size(), 2u) << seen;
  EXPECT_EQ(r[0].visible, 0);
  EXPECT_EQ(r[0].hasChild, 1);  // created, embedded, not yet shown
  EXPECT_EQ(r[1].visible, 1);
  for (const auto& line : appLines()) {
    EXPECT_THAT(line, Not(::testing::StartsWith("pointer"))) << "input reached the app";
    EXPECT_THAT(line, Not(::testing::StartsWith("key")));
  }
}

TEST_F(HostTest, RegistersPluginsInOrderBeforeEmbeddingAndPassesArgumentsAsUtf8) {
  // Started through CreateProcessW so that the command line can hold an unpaired surrogate.
  Process launcher = wine.start(
      {ORVELLA_HOST_PROBE, "spawn", windowsPath(program / "orvellachat.exe.so"), "--flag",
       "zwei w\xC3\xB6rter", "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", "<lone>", "last"},
      wine.dir(), env({{"ORVELLA_TEST_APP_CALL", "orvella/geolocation"}}),
      wine.dir() / "launcher.out");
  std::string seen = wine.probe({"wait-visible", kWait});
  // The reply comes after the first frame.
  waitForLine(appLog(), "reply orvella/geolocation notImplemented");
  wine.probe({"close"});
  EXPECT_EQ(launcher.wait(kWaitMs), 0);
  EXPECT_THAT(readFile(wine.dir() / "launcher.out"), HasSubstr("exit 0"));
  EXPECT_THAT(seen, HasSubstr("visible 1"));

  auto lines = appLines();
  auto start = std::find(lines.begin(), lines.end(), "start 5");
  ASSERT_NE(start, lines.end()) << readFile(appLog());
  EXPECT_THAT(std::vector<std::string>(start + 1, start + 6),
              ElementsAre("arg=--flag", "arg=zwei w\xC3\xB6rter",
                          "arg=\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2",
                          // The lone surrogate is marked, not dropped with its argument.
                          "arg=\xEF\xBF\xBD", "arg=last"));
  // Geolocation is registered only so that its calls are answered: "not implemented".
  EXPECT_THAT(lines, ::testing::Contains("reply orvella/geolocation notImplemented"));

  auto traced = readLines(trace());
  std::vector<std::string> order;
  std::copy_if(traced.begin(), traced.end(), std::back_inserter(order), [](const auto& l) {
    return l.rfind("registrar ", 0) == 0 || l == "view embedded" || l == "first frame callback";
  });
  EXPECT_THAT(order, ElementsAre("registrar DocumentsBridgePlugin", "registrar FileSelectorPlugin",
                                 "registrar AuthBridgePlugin", "registrar BackendCoreBridgePlugin",
                                 "registrar StorageBridgePlugin", "registrar GeolocationPlugin",
                                 "registrar SharePlugin", "registrar UrlLauncherPlugin",
                                 "view embedded", "first frame callback"));
}

TEST_F(HostTest, ResizingKeepsTheViewFillingTheClientAreaAndFontChangesReachTheApp) {
  Process host = startHost();
  std::string seen =
      wine.probe({"wait-visible", kWait, "report", "resize", "900", "500", "report"});
  auto r = reports(seen);
  ASSERT_EQ(r.size(), 2u) << seen;
  std::string resized =
      "frame " + std::to_string(r[1].clientWidth) + " " + std::to_string(r[1].clientHeight) + " 1";
  waitForLine(appLog(), resized);
  wine.probe({"fontchange"});
  waitForLine(appLog(), "fonts_changed");
  wine.probe({"close"});
  EXPECT_EQ(host.wait(kWaitMs), 0) << readFile(hostOutput());
  EXPECT_EQ(r[1].width, 900);
  EXPECT_EQ(r[1].height, 500);
  for (const Geometry& g : r) {
    EXPECT_EQ(g.hasChild, 1);
    EXPECT_EQ(g.childX, 0);
    EXPECT_EQ(g.childY, 0);
    EXPECT_EQ(g.childWidth, g.clientWidth);
    EXPECT_EQ(g.childHeight, g.clientHeight);
  }
  EXPECT_THAT(appLines(), ::testing::IsSupersetOf({resized, std::string("fonts_changed")}));
  EXPECT_THAT(readFile(trace()), HasSubstr("fonts reloaded"));
}

TEST_F(HostTest, ViewTurnsMouseKeyboardAndCharacterMessagesIntoAppEvents) {
  Process host = startHost();
  wine.probe({"wait-visible", kWait, "input"});
  // The character the key press becomes is the last of the input to arrive.
  waitForLine(appLog(), "text a");
  wine.probe({"close"});
  EXPECT_EQ(host.wait(kWaitMs), 0);
  // The view holds the keyboard focus once embedded and shown.
  EXPECT_THAT(appLines(), ::testing::Contains("focus 1"));
  std::vector<std::string> input;
  for (const auto& line : appLines()) {
    if (line.rfind("pointer", 0) == 0 || line.rfind("key", 0) == 0 || line.rfind("text", 0) == 0) {
      input.push_back(line);
    }
  }
  // Wheel notches become pixels, positive downwards; a surrogate pair becomes one character;
  // the message loop translates the key press into the character "a", queued behind the rest.
  EXPECT_THAT(input,
              ElementsAre("pointer 0 30 40 1", "pointer 2 30 40 0", "pointer 3 30 40 0 0 53",
                          "key 0 65", "key 1 65", "text h", "text \xF0\x9F\x98\x80", "text a"));
}

TEST_F(HostTest, AppReachesTheClipboardAndItsDataFolderThroughTheEngine) {
  const std::string thai =
      "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5";
  Process host = startHost({}, {{"ORVELLA_TEST_APP_CLIPBOARD", thai}});
  wine.probe({"wait-visible", kWait});
  // The app logs the folder after the clipboard.
  waitUntil([&] {
    for (const auto& line : appLines())
      if (line.rfind("appdata ", 0) == 0) return true;
    return false;
  });
  wine.probe({"close"});
  EXPECT_EQ(host.wait(kWaitMs), 0);
  auto lines = appLines();
  EXPECT_THAT(lines, ::testing::Contains("clipboard " + thai));
  auto appdata = std::find_if(lines.begin(), lines.end(),
                              [](const auto& l) { return l.rfind("appdata ", 0) == 0; });
  ASSERT_NE(appdata, lines.end());
  // A path the app can open directly: the prefix's roaming folder as a Unix path.
  fs::path folder = appdata->substr(8);
  EXPECT_TRUE(fs::is_directory(folder)) << folder;
  EXPECT_EQ(folder.filename(), "Roaming");
}

// The preference store's folder is named after CompanyName and ProductName, so these are pinned.
TEST_F(HostTest, ProgramCarriesItsIconGroupManifestAndVersionBlock) {
  std::string seen = wine.probe({"version", windowsPath(program / "orvellachat.exe.so")});
  EXPECT_EQ(seen,
            "version icons=10\n"
            "version manifest=asInvoker noUiAccess PerMonitorV2 Windows10\n"
            "version number 1.3.2.41\n"
            "version CompanyName=velkar\n"
            "version FileDescription=orvellachat\n"
            "version FileVersion=1.3.2+41\n"
            "version InternalName=orvellachat\n"
            "version OriginalFilename=orvellachat.exe\n"
            "version ProductName=orvellachat\n"
            "version ProductVersion=1.3.2+41\n");
}

struct FailedStart {
  const char* name;
  bool withAppLibrary;
  std::map<std::string, std::string> env;
};

void PrintTo(const FailedStart& c, std::ostream* os) {
  *os << c.name;
}

class HostFailedStartTest : public HostTest, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(HostFailedStartTest, ExitsWithOneWithoutShowingAWindow) {
  const FailedStart& c = GetParam();
  if (!c.withAppLibrary) fs::remove(program / "data" / "app.so");
  Process host = startHost({}, c.env);
  std::string seen = wine.probe({"wait-visible", "5000"});
  EXPECT_EQ(host.wait(kWaitMs), 1) << readFile(hostOutput());
  EXPECT_THAT(seen, HasSubstr("visible 0"));
  EXPECT_THAT(readFile(hostOutput()), HasSubstr("Failed to create view controller."));
  EXPECT_THAT(readFile(trace()), Not(HasSubstr("first frame callback")));
  EXPECT_THAT(readFile(trace()), Not(HasSubstr("registrar")));
}

INSTANTIATE_TEST_SUITE_P(Causes, HostFailedStartTest,
                         ::testing::Values(FailedStart{"missing_app_library", false, {}},
                                           FailedStart{"app_refuses_to_run",
                                                       true,
                                                       {{"ORVELLA_TEST_APP_MODE", "refuse"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ThemeCase {
  const char* name;
  std::optional<int> appsUseLightTheme;
  bool attributeSet;
};

void PrintTo(const ThemeCase& c, std::ostream* os) {
  *os << c.name;
}

class HostThemeTest : public HostTest, public ::testing::WithParamInterface<ThemeCase> {};

// The program traces the title bar's theme it sets; that the system call carries it is checked
// by the window test below, which stands in for the call.
TEST_P(HostThemeTest, DarkPreferenceSetsTheTitleBarAttributeAndMissingOneChangesNothing) {
  const ThemeCase& c = GetParam();
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  if (c.appsUseLightTheme) {
    wine.probe({"set-dword", key, "AppsUseLightTheme", std::to_string(*c.appsUseLightTheme)});
  } else {
    wine.probe({"delete-value", key, "AppsUseLightTheme"});
  }
  Process host = startHost();
  // The window sets its title bar when created, before it is shown.
  wine.probe({"wait-visible", kWait, "close"});
  EXPECT_EQ(host.wait(kWaitMs), 0);
  auto traced = readLines(trace());
  if (c.attributeSet) {
    EXPECT_THAT(traced, ::testing::Contains("title bar dark"));
  } else {
    EXPECT_THAT(traced, Not(::testing::Contains(::testing::StartsWith("title bar"))));
  }
}

INSTANTIATE_TEST_SUITE_P(Preferences, HostThemeTest,
                         ::testing::Values(ThemeCase{"dark", 0, true},
                                           ThemeCase{"missing", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostWindowTest, ThemeDpiChangeQuitAndClassLifetimeChecksPassUnderWine) {
  WineSession wine;
  Process test = wine.start({ORVELLA_HOST_WINDOW_TEST}, wine.dir(), {}, wine.dir() / "out");
  EXPECT_EQ(test.wait(kWaitMs), 0) << readFile(wine.dir() / "out");
  EXPECT_THAT(readFile(wine.dir() / "out"), HasSubstr("PASS"));
}

}  // namespace
