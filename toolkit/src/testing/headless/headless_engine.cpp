#include "toolkit/testing/headless/headless_engine.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/foundation/environment.h"
#include "toolkit/testing/temp_dir.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/rendering/view.h"

namespace engine {

// Made on first use: most engines never ask for it.
struct HeadlessEngine::AppData {
  explicit AppData(std::string prefix) : prefix(std::move(prefix)) {}
  std::string prefix;
  std::optional<toolkit::testing::TempDir> folder;
  std::string path;
};

namespace {

std::unique_ptr<toolkit::EventLoop> makeLoop(bool fake) {
  if (fake) return std::make_unique<toolkit::EventLoop>(std::make_unique<toolkit::FakeClock>());
  return std::make_unique<toolkit::EventLoop>();
}

// Physical pixels of a logical length; rounded up so the last partial pixel is still drawn.
int physical(double logical, double dpr) {
  // Guards against 100.0000001 * 1.5 style noise adding a whole column.
  return int(std::ceil(logical * dpr - 1e-6));
}

}  // namespace

HeadlessEngine::HeadlessEngine(HeadlessEngineOptions options)
    : options_(std::move(options)), appData_(std::make_unique<AppData>(options_.appDataPrefix)) {
  checkSurface(options_.surfaceSize, options_.devicePixelRatio);
  loop_ = makeLoop(options_.fakeClock);
  loopScope_ = std::make_unique<toolkit::LoopScope>(*loop_);
  messengers_ = std::make_unique<HeadlessMessengerPair>(*loop_);

  toolkit::Embedder embedder;
  embedder.requestFrame = [this] { frameRequested_ = true; };
  embedder.setCursor = [this](toolkit::MouseCursor c) { cursors_.push_back(c); };
  embedder.getClipboardText = [this] { return clipboard_.value_or(std::string()); };
  embedder.setClipboardText = [this](const std::string& text) { clipboard_ = text; };
  toolkit::WindowMetrics metrics;
  metrics.size = options_.surfaceSize;
  metrics.devicePixelRatio = options_.devicePixelRatio;
  binding_ = std::make_unique<toolkit::WidgetsBinding>(*loop_, std::move(embedder), metrics);
  binding_->setPlatformBrightness(options_.brightness);
  binding_->setLocales(options_.locales);
}

HeadlessEngine::~HeadlessEngine() {
  // States are disposed while the loop still exists (they cancel timers and subscriptions).
  binding_.reset();
  messengers_.reset();
  loopScope_.reset();
  loop_.reset();
}

void HeadlessEngine::checkSurface(toolkit::Size size, double dpr) const {
  if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) ||
      !std::isfinite(size.height)) {
    throw std::invalid_argument("headless surface needs a positive finite size");
  }
  if (!(dpr > 0) || !std::isfinite(dpr)) {
    throw std::invalid_argument("headless surface needs a positive device pixel ratio");
  }
}

void HeadlessEngine::setRootWidget(toolkit::WidgetPtr widget) {
  binding_->attachRootWidget(std::move(widget));
}

toolkit::Element* HeadlessEngine::rootElement() const {
  return binding_->rootElement();
}

toolkit::RenderBox* HeadlessEngine::rootRenderBox() const {
  return binding_->renderView();
}

bool HeadlessEngine::drawFrame() {
  if (!binding_->rootElement()) return false;
  const int w = physical(options_.surfaceSize.width, options_.devicePixelRatio);
  const int h = physical(options_.surfaceSize.height, options_.devicePixelRatio);
  // The surface keeps the last frame, so with partial frames on the binding repaints only what
  // changed since.
  auto pixels = toolkit::WidgetsBinding::wholeFramesAsked()
                    ? toolkit::WidgetsBinding::TargetPixels::unknown
                    : toolkit::WidgetsBinding::TargetPixels::previousFrame;
  if (surface_.width() != w || surface_.height() != h) {
    surface_ = toolkit::Bitmap(w, h);
    pixels = toolkit::WidgetsBinding::TargetPixels::unknown;
  }
  // Cleared before the binding's frame: what the frame requests from here on is a new request.
  frameRequested_ = false;
  binding_->drawFrame(surface_, pixels);
  // A mark made after the frame's paint (a post-frame callback: a scroll position telling its
  // listeners of new extents) leaves a tree this frame did not show: the next frame is checked.
  if (checksPartialFrames() && !binding_->pipelineOwner().needsPaint()) {
    const toolkit::BitmapDiff diff = differenceFromWhole();
    if (diff.differingPixels > 0) {
      toolkit::FrameworkErrors::report(
          {.phase = toolkit::FrameworkPhase::paint,
           .message = std::to_string(diff.differingPixels) +
                      " pixels of a partial frame differ from a whole repaint, the first at " +
                      std::to_string(diff.firstX) + "," + std::to_string(diff.firstY),
           .context = "checking frame " + std::to_string(framesDrawn_)});
    }
  }
  frameRequested_ = frameRequested_ || binding_->hasScheduledFrame();
  ++framesDrawn_;
  return true;
}

bool HeadlessEngine::checksPartialFrames() {
  // A debugging aid for the whole test suite: a frame that repainted only what changed must
  // show what a whole repaint shows.
  static const bool on = toolkit::environmentFlag("ORVELLA_CHECK_PARTIAL_FRAMES");
  return on;
}

toolkit::BitmapDiff HeadlessEngine::differenceFromWhole() {
  toolkit::Bitmap whole(surface_.width(), surface_.height());
  binding_->paintWhole(whole);
  return toolkit::compareBitmaps(surface_, whole, 1);
}

void HeadlessEngine::writePng(const std::string& path) const {
  surface_.writePng(path);
}

void HeadlessEngine::setSurfaceSize(toolkit::Size logicalSize, double devicePixelRatio) {
  checkSurface(logicalSize, devicePixelRatio);
  options_.surfaceSize = logicalSize;
  options_.devicePixelRatio = devicePixelRatio;
  toolkit::WindowMetrics metrics = binding_->windowMetrics();
  metrics.size = logicalSize;
  metrics.devicePixelRatio = devicePixelRatio;
  binding_->setWindowMetrics(metrics);
  binding_->scheduleFrame();
}

void HeadlessEngine::setBrightness(Brightness brightness) {
  options_.brightness = brightness;
  binding_->setPlatformBrightness(brightness);
}

void HeadlessEngine::setLocales(std::vector<toolkit::Locale> locales) {
  options_.locales = locales;
  binding_->setLocales(std::move(locales));
}

void HeadlessEngine::sendPointer(const toolkit::PointerEvent& event) {
  binding_->handlePointerEvent(event);
}

bool HeadlessEngine::sendKey(const toolkit::KeyEvent& event) {
  return binding_->handleKeyEvent(event);
}

bool HeadlessEngine::sendText(const std::string& utf8) {
  if (!binding_->focusHooks().onTextInput) return false;
  binding_->handleTextInput(utf8);
  return true;
}

std::vector<toolkit::RenderBox*> HeadlessEngine::hitTest(toolkit::Offset position) {
  // Hit testing needs the current layout, as the binding's own pointer handling does.
  binding_->buildAndLayout();
  const toolkit::HitTestResult result = binding_->hitTest(position);
  std::vector<toolkit::RenderBox*> boxes;
  for (const auto& entry : result.path()) {
    if (entry.isAlive()) boxes.push_back(entry.target);
  }
  return boxes;
}

const std::string& HeadlessEngine::appDataFolder() {
  if (!appData_->folder) {
    appData_->path = appData_->folder.emplace(appData_->prefix).path().string();
  }
  return appData_->path;
}

}  // namespace engine
