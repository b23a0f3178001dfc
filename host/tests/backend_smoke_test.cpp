// The program with its real plugins, end to end under Wine: the test app writes and reads a
// document through the documents plugin and asks the URL launcher what it may open, and the
// document must be in the store of the backend folder the program chose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/sqlite_document_store.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using host_testing::kWaitMs;
using host_testing::Process;
using host_testing::readFile;
using host_testing::readLines;
using host_testing::waitUntil;
using host_testing::WineSession;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr const char* kDocument = "Smoke/doc-1";
const std::string kThai =
    "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5";

struct FolderCase {
  const char* name;
  // ORVELLA_BACKEND_DIR relative to the session folder; empty: unset, so the prefix's local
  // app data is used.
  const char* overrideDir;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

// Where the program must have put the backend: the override, or
// drive_c/users/<user>/AppData/Local/orvellachat-backend of the prefix (a Unix path the store
// can open, shared by every client of the prefix).
fs::path expectedFolder(const WineSession& wine, const FolderCase& c) {
  if (*c.overrideDir) return wine.dir() / c.overrideDir;
  for (const auto& user : fs::directory_iterator(wine.prefix() / "drive_c" / "users")) {
    fs::path candidate = user.path() / "AppData" / "Local" / "orvellachat-backend";
    if (fs::is_directory(candidate)) return candidate;
  }
  return {};
}

bool repliesLogged(const std::vector<std::string>& lines) {
  int replies = 0;
  for (const auto& line : lines) {
    if (line.rfind("documents get ", 0) == 0 || line.rfind("documents set error", 0) == 0 ||
        line.rfind("canLaunch ", 0) == 0) {
      ++replies;
    }
  }
  return replies >= 3;
}

class HostBackendSmokeTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(HostBackendSmokeTest, DocumentRoundTripsIntoTheBackendFolderAndUrlPolicyAnswers) {
  const FolderCase& c = GetParam();
  WineSession wine;
  const fs::path program = wine.layOutProgram();
  const fs::path appLog = wine.dir() / "app.log", output = wine.dir() / "host.out";
  std::map<std::string, std::string> env = {
      {"ORVELLA_TEST_APP_LOG", appLog.string()},
      {"ORVELLA_TEST_APP_BACKEND_SMOKE", kDocument},
      // Empty counts as unset, and hides any value of the caller's environment.
      {"ORVELLA_BACKEND_DIR", *c.overrideDir ? (wine.dir() / c.overrideDir).string() : ""},
  };
  Process host = wine.start({(program / "orvellachat.exe").string()}, program, env, output);
  wine.probe({"wait-visible", std::to_string(kWaitMs)});
  waitUntil([&] { return repliesLogged(readLines(appLog)); });
  wine.probe({"close"});
  EXPECT_EQ(host.wait(kWaitMs), 0) << readFile(output);

  const auto lines = readLines(appLog);
  EXPECT_THAT(lines, Contains("documents set success null")) << readFile(appLog);
  // Types survive both channel crossings and the store: 3 stays an integer, 50.0 a double.
  EXPECT_THAT(lines, Contains(HasSubstr("documents get success {\"path\": \"Smoke/doc-1\", "
                                        "\"exists\": true, \"data\": {\"name\": \"" +
                                        kThai +
                                        "\", \"count\": 3, \"ratio\": 50.0, "
                                        "\"tags\": [\"b\", \"a\"]}")))
      << readFile(appLog);
  EXPECT_THAT(lines, Contains("canLaunch https://example.org success true"));
  EXPECT_THAT(lines, Contains("canLaunch file:///etc success false"));

  const fs::path folder = expectedFolder(wine, c);
  ASSERT_FALSE(folder.empty()) << "no orvellachat-backend under the prefix's local app data";
  auto stored = store::SqliteDocumentStore::open(folder);
  store::DocumentSnapshot doc = stored->get(store::DocumentPath::parse(kDocument));
  ASSERT_TRUE(doc.exists) << folder;
  ASSERT_NE(doc.get("name"), nullptr);
  EXPECT_EQ(doc.get("name")->asString(), kThai);
  ASSERT_NE(doc.get("count"), nullptr);
  EXPECT_EQ(*doc.get("count"), store::Value(3));
  ASSERT_NE(doc.get("ratio"), nullptr);
  EXPECT_EQ(*doc.get("ratio"), store::Value(50.0));
}

INSTANTIATE_TEST_SUITE_P(Folders, HostBackendSmokeTest,
                         ::testing::Values(FolderCase{"override", "backend folder"},
                                           FolderCase{"local_app_data", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
