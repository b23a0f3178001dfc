// Scrollbar: the thin thumb a desktop scroll view shows over its content's far edge while it
// scrolls or the mouse is over it, fading out after. Its length is the visible fraction of the
// content; dragging it scrolls, and a press on the track beside it pages towards the press.
// Every Scrollable puts one around its viewport unless told not to. Main thread only.
#pragma once

#include <memory>

#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/gestures/arena.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

// Sizes of the bar, in logical pixels, and its timing.
namespace scrollbar_metrics {
inline constexpr double kThickness = 4;        // while scrolling or hovered over the content
inline constexpr double kHoverThickness = 8;   // with the mouse over the bar, or dragging it
inline constexpr double kCrossAxisMargin = 2;  // from the far edge
inline constexpr double kMainAxisMargin = 2;   // from either end of the track
inline constexpr double kMinThumbLength = 18;  // however long the content
inline constexpr Duration kTimeToFade = std::chrono::milliseconds(600);
inline constexpr Duration kFadeDuration = std::chrono::milliseconds(300);
// The strip along the far edge where the bar takes the pointer.
inline constexpr double kHotZone = kHoverThickness + 2 * kCrossAxisMargin;
}  // namespace scrollbar_metrics

// Where the thumb rests along the track, from 0 (leading end) to 1 (trailing end). With an exact
// extent it is pixels over the range. With an estimated one it moves by the share of the
// remaining way that a scroll covers, so a revised estimate does not make it jump, and it still
// reaches either end exactly when the offset does.
class ScrollbarTrack {
 public:
  // Follows the position after a change; `moved` is the change of offset that showed on screen
  // (corrections excluded).
  void update(const ScrollPosition& position, double moved);
  double fraction() const { return fraction_; }
  // The offset that puts the thumb at `fraction`, the inverse of update.
  double pixelsFor(const ScrollPosition& position, double fraction) const;

 private:
  double fraction_ = 0;
};

// Paints the bar over its child and takes pointers that land on it. Built by Scrollbar; tests
// read its geometry.
class RenderScrollbar final : public RenderProxyBox, public GestureArenaMember {
 public:
  struct Look {
    Axis axis = Axis::vertical;
    bool reverse = false;
    double thickness = scrollbar_metrics::kThickness;
    double opacity = 0;  // of the whole bar; 0 hides it
    bool trackVisible = false;
    bool interactive = false;  // takes presses in the hot zone
    Color thumbColor{};
    Color trackColor{};
    bool operator==(const Look&) const = default;
  };
  struct Input {
    std::function<void(Offset local, const PointerEvent&)> onDown{};
    std::function<void(Offset local)> onMove{};
    std::function<void()> onEnd{};
    // After every change of the position; `moved` is the part that showed on screen (a
    // correction of an estimate moves nothing).
    std::function<void(double moved)> onPositionChanged{};
  };

  ~RenderScrollbar() override;
  void configure(std::shared_ptr<ScrollPosition> position, const Look& look, Input input);
  const Look& look() const { return look_; }
  const ScrollbarTrack& track() const { return track_; }
  // The share of the content in view; 0 when the content fits (no thumb).
  double visibleFraction() const;
  // Where the thumb rests: 0 at the top (left) of the track, 1 at the bottom (right).
  double thumbPosition() const;
  // The thumb and the track in this box's coordinates.
  Rect thumbRect() const;
  Rect trackRect() const;
  // The strip that takes the pointer while the bar is interactive.
  Rect hotZone() const;

  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;
  void handleEvent(const PointerEvent& event, const HitTestEntry& entry,
                   PointerDispatch& dispatch) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void markChanged();
  void listen(std::shared_ptr<ScrollPosition> position);
  void positionChanged();

  std::shared_ptr<ScrollPosition> position_{};
  ChangeNotifier::ListenerId listenerId_ = 0;
  double lastPixels_ = 0, lastCorrection_ = 0;
  ScrollbarTrack track_{};
  Look look_{};
  Input input_{};
  GestureArena* arena_ = nullptr;
  int pointer_ = -1;              // the press being handled, -1 when none
  Rect paintedThumb_{};           // where the last paint drew the thumb (empty: none)
  bool markedSincePaint_ = true;  // marked since the last paint
};

class Scrollbar final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::shared_ptr<ScrollPosition> position{};
    Axis axis = Axis::vertical;
    bool reverse = false;  // offset 0 at the bottom (right): the thumb starts there
    WidgetPtr child{};
  };
  explicit Scrollbar(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
