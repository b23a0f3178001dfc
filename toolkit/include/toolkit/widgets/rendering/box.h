// Render boxes: layout with box constraints, intrinsic sizes, hit testing and event delivery.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/widgets/gestures/events.h"
#include "toolkit/widgets/rendering/constraints.h"
#include "toolkit/widgets/rendering/object.h"

namespace toolkit {

class RenderBox;
class PointerDispatch;

enum class FlexFit { tight, loose };

// What a parent stores on each child: its offset and the data of the layouts that need more
// (flex factor, stack position).
struct BoxParentData {
  Offset offset{};
  int flex = 0;
  FlexFit fit = FlexFit::tight;
  std::optional<double> left{}, top{}, right{}, bottom{}, width{}, height{};
  bool isPositioned() const { return left || top || right || bottom || width || height; }
};

// One box that a pointer position hit, with the mapping from window to its coordinates.
struct HitTestEntry {
  RenderBox* target = nullptr;
  std::weak_ptr<void> alive{};  // expired once the box is destroyed
  Offset origin;                // window position of the box's (0, 0)
  double scale = 1;             // box units per window unit are 1 / scale

  bool isAlive() const { return !alive.expired(); }
  Offset toLocal(Offset global) const { return (global - origin) * (1 / scale); }
};

// The boxes under a position, topmost (deepest) first.
class HitTestResult {
 public:
  explicit HitTestResult(Offset globalPosition = {}) : globalPosition_(globalPosition) {}
  // Records target, hit at `local` in its own coordinates.
  void add(RenderBox& target, Offset local);
  const std::vector<HitTestEntry>& path() const { return path_; }
  Offset globalPosition() const { return globalPosition_; }
  // Boxes that scale their child adjust the accumulated scale around the child's hit test.
  double scale = 1;

 private:
  Offset globalPosition_{};
  std::vector<HitTestEntry> path_{};
};

enum class HitTestBehavior {
  deferToChild,  // hit only where a child is hit
  opaque,        // hit anywhere inside; boxes behind are not hit
  translucent,   // receives events anywhere inside, and boxes behind are hit too
};

class RenderBox : public RenderObject {
 public:
  Size size() const { return size_; }
  bool hasSize() const { return hasSize_; }
  const BoxConstraints& constraints() const { return constraints_; }
  Offset offset() const { return parentData.offset; }

  // Lays out under c. With parentUsesSize false the parent promises not to read size(), which
  // makes this box a relayout boundary. Skips the work when clean and c did not change.
  void layout(const BoxConstraints& c, bool parentUsesSize = false);

  // Intrinsic sizes (for layouts that size children to content, e.g. flexible text).
  double getMinIntrinsicWidth(double height) const { return computeMinIntrinsicWidth(height); }
  double getMaxIntrinsicWidth(double height) const { return computeMaxIntrinsicWidth(height); }
  double getMinIntrinsicHeight(double width) const { return computeMinIntrinsicHeight(width); }
  double getMaxIntrinsicHeight(double width) const { return computeMaxIntrinsicHeight(width); }

  // Adds itself (and hit descendants) when position (local) is inside; true when hit.
  virtual bool hitTest(HitTestResult& result, Offset position);
  // A pointer event for this box (it was hit on down, or the route of its pointer continues).
  virtual void handleEvent(const PointerEvent& event, const HitTestEntry& entry,
                           PointerDispatch& dispatch) {
    (void)event;
    (void)entry;
    (void)dispatch;
  }

  // True when paint() covers every pixel of the box with opaque colour, so that nothing painted
  // under it shows (the frame does not clear the window under such a root). False unless known.
  virtual bool paintsOpaqueCover() const { return false; }

  // The top-left corner in window coordinates (sums parent offsets).
  Offset localToGlobal(Offset local = {}) const;
  Rect globalRect() const { return Rect::fromOffsetSize(localToGlobal(), size_); }

  BoxParentData parentData{};

 protected:
  // Sets size_ (within constraints()) and lays out children. Default: the smallest size.
  virtual void performLayout() { size_ = constraints().smallest(); }
  virtual bool hitTestSelf(Offset position) {
    (void)position;
    return false;
  }
  virtual bool hitTestChildren(HitTestResult& result, Offset position) {
    (void)result;
    (void)position;
    return false;
  }
  // How this box offsets a child in paint and hit testing beyond parentData (e.g. scrolling).
  virtual Offset childPaintOffset(const RenderBox& child) const { return child.offset(); }
  virtual double computeMinIntrinsicWidth(double height) const;
  virtual double computeMaxIntrinsicWidth(double height) const;
  virtual double computeMinIntrinsicHeight(double width) const;
  virtual double computeMaxIntrinsicHeight(double width) const;

  void layoutWithoutResize() override;

  Size size_{};

 private:
  void runLayout();
  BoxConstraints constraints_{};
  bool hasSize_ = false;
};

// A box with one optional child that by default takes the child's size and paints it at (0, 0).
class RenderProxyBox : public RenderBox {
 public:
  RenderBox* child() const { return child_; }
  void setChild(RenderBox* child);
  void visitChildren(FunctionRef<void(RenderObject&)> visitor) const override {
    if (child_) visitor(*child_);
  }
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

  RenderBox* child_ = nullptr;
};

// A proxy box whose hit testing follows a HitTestBehavior.
class RenderProxyBoxWithHitTestBehavior : public RenderProxyBox {
 public:
  explicit RenderProxyBoxWithHitTestBehavior(HitTestBehavior b = HitTestBehavior::deferToChild)
      : behavior_(b) {}
  void setBehavior(HitTestBehavior b) { behavior_ = b; }
  HitTestBehavior behavior() const { return behavior_; }
  bool hitTest(HitTestResult& result, Offset position) override;

 protected:
  bool hitTestSelf(Offset) override { return behavior_ == HitTestBehavior::opaque; }
  HitTestBehavior behavior_{};
};

// A box with an ordered list of children (first is painted first, hit tested last).
class RenderMultiChildBox : public RenderBox {
 public:
  const std::vector<RenderBox*>& children() const { return children_; }
  // Replaces the child list, adopting new children and dropping removed ones.
  void setChildren(std::vector<RenderBox*> children);
  void insertChild(RenderBox& child, size_t index);
  void removeChild(RenderBox& child);
  void visitChildren(FunctionRef<void(RenderObject&)> visitor) const override;
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  bool hitTestChildren(HitTestResult& result, Offset position) override;
  std::vector<RenderBox*> children_{};
};

}  // namespace toolkit
