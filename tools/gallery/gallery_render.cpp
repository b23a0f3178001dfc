#include "gallery_render.h"

#include <filesystem>
#include <stdexcept>

#include "gallery_harness.h"
#include "gallery_pages.h"
#include "toolkit/painting/errors.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/widget_tester.h"

namespace gallery {

std::vector<std::string> renderPages(const RenderRequest& request) {
  const auto& all = pages();
  if (!request.onlyPage.empty()) {
    bool known = false;
    for (const auto& p : all)
      known = known || p.name == request.onlyPage;
    if (!known) throw std::invalid_argument("no gallery page named \"" + request.onlyPage + "\"");
  }
  std::error_code ec;
  std::filesystem::create_directories(request.outDir, ec);
  if (ec) {
    throw toolkit::PaintingError("cannot create " + request.outDir + ": " + ec.message());
  }

  std::vector<std::string> written;
  for (const auto& page : all) {
    if (!request.onlyPage.empty() && page.name != request.onlyPage) continue;
    for (auto brightness : {toolkit::Brightness::light, toolkit::Brightness::dark}) {
      const char* mode = brightness == toolkit::Brightness::dark ? "dark" : "light";
      toolkit::WidgetTester tester(gallery_common::windowOptions(
          page.size, brightness, {{"en", "US"}}, request.devicePixelRatio));
      tester.pumpWidget(page.build(paletteFor(brightness)));
      const auto base = std::filesystem::path(request.outDir) / (page.name + "-" + mode);
      tester.writePng(base.string() + ".png");
      written.push_back(base.string() + ".png");
      if (!page.tapKey.empty()) {
        // Throws std::logic_error when the page does not show the key.
        tester.tapAt(toolkit::find::byKey(toolkit::valueKey(page.tapKey)).center());
        tester.pump();
        tester.writePng(base.string() + "-tapped.png");
        written.push_back(base.string() + "-tapped.png");
      }
      // A page whose build, layout or paint fails still renders (an error box in its place):
      // fail the run instead, so that a broken page is never mistaken for a rendered one.
      gallery_common::throwIfErrors(tester, "page " + page.name + " (" + mode + ")");
    }
  }
  return written;
}

}  // namespace gallery
