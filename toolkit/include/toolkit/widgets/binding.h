// The binding: ties the widget tree, the render tree, input and the embedder together, and
// draws frames. One per window; main thread only; frames and timers run on its EventLoop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/async/event_loop.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/widgets/framework/build_owner.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/gestures/arena.h"
#include "toolkit/widgets/gestures/events.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace toolkit {

class RenderView;
class RenderMouseRegion;

// What the platform side (headless or Win32 engine) provides. Unset members are no-ops.
struct Embedder {
  // The binding wants drawFrame to be called soon (once per request is enough).
  std::function<void()> requestFrame{};
  std::function<void(MouseCursor)> setCursor{};
  std::function<std::string()> getClipboardText{};
  std::function<void(const std::string&)> setClipboardText{};
};

struct WindowMetrics {
  Size size{800, 600};  // logical pixels
  double devicePixelRatio = 1;
  EdgeInsets padding{};
  EdgeInsets viewInsets{};
  bool operator==(const WindowMetrics&) const = default;
};

struct Locale {
  std::string languageCode{};
  std::string countryCode{};  // may be empty
  bool operator==(const Locale&) const = default;
  std::string toString() const {
    return countryCode.empty() ? languageCode : languageCode + "_" + countryCode;
  }
};

// Key events and text input go to these hooks (a focus system installs them later).
struct FocusHooks {
  std::function<bool(const KeyEvent&)> onKey{};  // true: handled
  std::function<void(const std::string&)> onTextInput{};
  std::function<void(bool focused)> onWindowFocus{};
};

// Told when platform values change (after the binding updated the tree's media data).
struct BindingObserver {
  std::function<void()> onMetricsChanged{};
  std::function<void()> onBrightnessChanged{};
  std::function<void()> onLocalesChanged{};
};

class WidgetsBinding {
 public:
  WidgetsBinding(EventLoop& loop, Embedder embedder, WindowMetrics metrics = {});
  ~WidgetsBinding();
  WidgetsBinding(const WidgetsBinding&) = delete;
  WidgetsBinding& operator=(const WidgetsBinding&) = delete;

  // The most recently created binding that is still alive, or null.
  static WidgetsBinding* instance();

  EventLoop& loop() { return loop_; }
  const Embedder& embedder() const { return embedder_; }
  Embedder& embedder() { return embedder_; }

  // Shows `app` as the whole window (replacing a previous root widget) and schedules a frame.
  void attachRootWidget(WidgetPtr app);
  // The root element (a render-view element whose descendants are the app); null before attach.
  Element* rootElement() const { return root_.get(); }
  RenderView* renderView() const;

  // --- frames ---
  // Asks the embedder for a frame unless one is pending.
  void scheduleFrame();
  bool hasScheduledFrame() const { return frameScheduled_; }
  // What a frame's target holds when drawFrame is called.
  enum class TargetPixels {
    unknown,        // anything: the whole window is painted
    previousFrame,  // the last frame this binding drew into a previousFrame target (the
                    // engine's kept buffer): only what changed since is repainted
  };
  // A frame: frame callbacks, build, layout, paint into target (cleared to the background
  // colour first), post-frame callbacks. target should be windowSize * devicePixelRatio. With
  // previousFrame, the pixels of what did not change are kept; the result is the same as a
  // whole paint.
  void drawFrame(Bitmap& target, TargetPixels pixels = TargetPixels::unknown);
  // Whether ORVELLA_WHOLE_FRAMES asks engines to paint every frame whole (set and not "0"):
  // what benchmarks compare partial frames with, and a way to tell a missed mark. Read once.
  static bool wholeFramesAsked();
  // The same into an existing canvas (its device pixel ratio is used as is); always whole.
  void drawFrame(Canvas& canvas);
  // Paints the tree as it stands (no callbacks, build or layout) whole into target and leaves
  // what the next frame repaints as it was: what checks compare a partial frame with.
  void paintWhole(Bitmap& target);
  // Build and layout only (what a test needs before hit testing without pixels).
  void buildAndLayout();
  // Runs once after the next frame is painted (a frame is scheduled).
  void addPostFrameCallback(std::function<void()> callback);
  // Runs at the start of the next frame with the frame's time (for animations); returns an id.
  int scheduleFrameCallback(std::function<void(Duration sinceStart)> callback);
  void cancelFrameCallback(int id);
  void setBackgroundColor(Color c);
  int frameCount() const { return frameCount_; }

