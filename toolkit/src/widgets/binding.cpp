/*
 * WidgetsBinding connects an event loop and an embedder to a widget tree. attachRootWidget wraps
 * the app in a MediaQuery, built from the window metrics and brightness, under a RootWidget whose
 * render object is a RenderView sized to the window. Build-owner and pipeline-owner marks call
 * scheduleFrame, which asks the embedder for at most one pending frame. drawFrame runs frame
 * callbacks, builds and lays out, paints either whole or clipped to damage, and then runs
 * post-frame callbacks and hover updates. Pointer paths are hit-tested on down and reused until up
 * or cancel, and mouse regions get enter and exit events and pick the cursor.
 */
#include "toolkit/widgets/binding.h"

#include <algorithm>
#include <cmath>

#include "toolkit/foundation/environment.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/pointer_box.h"
#include "toolkit/widgets/rendering/view.h"

namespace toolkit {

namespace {
// A function-local static, so the slot exists before any binding does. Each binding saves the
// previous value and restores it on destruction, so nested bindings form a stack.
WidgetsBinding*& instanceSlot() {
  static WidgetsBinding* current = nullptr;
  return current;
}

// The root of the widget tree: owns the render view.
class RootWidget final : public SingleChildRenderObjectWidget {
 public:
  RootWidget(WidgetPtr child, Size size)
      : SingleChildRenderObjectWidget(nullptr, std::move(child)), size_(size) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    auto view = std::make_unique<RenderView>();
    view->setConfiguration(size_);
    return view;
  }
  // setConfiguration ignores an equal size, so rebuilding the root only relays out the view when
  // the window size really changed.
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    static_cast<RenderView&>(ro).setConfiguration(size_);
  }

 private:
  Size size_;
};
}  // namespace

// With no MediaQuery ancestor, this returns one shared default-constructed value instead of null,
// and no dependency is recorded.
const MediaQueryData& MediaQuery::of(BuildContext& context) {
  static const MediaQueryData empty;
  const MediaQueryData* d = maybeOf(context);
  return d ? *d : empty;
}

const MediaQueryData* MediaQuery::maybeOf(BuildContext& context) {
  const MediaQuery* mq = context.dependOnInherited<MediaQuery>();
  return mq ? &mq->data : nullptr;
}

// ---- RenderView -----------------------------------------------------------------------------

void RenderView::setConfiguration(Size logicalSize) {
  if (configuration_ == logicalSize) return;
  configuration_ = logicalSize;
  markNeedsLayout();
}

void RenderView::performLayout() {
  // The view always takes exactly the configured window size, and tight constraints make its child
  // fill it.
  size_ = configuration_;
  if (child_) child_->layout(BoxConstraints::tight(size_));
}

bool RenderView::hitTest(HitTestResult& result, Offset position) {
  if (child_) child_->hitTest(result, position);
  // The view is added after whatever its child adds, so it comes last on the path. The return is
  // always true, so every position counts as a hit.
  result.add(*this, position);
  return true;
}

// ---- WidgetsBinding -------------------------------------------------------------------------

WidgetsBinding::WidgetsBinding(EventLoop& loop, Embedder embedder, WindowMetrics metrics)
    : loop_(loop),
      embedder_(std::move(embedder)),
      metrics_(metrics),
      pointerDispatch_(arena_, &loop) {
  buildOwner_.binding = this;
  // Both owners report new work through scheduleFrame, which coalesces repeated marks into one
  // embedder request.
  buildOwner_.onBuildScheduled = [this] { scheduleFrame(); };
  pipelineOwner_.onNeedVisualUpdate = [this] { scheduleFrame(); };
  // Push this binding as the current instance and remember the one it hides.
  previousInstance_ = instanceSlot();
  instanceSlot() = this;
}

WidgetsBinding::~WidgetsBinding() {
  if (root_) {
    root_->unmount();
    root_.reset();
  }
  // The slot is restored only if this binding is still current; if a later binding is alive, the
  // slot is left pointing at it.
  if (instanceSlot() == this) instanceSlot() = previousInstance_;
}

WidgetsBinding* WidgetsBinding::instance() {
  return instanceSlot();
}

RenderView* WidgetsBinding::renderView() const {
  if (!root_) return nullptr;
  // The root element is the RenderObjectElement of RootWidget, and its render object is always the
  // RenderView made in createRenderObject.
  return static_cast<RenderView*>(static_cast<RenderObjectElement&>(*root_).renderObject());
}

