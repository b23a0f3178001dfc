// The gallery drawn today against the pixels stored in golden/: painting may get faster, but
// what it draws may not move by more than one step in any channel of any pixel.
//
// ORVELLA_GOLDEN_UPDATE=1 stores what is drawn now instead of comparing (only for a change that
// is meant to look different; look at every rewritten image before committing it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "gallery_harness.h"
#include "golden_scenes.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/rendering/box.h"

namespace gallery {
namespace {

using namespace toolkit;
namespace fs = std::filesystem;

constexpr int kTolerance = 1;

bool updating() {
  const char* v = std::getenv("ORVELLA_GOLDEN_UPDATE");
  return v && *v && std::string(v) != "0";
}

std::string hex(Color c) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%08X", unsigned(c.value));
  return buf;
}

// Where the first few pixels differ, as "x,y drawn/stored".
std::string firstDifferences(const Bitmap& a, const Bitmap& b) {
  std::string out;
  int shown = 0;
  for (int y = 0; y < a.height() && shown < 4; ++y) {
    for (int x = 0; x < a.width() && shown < 4; ++x) {
      if (colorsNear(a.colorAt(x, y), b.colorAt(x, y), kTolerance)) continue;
      out += (shown++ ? " " : "") + std::to_string(x) + "," + std::to_string(y) + " " +
             hex(a.colorAt(x, y)) + "/" + hex(b.colorAt(x, y));
    }
  }
  return out;
}

// Compares the frame with the stored image `file`; on a difference the frame is written to the
// build's golden-out folder so that one can look at both.
void expectMatchesGolden(const Bitmap& frame, const std::string& file) {
  const fs::path golden = fs::path(ORVELLA_GOLDEN_DIR) / file;
  if (updating()) {
    frame.writePng(golden.string());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (ORVELLA_GOLDEN_UPDATE=1 stores it)";
  const Bitmap expected = Bitmap::readPng(golden.string());
  const BitmapDiff diff = compareBitmaps(frame, expected, kTolerance);
  if (diff.sameSize && diff.differingPixels == 0) return;
  fs::create_directories(ORVELLA_GOLDEN_OUT_DIR);
  const fs::path actual = fs::path(ORVELLA_GOLDEN_OUT_DIR) / file;
  frame.writePng(actual.string());
  if (!diff.sameSize) {
    ADD_FAILURE() << file << ": drawn " << frame.width() << "x" << frame.height() << ", stored "
                  << expected.width() << "x" << expected.height() << " (drawn: " << actual << ")";
    return;
  }
  ADD_FAILURE() << file << ": " << diff.differingPixels << " pixels differ by more than "
                << kTolerance << " (largest channel difference " << diff.maxChannelDelta
                << "), first at " << firstDifferences(frame, expected) << "; drawn: " << actual;
}

using Case = std::tuple<size_t, Brightness, int>;  // scene index, brightness, ratio in percent

class GoldenTest : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenTest, DrawsTheStoredPixels) {
  const auto [index, brightness, percent] = GetParam();
  const Page page = goldenScenes().at(index);
  const std::string base = page.name + "-" + (brightness == Brightness::dark ? "dark" : "light") +
                           "-" + std::to_string(percent);
  WidgetTester tester(
      gallery_common::windowOptions(page.size, brightness, {{"en", "US"}}, percent / 100.0));
  tester.pumpWidget(page.build(paletteFor(brightness)));
  expectMatchesGolden(tester.frame(), base + ".png");
  // Painted again, twice: later frames draw from what the first ones cached (scaled images,
  // shadows) and may repaint only part of the window.
  for (int i = 0; i < 2; ++i) {
    tester.engine().rootRenderBox()->markNeedsPaint();
    tester.pump();
  }
  expectMatchesGolden(tester.frame(), base + ".png");
  if (!page.tapKey.empty()) {
    // The frame after a tap repaints a few boxes of an unchanged screen.
    tester.tapAt(find::byKey(valueKey(page.tapKey)).center());
    tester.pump();
    expectMatchesGolden(tester.frame(), base + "-tapped.png");
  }
  EXPECT_TRUE(tester.takeErrors().empty());
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const auto [index, brightness, percent] = info.param;
  std::string name = goldenScenes().at(index).name + "_" +
                     (brightness == Brightness::dark ? "dark" : "light") + "_" +
                     std::to_string(percent);
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Gallery, GoldenTest,
                         ::testing::Combine(::testing::Range(size_t{0}, goldenScenes().size()),
                                            ::testing::Values(Brightness::light, Brightness::dark),
                                            ::testing::Values(100, 150, 200)),
                         caseName);

}  // namespace
}  // namespace gallery
