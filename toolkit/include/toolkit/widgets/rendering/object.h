// The render tree's base: parent/child links, dirty layout and paint marking, the pipeline
// that flushes layout, and the painting context. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/painting/canvas.h"
#include "toolkit/widgets/framework/function_ref.h"

namespace toolkit {

class RenderObject;

// Owns the list of render objects whose layout is dirty and the "something must repaint" flag.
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

 private:
  std::vector<RenderObject*> nodesNeedingLayout_{};
  bool needsPaint_ = false;
  bool flushing_ = false;
};

// Where render objects paint; children are painted through paintChild so that an error in one
// is reported and the rest of the frame still paints.
class PaintingContext {
 public:
  explicit PaintingContext(Canvas& canvas) : canvas_(canvas) {}
  Canvas& canvas() { return canvas_; }
  // Paints the child with its top-left corner at offset (in the current canvas coordinates).
  void paintChild(RenderObject& child, Offset offset);

 private:
  Canvas& canvas_;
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
  // Appearance changed without a change of size.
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
  // Re-runs layout with the constraints of the last layout (relayout boundaries only).
  virtual void layoutWithoutResize() = 0;

  RenderObject* parent_ = nullptr;
  PipelineOwner* owner_ = nullptr;
  int depth_ = 0;
  bool needsLayout_ = true;
  bool isRelayoutBoundary_ = false;
  bool inLayoutList_ = false;

 private:
  void redepthChildren();
  std::shared_ptr<char> alive_{};
};

}  // namespace toolkit