MediaQueryData WidgetsBinding::mediaQueryData() const {
  MediaQueryData d;
  d.size = metrics_.size;
  d.devicePixelRatio = metrics_.devicePixelRatio;
  d.padding = metrics_.padding;
  d.viewInsets = metrics_.viewInsets;
  d.platformBrightness = brightness_;
  return d;
}

// A fresh root widget is made each time, so update() pushes new metrics or brightness into the
// MediaQuery and reaches its dependents.
WidgetPtr WidgetsBinding::makeRootWidget() const {
  return std::make_shared<RootWidget>(make<MediaQuery>({.data = mediaQueryData(), .child = app_}),
                                      metrics_.size);
}

void WidgetsBinding::attachRootWidget(WidgetPtr app) {
  app_ = std::move(app);
  if (!root_) {
    // Mounting runs inside a build scope, so elements dirtied while mounting are built in the same
    // pass. The view attaches to the pipeline only after mount has created it.
    buildOwner_.buildScope([&] {
      WidgetPtr rootWidget = makeRootWidget();
      root_ = rootWidget->createElement();
      root_->setInitialWidget(rootWidget);
      root_->setOwnerForRoot(&buildOwner_);
      root_->mount(nullptr, 0);
      RenderView* view = renderView();
      view->attach(pipelineOwner_);
      view->scheduleInitialLayout();
    });
    // Reports any GlobalKey held by two mounted elements after the mount.
    buildOwner_.finalizeTree();
  } else {
    // Later calls update the existing tree instead of remounting it, so element state is kept.
    updateRoot();
  }
  scheduleFrame();
}

void WidgetsBinding::updateRoot() {
  if (!root_) return;
  buildOwner_.buildScope([&] { root_->update(makeRootWidget()); });
  buildOwner_.finalizeTree();
  scheduleFrame();
}

void WidgetsBinding::scheduleFrame() {
  // Marks made while a frame builds, lays out and paints are served by that frame; what is left
  // at its end asks for the next one (see drawFrame).
  if (frameScheduled_ || inFrame_) return;
  // Cleared again in runFrameStart and at the end of drawFrame.
  frameScheduled_ = true;
  if (embedder_.requestFrame) embedder_.requestFrame();
}

void WidgetsBinding::addPostFrameCallback(std::function<void()> callback) {
  postFrame_.push_back(std::move(callback));
  scheduleFrame();
}

// Callbacks are one-shot: runFrameStart takes all of them, so each must re-register for the next
// frame. Ids only increase.
int WidgetsBinding::scheduleFrameCallback(std::function<void(Duration)> callback) {
  const int id = nextFrameCallbackId_++;
  frameCallbacks_.emplace_back(id, std::move(callback));
  scheduleFrame();
  return id;
}

void WidgetsBinding::cancelFrameCallback(int id) {
  // An unknown id is a no-op. Once a frame has started, its callbacks are already moved out and
  // can no longer be cancelled.
  std::erase_if(frameCallbacks_, [id](const auto& p) { return p.first == id; });
}

void WidgetsBinding::setBackgroundColor(Color c) {
  background_ = c;
  scheduleFrame();
}

void WidgetsBinding::runFrameStart() {
  frameScheduled_ = false;
  // The first frame fixes the time origin, so its callbacks get zero. If it starts at 100 ms and
  // the next at 116 ms, the second frame's callbacks get 16 ms.
  if (frameCount_ == 0) firstFrameTime_ = loop_.now();
  // Moving the list out lets a callback register for the next frame without changing the vector
  // being iterated. clear() gives the moved-from vector a known empty state.
  auto callbacks = std::move(frameCallbacks_);
  frameCallbacks_.clear();
  const Duration since = loop_.now() - firstFrameTime_;
  for (auto& [id, cb] : callbacks) {
    try {
      cb(since);
    } catch (...) {
      // A throwing callback is reported and the rest still run.
      FrameworkErrors::reportCurrent(FrameworkPhase::callback, "frame callback");
    }
  }
}

void WidgetsBinding::buildAndLayout() {
  if (!root_) return;
  // With no callback, buildScope only rebuilds dirty elements. Layout comes after build because
  // building may mark render objects for layout.
  buildOwner_.buildScope();
  buildOwner_.finalizeTree();
  pipelineOwner_.flushLayout();
}

void WidgetsBinding::runPostFrame() {
  // Counted here, after paint, so runFrameStart sees zero only for the very first frame.
  ++frameCount_;
  auto callbacks = std::move(postFrame_);
  postFrame_.clear();
  for (auto& cb : callbacks) {
    try {
      cb();
    } catch (...) {
      FrameworkErrors::reportCurrent(FrameworkPhase::callback, "post-frame callback");
    }
  }
  // Layout may have moved boxes under a still mouse: enter and exit follow the new layout.
  for (auto& [device, hover] : std::unordered_map<int, Hover>(hovers_)) {
    updateHover(device, hover.position, true);
  }
}

