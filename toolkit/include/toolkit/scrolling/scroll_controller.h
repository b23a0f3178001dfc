// Scroll positions and controllers: where a scrollable is, how far it can go, and the handle an
// app keeps to read and move it. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/future.h"
#include "toolkit/shell/animation.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/widgets/rendering/flex.h"  // Axis

namespace toolkit {

// The scroll offset of one scrollable and the range it may take. Offsets grow away from the
// leading edge (the top, or the bottom of a reversed list). Listeners hear every change of
// pixels and of the extents once layout has measured them.
class ScrollPosition final : public ChangeNotifier {
 public:
  explicit ScrollPosition(double initialPixels = 0);
  ~ScrollPosition() override;

  double pixels() const { return pixels_; }
  double minScrollExtent() const { return min_; }
  // Exact once the far end has been laid out; an estimate from the average item extent before.
  double maxScrollExtent() const { return max_; }
  double viewportDimension() const { return viewport_; }
  // True while maxScrollExtent is an estimate (a lazy list has not measured every child).
  bool extentIsEstimated() const { return estimated_; }
  // The sum of every correctBy so far: offset changes that moved nothing on screen.
  double totalCorrection() const { return totalCorrection_; }
  // False until the viewport has been laid out once.
  bool hasContentDimensions() const { return haveDimensions_; }
  bool outOfRange() const { return pixels_ < min_ || pixels_ > max_; }
  bool atEdge() const { return pixels_ == min_ || pixels_ == max_; }
  double extentBefore() const { return std::max(0.0, pixels_ - min_); }
  double extentAfter() const { return std::max(0.0, max_ - pixels_); }

  // Moves to `value` clamped into the range (once it is known); stops an animation.
  void jumpTo(double value);
  // Runs to `value` (clamped) over `duration` on `curve`. The future completes when the run
  // ends, also when it was interrupted by another jump, animation or user scroll. Needs a
  // WidgetsBinding; with a zero duration it jumps.
  Future<void> animateTo(double value, Duration duration, const Curve& curve = curves::easeOut);
  bool isAnimating() const { return ticker_ && ticker_->isActive(); }

  // --- for scrollables and viewports ---
  // User scrolling by `delta` (in offset units); the part that would pass an end is not applied
  // and is returned (negative: before the start).
  double applyUserOffset(double delta);
  // Layout measured the viewport and the content. Pixels outside the new range are pulled in;
  // listeners are told after the frame so that no build runs inside layout. `estimated`: the
  // extent comes from an average of the children measured so far.
  void applyDimensions(double viewport, double minExtent, double maxExtent, bool estimated = false);
  // Layout found its estimate of where the content starts was off by `delta` and moved the
  // content; the offset moves with it so that nothing on screen jumps (told after the frame).
  void correctBy(double delta);
  // Before the first layout: start `page` viewport lengths in (page views).
  void startAtPage(double page) { startPage_ = page; }

 private:
  void setPixels(double value);
  void stopAnimation();
  void notifyAfterFrame();
  double clampToRange(double v) const;

  double pixels_ = 0;
  double min_ = 0, max_ = 0, viewport_ = 0;
  bool haveDimensions_ = false;
  bool estimated_ = false;
  double totalCorrection_ = 0;
  bool notifyPending_ = false;
  double startPage_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);

  struct Run {
    double from = 0, to = 0;
    Duration duration{};
    Curve curve;
    std::shared_ptr<Completer<void>> done;
  };
  Run run_{};
  std::unique_ptr<Ticker> ticker_{};
};

// The app's handle on one or more scrollables (usually one). Keep it in a State (as a
// shared_ptr handed to the scroll view's props). Listeners hear every change of every attached
// position.
class ScrollController : public ChangeNotifier {
 public:
  explicit ScrollController(double initialScrollOffset = 0)
      : initialScrollOffset_(initialScrollOffset) {}
  ~ScrollController() override;

  double initialScrollOffset() const { return initialScrollOffset_; }
  // True while at least one scrollable uses this controller.
  bool hasClients() const { return !positions_.empty(); }
  const std::vector<std::shared_ptr<ScrollPosition>>& positions() const { return positions_; }
  // The single attached position; throws std::logic_error when none or several are attached.
  ScrollPosition& position() const;
  // position().pixels(); throws as position() does.
  double offset() const { return position().pixels(); }

  // Every attached position jumps / animates. Without clients jumpTo does nothing and
  // animateTo returns a completed future.
  void jumpTo(double value);
  Future<void> animateTo(double value, Duration duration, const Curve& curve = curves::easeOut);

  // --- for scrollables ---
  virtual std::shared_ptr<ScrollPosition> createPosition();
  void attach(std::shared_ptr<ScrollPosition> position);
  void detach(const std::shared_ptr<ScrollPosition>& position);

 protected:
  double initialScrollOffset_ = 0;

 private:
  std::vector<std::shared_ptr<ScrollPosition>> positions_{};
  std::vector<ChangeNotifier::ListenerId> listenerIds_{};
};

}  // namespace toolkit