  // --- platform values ---
  void setWindowMetrics(const WindowMetrics& metrics);
  const WindowMetrics& windowMetrics() const { return metrics_; }
  void setPlatformBrightness(Brightness b);
  Brightness platformBrightness() const { return brightness_; }
  void setLocales(std::vector<Locale> locales);
  const std::vector<Locale>& locales() const { return locales_; }
  int addObserver(BindingObserver observer);
  void removeObserver(int id);
  MediaQueryData mediaQueryData() const;

  // --- input ---
  // Positions are logical pixels in the window.
  void handlePointerEvent(const PointerEvent& event);
  // Routed to focusHooks().onKey; false when nobody handled it.
  bool handleKeyEvent(const KeyEvent& event);
  void handleTextInput(const std::string& text);
  void handleWindowFocus(bool focused);
  FocusHooks& focusHooks() { return focusHooks_; }
  // The boxes under a window position, topmost first (after layout).
  HitTestResult hitTest(Offset position);
  MouseCursor currentCursor() const { return cursor_; }
  // Where a mouse last hovered or moved in the window; unset while no mouse is over it.
  std::optional<Offset> mousePosition() const;

  BuildOwner& buildOwner() { return buildOwner_; }
  PipelineOwner& pipelineOwner() { return pipelineOwner_; }
  GestureArena& gestureArena() { return arena_; }

 private:
  WidgetPtr makeRootWidget() const;
  void updateRoot();
  void notifyObservers(std::function<void()> BindingObserver::*which);
  void dispatch(const PointerEvent& event, const std::vector<HitTestEntry>& path);
  void updateHover(int device, Offset position, bool present);
  void runFrameStart();
  void runPostFrame();
  void drawFrame(Canvas& canvas, bool keptPixels);
  void paintFrame(Canvas& canvas, bool keptPixels);
  bool covers(const Canvas& canvas) const;

  EventLoop& loop_;
  Embedder embedder_{};
  WindowMetrics metrics_{};
  Brightness brightness_ = Brightness::light;
  std::vector<Locale> locales_{{"en", "US"}};
  Color background_ = colors::white;
  FocusHooks focusHooks_{};
  std::unordered_map<int, BindingObserver> observers_{};
  int nextObserverId_ = 1;

  GestureArena arena_{};
  PointerDispatch pointerDispatch_;
  BuildOwner buildOwner_{};
  PipelineOwner pipelineOwner_{};
  WidgetPtr app_{};
  std::unique_ptr<Element> root_{};

  bool frameScheduled_ = false;
  bool inFrame_ = false;
  int frameCount_ = 0;
  // What the last frame painted into, to tell whether a kept target still holds it.
  struct LastFrame {
    bool kept = false;
    int width = 0, height = 0;
    double devicePixelRatio = 0;
    Color background{};
  };
  LastFrame lastFrame_{};
  TimePoint firstFrameTime_{};
  std::vector<std::function<void()>> postFrame_;
  std::vector<std::pair<int, std::function<void(Duration)>>> frameCallbacks_;
  int nextFrameCallbackId_ = 1;

  // Pointer routes: the boxes hit when each pressed pointer went down.
  std::unordered_map<int, std::vector<HitTestEntry>> routes_{};
  struct Hover {
    Offset position{};
    std::vector<HitTestEntry> regions{};  // mouse regions under the pointer, topmost first
  };
  std::unordered_map<int, Hover> hovers_{};
  MouseCursor cursor_ = MouseCursor::basic;

  WidgetsBinding* previousInstance_ = nullptr;
};

}  // namespace toolkit
