// The render tree's base: parent/child links, dirty layout and paint marking, the pipeline
// that flushes layout, and the painting context. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "toolkit/painting/canvas.h"
#include "toolkit/widgets/framework/function_ref.h"

namespace toolkit {

class RenderObject;

// Owns the list of render objects whose layout is dirty, the "something must repaint" flag and
// the damage: the device-pixel rects where what was painted last is no longer right.
class PipelineOwner {
 public:
  // Called when layout or paint becomes dirty (schedule a frame).
  std::function<void()> onNeedVisualUpdate{};

  // Lays out every dirty relayout boundary, shallowest first.
  void flushLayout();
  bool needsLayout() const { return !nodesNeedingLayout_.empty(); }
  bool needsPaint() const { return needsPaint_; }
  void clearNeedsPaint() { needsPaint_ = false; }

  // --- render object protocol ---
  void addNodeNeedingLayout(RenderObject& node);
  void removeNodeNeedingLayout(RenderObject& node);
  void requestPaint();

  // --- damage (device pixels of the last painted frame) ---
  void addDamage(const Rect& deviceRect);
  // The damage since the last take, as a few rects (overlapping ones are merged).
  std::vector<Rect> takeDamage();

 private:
  std::vector<RenderObject*> nodesNeedingLayout_{};
  std::vector<Rect> damage_{};
  bool needsPaint_ = false;
  bool flushing_ = false;
};

// Where render objects paint; children are painted through paintChild so that an error in one
// is reported and the rest of the frame still paints. paintChild also records what each object
// covered, which is what a later change of it damages.
class PaintingContext {
 public:
  // A whole frame. With `record` false, what objects cover and whether they changed is left
  // as it was (a second picture of the same frame, for checks).
  explicit PaintingContext(Canvas& canvas, bool record = true);
  // A partial frame: the canvas is clipped to `damage` (device pixels), and a child that did
  // not change, is painted where it was and covers none of the damage is not painted at all.
  PaintingContext(Canvas& canvas, std::span<const Rect> damage);
  Canvas& canvas() { return canvas_; }
  // Paints the child with its top-left corner at offset (in the current canvas coordinates).
  void paintChild(RenderObject& child, Offset offset);
  // Runs `draw` in place of the child's own paint, for a parent that knows what the child
  // would show (a sheen through an opaque shape): what `draw` covers counts as the child's, so
  // the child's later marks repaint it.
  void paintChildAs(RenderObject& child, Offset offset, FunctionRef<void()> draw);
  // Counts the tree's clips as covered by the object painting now, though it drew nothing there
  // (a viewport, whose scroll moves everything it shows, gaps and padding too): a change of
  // its whole appearance damages all of it.
  void claimClip();
  // What changed objects cover now, or covered before they moved, outside the damage of a
  // partial frame: the frame must repaint it as well.
  const std::vector<Rect>& overflow() const { return overflow_; }

 private:
  void paintGuarded(RenderObject& child, Offset offset);
  bool touchesDamage(const Rect& r) const;
  bool insideDamage(const Rect& r) const;
  void paintRecorded(RenderObject& child, Offset offset, FunctionRef<void()> paint, bool ownPaint);
  static void clearPaintMarks(RenderObject& o);
  void mustRepaint(const Rect& r);
  void forgetUnpaintedChildren(RenderObject& parent);

  Canvas& canvas_;
  std::vector<Rect> damage_{};
  bool partial_ = false;
  bool record_ = true;
  std::vector<Rect> overflow_{};
  // Per object being painted, innermost last: what its children cover (the canvas's ink holds
  // only what the object draws itself).
  std::vector<Rect> childrenInk_ = std::vector<Rect>(1);
  // Tells this context's paints from those of earlier ones.
  std::uint64_t pass_ = 0;
};

class RenderObject {
 public:
  RenderObject() = default;
  virtual ~RenderObject();
  RenderObject(const RenderObject&) = delete;
  RenderObject& operator=(const RenderObject&) = delete;

  RenderObject* parent() const { return parent_; }
  int depth() const { return depth_; }
  PipelineOwner* owner() const { return owner_; }
  bool attached() const { return owner_ != nullptr; }
  bool needsLayout() const { return needsLayout_; }
  bool isRelayoutBoundary() const { return isRelayoutBoundary_; }

  // Layout of this object is stale: re-layout it (and, unless it is a relayout boundary, its
  // parent) in the next frame.
  void markNeedsLayout();
  // Appearance changed without a change of size: the next frame repaints what this object
  // covered when it was last painted, and what it covers then.
  void markNeedsPaint();
  // Only what this object draws itself may have changed (its layout did), not how its
  // descendants look: the next frame repaints what it drew itself, before and after. Children
  // that moved repaint where they were and are.
  void markNeedsOwnPaint();

  virtual void visitChildren(FunctionRef<void(RenderObject&)> visitor) const { (void)visitor; }
  // Paints at offset (the object's top-left corner in canvas coordinates).
  virtual void paint(PaintingContext& context, Offset offset) {
    (void)context;
    (void)offset;
  }
  std::string typeName() const;

  // A token that expires when this object is destroyed (lets pointer routes outlive it safely).
  std::weak_ptr<void> aliveToken();

  // --- tree protocol ---
  void adoptChild(RenderObject& child);
  void dropChild(RenderObject& child);
  void attach(PipelineOwner& owner);
  void detach();
  // For the root: queue the first layout.
  void scheduleInitialLayout();

 protected:
  friend class PipelineOwner;
  friend class PaintingContext;
  // Re-runs layout with the constraints of the last layout (relayout boundaries only).
  virtual void layoutWithoutResize() = 0;

  RenderObject* parent_ = nullptr;
  PipelineOwner* owner_ = nullptr;
  int depth_ = 0;
  bool needsLayout_ = true;
  // Marked for layout itself (a property, a child added or dropped), not only for a child's.
  bool layoutMarkedItself_ = true;
  bool isRelayoutBoundary_ = false;
  bool inLayoutList_ = false;

 private:
  // Where and what the last paint of this object (with its descendants) covered.
  struct PaintRecord {
    Rect covered{};  // device pixels, within the tree's clips
    Rect own{};      // what it drew itself, without its descendants
    Matrix matrix{};
    Offset offset{};
    Rect clip{};             // the tree's clips around it (device pixels)
    std::uint64_t pass = 0;  // the painting context that last painted or kept it
    bool valid = false;
  };
  PaintRecord painted_{};
  bool needsPaint_ = true;         // marked since it was last painted (or never painted)
  bool needsOwnPaint_ = false;     // its own drawing may have changed since
  bool subtreeNeedsPaint_ = true;  // it or a descendant is
  void markSubtreeNeedsPaint();
  void markLayoutFromChild();

  void redepthChildren();
  std::shared_ptr<char> alive_{};
};

}  // namespace toolkit
