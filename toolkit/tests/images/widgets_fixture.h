// A widget tester with its own image loader, asset folder and HTTP server.
#pragma once

#include <memory>

#include "images_fixture.h"
#include "toolkit/images/images.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace images_test {

// A 40 x 40 black disc of radius 16 on transparency.
inline const char* kDiscSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40' viewBox='0 0 40 40'>"
    "<circle cx='20' cy='20' r='16' fill='#000000'/></svg>";

class ImageWidgetTest : public ::testing::Test {
 public:
  explicit ImageWidgetTest(toolkit::WidgetTesterOptions options = {})
      : tester(options),
        server({{"/ok.png",
                 {200, twoColourPng(40, 40, toolkit::colors::red, toolkit::colors::blue), ""}},
                {"/broken.png", {200, "<html>not an image</html>", ""}}}) {
    assets.write("assets/images/rb.png",
                 twoColourPng(40, 40, toolkit::colors::red, toolkit::colors::blue));
    assets.write("assets/icons/disc.svg", kDiscSvg);
    assets.write("assets/icons/bad.svg", "<svg");
    loader = std::make_shared<toolkit::ImageLoader>(
        toolkit::ImageLoaderOptions{.workers = 2, .diskCacheFolder = cache.path() / "img"});
  }
  ~ImageWidgetTest() override {
    // Unmount while the loader still exists, then stop its workers before the loop goes.
    tester.pumpWidget(toolkit::SizedBox::shrink());
    loader.reset();
  }

  // The child at the top-left of the window, inside the test's loader and bundle scopes.
  toolkit::WidgetPtr host(toolkit::WidgetPtr child, double dpr = 1.0) {
    using namespace toolkit;
    return make<MediaQuery>(
        {.data = {.size = {800, 600}, .devicePixelRatio = dpr},
         .child = make<ImageLoaderScope>(
             {.loader = loader,
              .child = make<DefaultAssetBundle>(
                  {.bundle = bundle,
                   .child = make<Align>({.alignment = Alignment::topLeft(), .child = child})})})});
  }

  toolkit::Color pixel(int x, int y) const { return tester.frame().colorAt(x, y); }

  TempDir assets;
  TempDir cache;
  std::shared_ptr<const toolkit::AssetBundle> bundle =
      std::make_shared<toolkit::FileAssetBundle>(assets.path());
  toolkit::WidgetTester tester;
  LocalHttpServer server;
  std::shared_ptr<toolkit::ImageLoader> loader;
};

}  // namespace images_test
