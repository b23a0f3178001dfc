// The headless engine: runs a widget tree in-process, without a window, and renders its frames
// into a bitmap. It plays the embedder for the widgets binding (frame requests, surface size and
// pixel ratio, clipboard, cursor, brightness, locales, app-data folder) and carries an in-process
// pair of channel messengers, so that tests and tools run the real widgets, packages and plugins.
//
// Frames are produced only when drawFrame() is called (a tester's pump), never on a timer, and
// time moves only when the owner advances the loop's fake clock. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/gestures/events.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace engine {

using toolkit::Brightness;

struct HeadlessEngineOptions {
  toolkit::Size surfaceSize{800, 600};  // logical pixels
  double devicePixelRatio = 1.0;
  Brightness brightness = Brightness::light;
  std::vector<toolkit::Locale> locales{{"en", "US"}};  // most preferred first
  // A fake clock (tests, the gallery) or the real steady clock (benchmarks of real time).
  bool fakeClock = true;
  // Prefix of the temporary app-data folder's name.
  std::string appDataPrefix = "orvella-headless";
};

class HeadlessEngine {
 public:
  // Creates the loop (current on this thread while the engine lives) and the binding. Throws
  // std::invalid_argument for an empty surface or a pixel ratio that is not positive.
  explicit HeadlessEngine(HeadlessEngineOptions options = {});
  // Unmounts the tree (states are disposed), then drops queued work and removes the app-data
  // folder with its contents.
  ~HeadlessEngine();
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;

  toolkit::EventLoop& loop() { return *loop_; }
  // Null when the engine runs on the real clock.
  toolkit::FakeClock* fakeClock() { return loop_->fakeClock(); }
  toolkit::WidgetsBinding& binding() { return *binding_; }

  // --- Tree and frames ----------------------------------------------------------------------
  // Replaces the root widget (the next frame builds it; the element tree is reconciled against
  // the previous root, so states of matching widgets survive).
  void setRootWidget(toolkit::WidgetPtr widget);
  // The root of the element tree, null before the first frame that built a root widget.
  toolkit::Element* rootElement() const;
  // The root render box, null before the first layout.
  toolkit::RenderBox* rootRenderBox() const;
  // True when something asked for a frame since the last one was drawn.
  bool frameRequested() const { return frameRequested_; }
  // Builds, lays out and paints a frame into the surface bitmap (re-created when the size or
  // ratio changed). Runs the post-frame callbacks. Returns false when there was nothing to show
  // yet (no root widget).
  bool drawFrame();
  int framesDrawn() const { return framesDrawn_; }
  // The last frame, physical pixels: ceil(logical size x pixel ratio).
  const toolkit::Bitmap& surface() const { return surface_; }
  // Writes the last frame as PNG; throws toolkit::PaintingError when the file cannot be written.
  void writePng(const std::string& path) const;
  // The last frame against the tree as it stands painted whole (at most 1 per channel apart):
  // what a frame that repainted only what changed must equal.
  toolkit::BitmapDiff differenceFromWhole();
  // Whether ORVELLA_CHECK_PARTIAL_FRAMES asks for that check after every frame (each
  // difference is reported as a framework error). Read once.
  static bool checksPartialFrames();

  // --- Surface and platform settings --------------------------------------------------------
  toolkit::Size surfaceSize() const { return options_.surfaceSize; }
  double devicePixelRatio() const { return options_.devicePixelRatio; }
  // Resizes the window (takes effect at the next frame, which is requested). Throws
  // std::invalid_argument as the constructor does.
  void setSurfaceSize(toolkit::Size logicalSize, double devicePixelRatio);
  Brightness brightness() const { return options_.brightness; }
  void setBrightness(Brightness brightness);
  const std::vector<toolkit::Locale>& locales() const { return options_.locales; }
  void setLocales(std::vector<toolkit::Locale> locales);

  // --- Input --------------------------------------------------------------------------------
  // Dispatches a pointer event (logical coordinates) through the binding's hit testing.
  void sendPointer(const toolkit::PointerEvent& event);
  // Dispatches a key event; false when the binding has no key handling or nobody handled it.
  bool sendKey(const toolkit::KeyEvent& event);
  // Delivers committed text to the focused text input; false when nothing takes text input.
  bool sendText(const std::string& utf8);
  // Boxes under a window position, topmost first.
  std::vector<toolkit::RenderBox*> hitTest(toolkit::Offset position);

  // --- Embedder services the app sees -------------------------------------------------------
  std::optional<std::string> clipboardText() const { return clipboard_; }
  void setClipboardText(std::optional<std::string> text) { clipboard_ = std::move(text); }
  // The cursor the app asked for last (basic until it asks), and every change in order.
  toolkit::MouseCursor cursor() const {
    return cursors_.empty() ? toolkit::MouseCursor::basic : cursors_.back();
  }
  const std::vector<toolkit::MouseCursor>& cursorHistory() const { return cursors_; }
  // A private temporary folder, created on first use and removed with the engine. Throws
  // std::runtime_error when it cannot be created.
  const std::string& appDataFolder();
  HeadlessMessengerPair& messengers() { return *messengers_; }

 private:
  void checkSurface(toolkit::Size size, double dpr) const;

  HeadlessEngineOptions options_;
  std::unique_ptr<toolkit::EventLoop> loop_;
  std::unique_ptr<toolkit::LoopScope> loopScope_;
  std::unique_ptr<HeadlessMessengerPair> messengers_;
  std::unique_ptr<toolkit::WidgetsBinding> binding_;
  toolkit::Bitmap surface_;
  std::optional<std::string> clipboard_;
  std::vector<toolkit::MouseCursor> cursors_;
  struct AppData;
  std::unique_ptr<AppData> appData_;
  bool frameRequested_ = false;
  int framesDrawn_ = 0;
};

}  // namespace engine