void WidgetsBinding::drawFrame(Bitmap& target, TargetPixels pixels) {
  Canvas canvas(target, metrics_.devicePixelRatio);
  // keptPixels is set only when the target still holds the previous frame's pixels.
  drawFrame(canvas, pixels == TargetPixels::previousFrame);
  canvas.flush();
}

bool WidgetsBinding::wholeFramesAsked() {
  // Read from the environment once per process.
  static const bool asked = environmentFlag("ORVELLA_WHOLE_FRAMES");
  return asked;
}

void WidgetsBinding::drawFrame(Canvas& canvas) {
  // A bare canvas is assumed to hold nothing, so the whole frame is painted.
  drawFrame(canvas, false);
}

// Paints the current tree whole, outside the frame phases: no callbacks, build, layout or damage
// taking, and lastFrame_ is left unchanged.
void WidgetsBinding::paintWhole(Bitmap& target) {
  Canvas canvas(target, metrics_.devicePixelRatio);
  if (!covers(canvas)) canvas.clear(background_);
  if (RenderView* view = renderView()) {
    PaintingContext context(canvas, /*record=*/false);
    context.paintChild(*view, {});
  }
  canvas.flush();
}

bool WidgetsBinding::covers(const Canvas& canvas) const {
  // Under a root that paints every pixel opaquely, a clear would never show.
  const RenderView* view = renderView();
  const Size target = canvas.size();
  // The 1e-9 slack keeps floating-point rounding of sizes from failing the size comparison.
  return view && view->hasSize() && view->paintsOpaqueCover() &&
         view->size().width >= target.width - 1e-9 && view->size().height >= target.height - 1e-9 &&
         canvas.coversWholePixels(Rect::fromOffsetSize({}, target));
}

void WidgetsBinding::drawFrame(Canvas& canvas, bool keptPixels) {
  if (inFrame_) return;  // a frame requested from inside a frame runs next time
  inFrame_ = true;
  // Frame callbacks run before build, so state they change is built and painted in this same
  // frame.
  runFrameStart();
  buildAndLayout();
  paintFrame(canvas, keptPixels);
  // Paint marks are cleared only after paint has used them.
  pipelineOwner_.clearNeedsPaint();
  inFrame_ = false;
  // Marks made while building, laying out and painting this frame were served by it; only
  // work left over (animations, dirt made during layout) asks for the next one.
  frameScheduled_ = false;
  if (!frameCallbacks_.empty() || buildOwner_.hasDirtyElements() || pipelineOwner_.needsLayout()) {
    scheduleFrame();
  }
  // Post-frame callbacks run after the flags are reset, so scheduleFrame calls they make ask for a
  // real next frame.
  runPostFrame();
}

void WidgetsBinding::paintFrame(Canvas& canvas, bool keptPixels) {
  RenderView* view = renderView();
  const double dpr = canvas.devicePixelRatio();
  const Size target = canvas.size();
  // Frame size is in device pixels. An 800x600 logical canvas at ratio 1.5 gives 1200x900.
  const LastFrame frame{true, int(std::lround(target.width * dpr)),
                        int(std::lround(target.height * dpr)), dpr, background_};
  // The kept pixels are the last frame only if it went into a kept target of this size, over
  // this background.
  const bool partial = keptPixels && lastFrame_.kept && lastFrame_.width == frame.width &&
                       lastFrame_.height == frame.height &&
                       lastFrame_.devicePixelRatio == frame.devicePixelRatio &&
                       lastFrame_.background == frame.background;
  lastFrame_ = frame;
  // Kept status is recorded for the next frame's comparison whether or not this frame was partial.
  lastFrame_.kept = keptPixels;
  std::vector<Rect> damage = pipelineOwner_.takeDamage();
  // Computed once, so every pass agrees on whether to clear.
  const bool covered = covers(canvas);
  // One paint pass, optionally clipped to rects. It returns the rects that still need painting:
  // overflow past the clip, cut strokes, and damage marked during paint.
  auto pass = [&](const std::vector<Rect>* clip) {
    canvas.save();
    if (clip) canvas.clipToDamage(*clip);
    if (!covered) canvas.clear(background_);
    std::vector<Rect> overflow;
    if (view) {
      PaintingContext context = clip ? PaintingContext(canvas, *clip) : PaintingContext(canvas);
      context.paintChild(*view, {});
      overflow = context.overflow();
    }
    if (clip) {
      const std::vector<Rect> cut = canvas.takeCutStrokes();
      overflow.insert(overflow.end(), cut.begin(), cut.end());
      // An object that found while painting that it draws something new no mark told of (a
      // scrollbar's thumb following an extent reported after layout) marked itself: its damage
      // is painted by the next pass of this frame rather than left for the next frame.
      const std::vector<Rect> marked = pipelineOwner_.takeDamage();
      overflow.insert(overflow.end(), marked.begin(), marked.end());
    }
    canvas.restore();
    return overflow;
  };
  // Clipping to damage that covers most of the window saves little and costs its passes: what
  // moved would be painted where it was and again where it went.
  double damaged = 0;
  for (const Rect& r : damage) {
    // Only damage inside the frame bounds counts toward the share.
    const Rect in = r.intersect(Rect::fromLTWH(0, 0, frame.width, frame.height));
    if (!in.isEmpty()) damaged += in.width() * in.height();
  }
  constexpr double kMostDamagedShare = 0.5;
  // A 1200x900 frame has 1,080,000 pixels. Damage totalling 540,000 or more, or pixels not kept
  // from a matching frame, leads to one unclipped pass.
  if (!partial || damaged >= kMostDamagedShare * frame.width * frame.height) {
    pass(nullptr);
    return;
  }
  // What changed may now reach past where it was; that part is painted by another pass (the
  // second finds it all: nothing moves between passes).
  constexpr int kMostPasses = 3;
  std::vector<Rect> more = pass(&damage);
  for (int i = 1; i < kMostPasses && !more.empty(); ++i)
    more = pass(&more);
  // After three clipped passes, anything still reported is handled by a full pass.
  if (!more.empty()) pass(nullptr);
}

