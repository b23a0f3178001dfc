#include "gallery_render.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "engine/headless/headless_engine.h"
#include "gallery_pages.h"
#include "toolkit/async/error.h"
#include "toolkit/painting/errors.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/rendering/box.h"

namespace gallery {

namespace {

engine::HeadlessEngineOptions optionsFor(const Page& page, double dpr,
                                         toolkit::Brightness brightness) {
  engine::HeadlessEngineOptions o;
  o.surfaceSize = page.size;
  o.devicePixelRatio = dpr;
  o.brightness = brightness;
  o.appDataPrefix = "orvella-gallery";
  return o;
}

void tap(engine::HeadlessEngine& e, toolkit::Offset at) {
  toolkit::PointerEvent down;
  down.kind = toolkit::PointerEventKind::down;
  down.device = 1;
  down.position = at;
  down.buttons = toolkit::kPrimaryButton;
  e.sendPointer(down);
  toolkit::PointerEvent up = down;
  up.kind = toolkit::PointerEventKind::up;
  up.buttons = 0;
  e.sendPointer(up);
  e.loop().runUntilIdle();
}

// Window centre of the element whose widget has the value key, if it is laid out.
std::optional<toolkit::Offset> centerOfKey(toolkit::Element* e, const toolkit::KeyPtr& key) {
  if (!e) return std::nullopt;
  if (toolkit::keysEqual(e->widget().key(), key)) {
    if (auto* box = e->findRenderObject(); box && box->hasSize()) {
      return box->globalRect().center();
    }
  }
  std::optional<toolkit::Offset> found;
  e->visitChildren([&](toolkit::Element& child) {
    if (!found) found = centerOfKey(&child, key);
  });
  return found;
}

}  // namespace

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

  // A page whose build, layout or paint fails still renders (an error box in its place): fail
  // the run instead, so that a broken page is never mistaken for a rendered one.
  std::vector<std::string> errors;
  toolkit::ScopedFrameworkErrorHandler collect([&](const toolkit::FrameworkErrorDetails& d) {
    errors.push_back(std::string(toolkit::toString(d.phase)) + ": " + d.message +
                     (d.context.empty() ? "" : " (" + d.context + ")"));
  });

  std::vector<std::string> written;
  for (const auto& page : all) {
    if (!request.onlyPage.empty() && page.name != request.onlyPage) continue;
    for (auto brightness : {toolkit::Brightness::light, toolkit::Brightness::dark}) {
      const char* mode = brightness == toolkit::Brightness::dark ? "dark" : "light";
      engine::HeadlessEngine e(optionsFor(page, request.devicePixelRatio, brightness));
      e.loop().setUncaughtErrorHandler([&](std::exception_ptr error) {
        errors.push_back("uncaught: " + toolkit::describeException(error));
      });
      e.setRootWidget(page.build(paletteFor(brightness)));
      e.loop().runUntilIdle();
      e.drawFrame();
      const auto base = std::filesystem::path(request.outDir) / (page.name + "-" + mode);
      e.writePng(base.string() + ".png");
      written.push_back(base.string() + ".png");
      if (!page.tapKey.empty()) {
        const auto at = centerOfKey(e.rootElement(), toolkit::valueKey(page.tapKey));
        if (!at) throw std::logic_error("page " + page.name + " has no " + page.tapKey);
        tap(e, *at);
        e.drawFrame();
        e.writePng(base.string() + "-tapped.png");
        written.push_back(base.string() + "-tapped.png");
      }
      if (!errors.empty()) {
        std::string list;
        for (const auto& line : errors)
          list += "\n  " + line;
        throw std::runtime_error("page " + page.name + " (" + mode + ") reported errors:" + list);
      }
    }
  }
  return written;
}

}  // namespace gallery
