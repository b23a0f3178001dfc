// The harness must never pass a broken scene off as rendered: errors fail the scene and no
// picture is left behind, while a sound scene is written where the gallery says.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery_harness.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace {

using namespace toolkit;
namespace fs = std::filesystem;

// Every build throws, so the tester reports an error during the first pump.
class Throws final : public StatelessWidget {
 public:
  Throws() : StatelessWidget(nullptr) {}
  WidgetPtr build(BuildContext&) const override { throw std::runtime_error("broken scene"); }
};

class HarnessTest : public ::testing::Test {
 protected:
  HarnessTest()
      : out(fs::temp_directory_path() / ("gallery-harness-" + std::to_string(::getpid()))) {
    fs::create_directories(out);
  }
  ~HarnessTest() override { fs::remove_all(out); }
  fs::path out;
};

// Makes a 200x100 scene with an empty act. Each stage() calls `root` again, so every rendering
// gets a fresh widget.
gallery_common::Scene sceneOf(std::string name, std::function<WidgetPtr()> root,
                              std::string typed = {}) {
  return {.name = std::move(name),
          .size = {200, 100},
          .stage = [root] { return gallery_common::Stage{.root = root()}; },
          .typed = std::move(typed)};
}

TEST_F(HarnessTest, WritesASoundSceneUnderItsNameAndBrightness) {
  const auto scene = sceneOf("hello", [] { return make<Text>({.data = "hello"}); });
  EXPECT_EQ(gallery_common::renderScene(scene, Brightness::dark, out), out / "hello_dark.png");
  EXPECT_GT(fs::file_size(out / "hello_dark.png"), 0u);
}

TEST_F(HarnessTest, ASceneThatFailsIsReportedAndNotWritten) {
  struct Case {
    const char* what;
    gallery_common::Scene scene;
    const char* message;
  };
  // The two cases fail in different places. The first fails through the tester's errors, checked
  // before writing; the second fails because sendText finds no field.
  const Case cases[] = {
      {"build error", sceneOf("broken", [] { return std::make_shared<Throws>(); }), "broken scene"},
      {"text with no field",
       sceneOf(
           "untyped", [] { return make<Text>({.data = "x"}); }, "abc"),
       "no field took the typed text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      gallery_common::renderScene(c.scene, Brightness::light, out);
      // Reached only when renderScene returned instead of throwing.
      ADD_FAILURE() << "rendered";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Checked whether or not an exception came: a failed scene must leave no light PNG behind.
    EXPECT_FALSE(fs::exists(out / (c.scene.name + "_light.png")));
  }
}

TEST_F(HarnessTest, RunFailsWhenAnySceneFailsAndRefusesUnknownArguments) {
  const std::string outArg = out.string();
  char program[] = "gallery_test";
  char flag[] = "--out";
  char bogus[] = "--bogus";
  char* good[] = {program, flag, const_cast<char*>(outArg.c_str())};
  char* bad[] = {program, bogus};
  const std::vector<gallery_common::Scene> mixed = {
      sceneOf("fine", [] { return make<Text>({.data = "fine"}); }),
      sceneOf("broken", [] { return std::make_shared<Throws>(); })};
  // The result is 1 because "broken" fails in both modes, yet "fine" is still written in both. The
  // default folder "unused" is replaced by --out.
  EXPECT_EQ(gallery_common::run(3, good, "gallery_test", "unused", mixed), 1);
  // The failing scene does not stop the others.
  EXPECT_TRUE(fs::exists(out / "fine_light.png"));
  EXPECT_TRUE(fs::exists(out / "fine_dark.png"));
  // The unknown --bogus gives 2.
  EXPECT_EQ(gallery_common::run(2, bad, "gallery_test", "unused", mixed), 2);
}

}  // namespace
