// Single-child boxes: sizing, padding, alignment, painting effects and clips.
#pragma once

#include <optional>

#include "toolkit/widgets/rendering/alignment.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/rendering/decoration.h"

namespace toolkit {

// Adds constraints (enforced within the parent's) to the child.
class RenderConstrainedBox final : public RenderProxyBox {
 public:
  explicit RenderConstrainedBox(BoxConstraints additional = {}) : additional_(additional) {}
  void setAdditionalConstraints(const BoxConstraints& c);

 protected:
  void performLayout() override;
  double computeMinIntrinsicWidth(double h) const override;
  double computeMaxIntrinsicWidth(double h) const override;
  double computeMinIntrinsicHeight(double w) const override;
  double computeMaxIntrinsicHeight(double w) const override;

 private:
  BoxConstraints additional_{};
};

// Caps an unbounded axis (inside rows, columns and scroll views).
class RenderLimitedBox final : public RenderProxyBox {
 public:
  void setLimits(double maxWidth, double maxHeight);

 protected:
  void performLayout() override;

 private:
  double maxWidth_ = kInfinity, maxHeight_ = kInfinity;
};

class RenderPadding final : public RenderProxyBox {
 public:
  void setPadding(const EdgeInsets& p);

 protected:
  void performLayout() override;
  double computeMinIntrinsicWidth(double h) const override;
  double computeMaxIntrinsicWidth(double h) const override;
  double computeMinIntrinsicHeight(double w) const override;
  double computeMaxIntrinsicHeight(double w) const override;

 private:
  EdgeInsets padding_{};
};

// Aligns the child within itself; as large as allowed, or the child's size times a factor.
class RenderPositionedBox final : public RenderProxyBox {
 public:
  void configure(Alignment a, std::optional<double> widthFactor,
                 std::optional<double> heightFactor);

 protected:
  void performLayout() override;

 private:
  Alignment alignment_{};
  std::optional<double> widthFactor_{}, heightFactor_{};
};

class RenderAspectRatio final : public RenderProxyBox {
 public:
  // ratio = width / height; must be positive (clamped to a tiny positive value otherwise).
  void setAspectRatio(double ratio);

 protected:
  void performLayout() override;

 private:
  double ratio_ = 1;
};

enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };
// The size to paint a source of `input` size in `output` under a fit.
Size applyBoxFit(BoxFit fit, Size input, Size output);

// Scales and positions the child (laid out unconstrained) to fit itself.
class RenderFittedBox final : public RenderProxyBox {
 public:
  void configure(BoxFit fit, Alignment alignment, bool clip);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;

 private:
  double scaleX() const;
  double scaleY() const;
  Offset childOrigin() const;
  BoxFit fit_ = BoxFit::contain;
  Alignment alignment_{};
  bool clip_ = false;
};

// Lays the child out with other constraints than its own (unconstrained or overflowing) and
// aligns it; what falls outside is clipped when asked.
class RenderConstraintsTransformBox final : public RenderProxyBox {
 public:
  struct Transform {
    std::optional<double> minWidth{}, maxWidth{}, minHeight{}, maxHeight{};  // overrides
    bool unconstrainedWidth = false, unconstrainedHeight = false;
    bool sizeToChild = true;  // false: as big as the parent allows (overflow box)
  };
  void configure(Transform t, Alignment alignment, bool clip);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;

 private:
  Transform transform_{};
  Alignment alignment_{};
  bool clip_ = false;
};

class RenderOpacity final : public RenderProxyBox {
 public:
  void setOpacity(double o);
  void paint(PaintingContext& context, Offset offset) override;

 private:
  double opacity_ = 1;
};

// Laid out but neither painted nor hit while offstage; takes no space then.
class RenderOffstage final : public RenderProxyBox {
 public:
  void setOffstage(bool o);
  void paint(PaintingContext& context, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 protected:
  void performLayout() override;

 private:
  bool offstage_ = true;
};

class RenderColoredBox final : public RenderProxyBoxWithHitTestBehavior {
 public:
  RenderColoredBox() : RenderProxyBoxWithHitTestBehavior(HitTestBehavior::opaque) {}
  void setColor(Color c);
  void paint(PaintingContext& context, Offset offset) override;
  bool paintsOpaqueCover() const override;

 private:
  Color color_ = colors::transparent;
};

enum class DecorationPosition { background, foreground };

class RenderDecoratedBox final : public RenderProxyBox {
 public:
  void setDecoration(const BoxDecoration& d, DecorationPosition position);
  void paint(PaintingContext& context, Offset offset) override;
  bool paintsOpaqueCover() const override;

 protected:
  bool hitTestSelf(Offset position) override { return decoration_.hitTest(size_, position); }

 private:
  BoxDecoration decoration_{};
  DecorationPosition position_ = DecorationPosition::background;
};

enum class ClipShape { rect, rrect, oval };

class RenderClip final : public RenderProxyBox {
 public:
  explicit RenderClip(ClipShape shape) : shape_(shape) {}
  void setBorderRadius(const BorderRadius& r);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  bool hitTestChildren(HitTestResult& result, Offset position) override;

 private:
  ClipShape shape_{};
  BorderRadius radius_{};
};

// Sizes the child to its intrinsic width or height (dialog buttons of equal width etc.).
class RenderIntrinsicSize final : public RenderProxyBox {
 public:
  explicit RenderIntrinsicSize(bool width) : width_(width) {}

 protected:
  void performLayout() override;

 private:
  bool width_{};
};

// Shown in place of a widget whose build failed: a red box with the message.
class RenderErrorBox final : public RenderBox {
 public:
  explicit RenderErrorBox(std::string message);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  bool hitTestSelf(Offset) override { return true; }

 private:
  std::string message_{};
};

}  // namespace toolkit