// ---- platform values ------------------------------------------------------------------------

void WidgetsBinding::notifyObservers(std::function<void()> BindingObserver::*which) {
  // The functions are copied first, so an observer that adds or removes observers does not disturb
  // this iteration.
  std::vector<std::function<void()>> fns;
  for (auto& [id, o] : observers_) {
    if (o.*which) fns.push_back(o.*which);
  }
  for (auto& f : fns) {
    try {
      f();
    } catch (...) {
      FrameworkErrors::reportCurrent(FrameworkPhase::callback, "binding observer");
    }
  }
}

void WidgetsBinding::setWindowMetrics(const WindowMetrics& metrics) {
  if (metrics == metrics_) return;
  metrics_ = metrics;
  // The root is rebuilt before observers run, so MediaQuery already shows the new metrics when
  // they look.
  updateRoot();
  notifyObservers(&BindingObserver::onMetricsChanged);
}

void WidgetsBinding::setPlatformBrightness(Brightness b) {
  if (b == brightness_) return;
  brightness_ = b;
  updateRoot();
  notifyObservers(&BindingObserver::onBrightnessChanged);
}

void WidgetsBinding::setLocales(std::vector<Locale> locales) {
  if (locales == locales_) return;
  // Locales are not part of MediaQueryData, so only observers are told.
  locales_ = std::move(locales);
  notifyObservers(&BindingObserver::onLocalesChanged);
}

