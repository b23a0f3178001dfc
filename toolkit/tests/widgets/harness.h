// A small in-test harness: a binding on a fake clock with a fake embedder, drawing frames into
// a bitmap, with pointer helpers and element finders.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.h"
#include "toolkit/widgets/widgets.h"

namespace toolkit::testing_support {

// Members are built in declaration order (`loop_`, `scope_`, `binding_`, `bitmap_`), so the event
// loop exists before the scope and the binding receive it, and they are destroyed in reverse.
class Harness {
 public:
  // The bitmap is sized in device pixels, so a 50x50 window at ratio 2 gives a 100x100 bitmap, and
  // `int()` truncates fractional products. The embedder callbacks capture `this` and record frame
  // requests and cursor changes in the public fields; the clipboard hooks stay empty.
  explicit Harness(Size size = {400, 300}, double dpr = 1)
      : loop_(std::make_unique<FakeClock>()),
        scope_(loop_),
        binding_(
            loop_,
            Embedder{.requestFrame = [this] { ++frameRequests; },
                     .setCursor = [this](MouseCursor c) { cursors.push_back(c); },
                     .getClipboardText = {},
                     .setClipboardText = {}},
            WindowMetrics{.size = size, .devicePixelRatio = dpr, .padding = {}, .viewInsets = {}}),
        bitmap_(int(size.width * dpr), int(size.height * dpr)) {}

  WidgetsBinding& binding() { return binding_; }
  EventLoop& loop() { return loop_; }
  Bitmap& bitmap() { return bitmap_; }

  // Attaches the widget (when given) and draws one frame.
  void pump(WidgetPtr widget = nullptr) {
    // A null widget skips attaching, so `pump()` with no argument redraws whatever tree is already
    // attached.
    if (widget) binding_.attachRootWidget(std::move(widget));
    binding_.drawFrame(bitmap_);
  }
  // Moves fake time (timers fire), then draws a frame.
  void advance(Duration d) {
    // Timers due within `d` fire during `loop_.advance` before the frame is drawn, so the frame
    // sees their effects.
    loop_.advance(d);
    pump();
  }

  void pointer(PointerEventKind kind, Offset at, int device = 1, int buttons = kPrimaryButton) {
    PointerEvent e;
    e.kind = kind;
    e.device = device;
    e.position = at;
    // Up and hover events always carry no pressed buttons, whatever `buttons` says.
    e.buttons = kind == PointerEventKind::up || kind == PointerEventKind::hover ? 0 : buttons;
    // The timestamp comes from the fake clock, so it only changes when `advance` moves time.
    e.timeStamp =
        std::chrono::duration_cast<std::chrono::microseconds>(loop_.now().time_since_epoch());
    binding_.handlePointerEvent(e);
  }
  // No time passes between down and up, so both events share a timestamp; they use device 1 and
  // the primary button.
  void tap(Offset at) {
    pointer(PointerEventKind::down, at);
    pointer(PointerEventKind::up, at);
  }

  // Every element for which pred holds, in tree order.
  std::vector<Element*> findAll(const std::function<bool(Element&)>& pred) {
    std::vector<Element*> out;
    if (Element* root = binding_.rootElement()) walk(*root, pred, out);
    return out;
  }
  template <class W>
  std::vector<Element*> findAllOfType() {
    // This compares the exact dynamic type, so a subclass of `W` does not match.
    return findAll([](Element& e) { return typeid(e.widget()) == typeid(W); });
  }
  template <class W>
  Element* findOfType() {
    auto all = findAllOfType<W>();
    // Returns null for no match and also for several matches, so an ambiguous lookup never
    // silently picks one.
    return all.size() == 1 ? all.front() : nullptr;
  }
  Element* findByKey(const KeyPtr& key) {
    auto all = findAll([&](Element& e) { return keysEqual(e.widget().key(), key); });
    return all.size() == 1 ? all.front() : nullptr;
  }
  Element* findText(const std::string& text) {
    auto all = findAll([&](Element& e) {
      const auto* t = dynamic_cast<const Text*>(&e.widget());
      return t && t->plainText() == text;
    });
    return all.size() == 1 ? all.front() : nullptr;
  }
  // Requires a non-null element with a render object in reach; the pointers are dereferenced
  // directly.
  static Rect rectOf(Element* e) { return e->findRenderObject()->globalRect(); }

  int frameRequests = 0;
  std::vector<MouseCursor> cursors;

 private:
  static void walk(Element& e, const std::function<bool(Element&)>& pred,
                   std::vector<Element*>& out) {
    // Pre-order: a parent is pushed before its children, which gives tree order.
    if (pred(e)) out.push_back(&e);
    e.visitChildren([&](Element& c) { walk(c, pred, out); });
  }

  EventLoop loop_;
  LoopScope scope_;
  WidgetsBinding binding_;
  Bitmap bitmap_;
};

// Collects framework errors while alive.
struct ErrorCollector {
  // `errors` is declared before `scope`, so it already exists when the handler is installed, and
  // it outlives the handler on destruction.
  std::vector<FrameworkErrorDetails> errors;
  ScopedFrameworkErrorHandler scope{
      [this](const FrameworkErrorDetails& d) { errors.push_back(d); }};
};

// A box of a fixed size (test shorthand).
inline WidgetPtr box(double w, double h, KeyPtr key = nullptr) {
  // A childless `SizedBox` with both dimensions fixed.
  return make<SizedBox>({.key = std::move(key), .width = w, .height = h, .child = nullptr});
}

}  // namespace toolkit::testing_support
