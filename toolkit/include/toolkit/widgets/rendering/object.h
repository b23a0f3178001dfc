// The render tree's base: parent/child links, dirty layout and paint marking, the pipeline
// that flushes layout, and the painting context. Main thread only.
#pragma once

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
  explicit PaintingContext(Canvas& canvas, bool record = true) : canvas_(canvas), record_(record) {}
  // A partial frame: the canvas is clipped to `damage` (device pixels), and a child that did
  // not change, is painted where it was and covers none of the damage is not painted at all.
  PaintingContext(Canvas& canvas, std::span<const Rect> damage)
      : canvas_(canvas), damage_(damage.begin(), damage.end()), partial_(true) {}
  Canvas& canvas() { return canvas_; }
  // Paints the child with its top-left corner at offset (in the current canvas coordinates).
  void paintChild(RenderObject& child, Offset offset);
  // What changed objects cover now, or covered before they moved, outside the damage of a
  // partial frame: the frame must repaint it as well.
  const std::vector<Rect>& overflow() const { return overflow_; }

 private:
  void paintGuarded(RenderObject& child, Offset offset);
  bool touchesDamage(const Rect& r) const;
  bool insideDamage(const Rect& r) const;

  Canvas& canvas_;
  std::vector<Rect> damage_{};
  bool partial_ = false;
  bool record_ = true;
  std::vector<Rect> overflow_{};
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
  bool isRelayoutBoundary_ = false;
  bool inLayoutList_ = false;

 private:
  // Where and what the last paint of this object (with its descendants) covered.
  struct PaintRecord {
    Rect covered{};  // device pixels, within the tree's clips
    Matrix matrix{};
    Offset offset{};
    Rect clip{};  // the tree's clips around it (device pixels)
    bool valid = false;
  };
  PaintRecord painted_{};
  bool needsPaint_ = true;         // marked since it was last painted (or never painted)
  bool subtreeNeedsPaint_ = true;  // it or a descendant is

  void redepthChildren();
  std::shared_ptr<char> alive_{};
};

}  // namespace toolkit