int WidgetsBinding::addObserver(BindingObserver observer) {
  // Ids only increase, so a removed id is never reused. Removing an unknown id is a no-op.
  const int id = nextObserverId_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void WidgetsBinding::removeObserver(int id) {
  observers_.erase(id);
}

// ---- input ----------------------------------------------------------------------------------

HitTestResult WidgetsBinding::hitTest(Offset position) {
  HitTestResult result(position);
  // Before the view has a size, nothing is hit and the path is empty.
  if (RenderView* view = renderView(); view && view->hasSize()) view->hitTest(result, position);
  return result;
}

void WidgetsBinding::dispatch(const PointerEvent& event, const std::vector<HitTestEntry>& path) {
  pointerDispatch_.resetSignal();
  for (const HitTestEntry& entry : path) {
    // Skips entries whose targets have gone since the path was recorded.
    if (!entry.isAlive()) continue;
    PointerEvent local = event;
    // Each target gets the position in its own coordinates.
    local.localPosition = entry.toLocal(event.position);
    try {
      entry.target->handleEvent(local, entry, pointerDispatch_);
    } catch (...) {
      FrameworkErrors::reportCurrent(FrameworkPhase::event,
                                     "handling a pointer event in " + entry.target->typeName());
    }
  }
}

void WidgetsBinding::handlePointerEvent(const PointerEvent& event) {
  // Input may arrive before the first frame or after a change not laid out yet.
  if (pipelineOwner_.needsLayout() || buildOwner_.hasDirtyElements()) buildAndLayout();
  switch (event.kind) {
    case PointerEventKind::down: {
      HitTestResult result = hitTest(event.position);
      // The down path is stored per device. Moves and the final up go to the same targets even if
      // the pointer leaves them.
      routes_[event.device] = result.path();
      dispatch(event, result.path());
      // Closed after dispatch, so members that join while handling the down can compete.
      arena_.close(event.device);
      break;
    }
    case PointerEventKind::move: {
      auto it = routes_.find(event.device);
      if (it != routes_.end()) dispatch(event, it->second);
      break;
    }
    case PointerEventKind::up:
    case PointerEventKind::cancel: {
      auto it = routes_.find(event.device);
      if (it != routes_.end()) {
        // The route is removed before dispatch, and the up is still delivered along the saved
        // path.
        std::vector<HitTestEntry> path = std::move(it->second);
        routes_.erase(it);
        dispatch(event, path);
      }
      // Undecided presses go to the innermost member; a cancel has made members give up.
      arena_.sweep(event.device);
      break;
    }
    case PointerEventKind::leave:
      updateHover(event.device, event.position, false);
      // Returns early so the mouse update below does not re-add the device that just left.
      return;
    case PointerEventKind::hover:
    case PointerEventKind::scroll: {
      HitTestResult result = hitTest(event.position);
      dispatch(event, result.path());
      break;
    }
  }
  if (event.deviceKind == PointerDeviceKind::mouse) {
    updateHover(event.device, event.position, true);
  }
}

void WidgetsBinding::updateHover(int device, Offset position, bool present) {
  std::vector<HitTestEntry> regions;
  if (present) {
    HitTestResult result = hitTest(position);
    for (const HitTestEntry& e : result.path()) {
      if (dynamic_cast<RenderMouseRegion*>(e.target)) regions.push_back(e);
    }
  }
  // Creates the entry for a device not seen before.
  Hover& hover = hovers_[device];
  const std::vector<HitTestEntry> previous = std::move(hover.regions);
  hover.position = position;
  hover.regions = regions;

  PointerEvent ev;
  ev.kind = PointerEventKind::hover;
  ev.device = device;
  ev.position = position;
  auto contains = [](const std::vector<HitTestEntry>& list, const HitTestEntry& e) {
    return std::any_of(list.begin(), list.end(),
                       [&](const HitTestEntry& o) { return o.target == e.target && o.isAlive(); });
  };
  // Exits are sent before enters. Dead regions get no exit.
  for (const HitTestEntry& e : previous) {
    if (e.isAlive() && !contains(regions, e)) {
      ev.localPosition = e.toLocal(position);
      static_cast<RenderMouseRegion*>(e.target)->handleExit(ev);
    }
  }
  for (const HitTestEntry& e : regions) {
    if (!contains(previous, e)) {
      ev.localPosition = e.toLocal(position);
      static_cast<RenderMouseRegion*>(e.target)->handleEnter(ev);
    }
  }
  MouseCursor cursor = MouseCursor::basic;
  // The first region in path order whose cursor is not defer sets the cursor. If there is none,
  // the cursor is basic.
  for (const HitTestEntry& e : regions) {
    const MouseCursor c = static_cast<RenderMouseRegion*>(e.target)->cursor();
    if (c != MouseCursor::defer) {
      cursor = c;
      break;
    }
  }
  // The embedder is called only on a change.
  if (cursor != cursor_) {
    cursor_ = cursor;
    if (embedder_.setCursor) embedder_.setCursor(cursor);
  }
  // The entry is erased after the exits are sent, so a later enter starts from empty.
  if (!present) hovers_.erase(device);
}

std::optional<Offset> WidgetsBinding::mousePosition() const {
  if (hovers_.empty()) return std::nullopt;
  // With several devices, the one returned follows unordered_map order, which is unspecified.
  return hovers_.begin()->second.position;
}

bool WidgetsBinding::handleKeyEvent(const KeyEvent& event) {
  if (!focusHooks_.onKey) return false;
  try {
    return focusHooks_.onKey(event);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::event, "handling a key event");
    // A throwing handler counts as handling the key.
    return true;
  }
}

void WidgetsBinding::handleTextInput(const std::string& text) {
  if (!focusHooks_.onTextInput) return;
  try {
    focusHooks_.onTextInput(text);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::event, "handling text input");
  }
}

void WidgetsBinding::handleWindowFocus(bool focused) {
  if (!focusHooks_.onWindowFocus) return;
  try {
    focusHooks_.onWindowFocus(focused);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::event, "handling window focus");
  }
}

}  // namespace toolkit
