/*
 * Widgets that mostly create one render box each and copy their props into it. createRenderObject
 * builds the box and immediately runs updateRenderObject on it, so the first build and later
 * rebuilds go through the same setters, which skip work when values are unchanged. Visibility and
 * the SizedBox factories compose other widgets instead of creating a render object, and
 * makeErrorWidget wraps a message in an ErrorBox.
 */
#include "toolkit/widgets/widgets/basic.h"

#include "toolkit/widgets/framework/error_widget.h"
#include "toolkit/widgets/widgets/pointer.h"

namespace toolkit {

namespace {
template <class R>
std::unique_ptr<RenderObject> created(const RenderObjectWidget& w, BuildContext& ctx) {
  // Updating right after creation means props reach the render box through one code path only.
  auto r = std::make_unique<R>();
  w.updateRenderObject(ctx, *r);
  return r;
}
}  // namespace

#define TOOLKIT_CREATE_WITH(Name, RenderType)                                       \
  std::unique_ptr<RenderObject> Name::createRenderObject(BuildContext& ctx) const { \
    return created<RenderType>(*this, ctx);                                         \
  }

TOOLKIT_CREATE_WITH(Padding, RenderPadding)
void Padding::updateRenderObject(BuildContext&, RenderObject& ro) const {
  // The static_cast assumes ro is the render box this widget type created.
  static_cast<RenderPadding&>(ro).setPadding(props.padding);
}

TOOLKIT_CREATE_WITH(Align, RenderPositionedBox)
void Align::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderPositionedBox&>(ro).configure(props.alignment, props.widthFactor,
                                                  props.heightFactor);
}

TOOLKIT_CREATE_WITH(Center, RenderPositionedBox)
void Center::updateRenderObject(BuildContext&, RenderObject& ro) const {
  // Behaves as Align with the alignment fixed to the center.
  static_cast<RenderPositionedBox&>(ro).configure(Alignment::center(), props.widthFactor,
                                                  props.heightFactor);
}

TOOLKIT_CREATE_WITH(SizedBox, RenderConstrainedBox)
void SizedBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderConstrainedBox&>(ro).setAdditionalConstraints(
      BoxConstraints::tightFor(props.width.value_or(-1), props.height.value_or(-1)));
}

std::shared_ptr<const SizedBox> SizedBox::shrink(WidgetPtr child) {
  return make<SizedBox>({.width = 0, .height = 0, .child = std::move(child)});
}
std::shared_ptr<const SizedBox> SizedBox::expand(WidgetPtr child) {
  return make<SizedBox>({.width = kInfinity, .height = kInfinity, .child = std::move(child)});
}
std::shared_ptr<const SizedBox> SizedBox::square(double side, WidgetPtr child) {
  return make<SizedBox>({.width = side, .height = side, .child = std::move(child)});
}

TOOLKIT_CREATE_WITH(ConstrainedBox, RenderConstrainedBox)
void ConstrainedBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderConstrainedBox&>(ro).setAdditionalConstraints(props.constraints);
}

TOOLKIT_CREATE_WITH(LimitedBox, RenderLimitedBox)
void LimitedBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderLimitedBox&>(ro).setLimits(props.maxWidth, props.maxHeight);
}

TOOLKIT_CREATE_WITH(AspectRatio, RenderAspectRatio)
void AspectRatio::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderAspectRatio&>(ro).setAspectRatio(props.aspectRatio);
}

TOOLKIT_CREATE_WITH(FittedBox, RenderFittedBox)
void FittedBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderFittedBox&>(ro).configure(props.fit, props.alignment, props.clip);
}

TOOLKIT_CREATE_WITH(UnconstrainedBox, RenderConstraintsTransformBox)
void UnconstrainedBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  RenderConstraintsTransformBox::Transform t;
  // constrainedAxis keeps the parent's bound on that axis only, and the other axis is
  // unconstrained. For example, horizontal keeps the width limits and frees the height.
  t.unconstrainedWidth = props.constrainedAxis != Axis::horizontal;
  t.unconstrainedHeight = props.constrainedAxis != Axis::vertical;
  static_cast<RenderConstraintsTransformBox&>(ro).configure(t, props.alignment, props.clip);
}

TOOLKIT_CREATE_WITH(OverflowBox, RenderConstraintsTransformBox)
void OverflowBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  RenderConstraintsTransformBox::Transform t;
  t.minWidth = props.minWidth;
  t.maxWidth = props.maxWidth;
  t.minHeight = props.minHeight;
  t.maxHeight = props.maxHeight;
  // OverflowBox always takes the parent's biggest size and never clips, while the child gets the
  // overridden min and max values.
  t.sizeToChild = false;
  static_cast<RenderConstraintsTransformBox&>(ro).configure(t, props.alignment, false);
}

TOOLKIT_CREATE_WITH(Opacity, RenderOpacity)
void Opacity::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderOpacity&>(ro).setOpacity(props.opacity);
}

TOOLKIT_CREATE_WITH(Offstage, RenderOffstage)
void Offstage::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderOffstage&>(ro).setOffstage(props.offstage);
}

TOOLKIT_CREATE_WITH(ColoredBox, RenderColoredBox)
void ColoredBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderColoredBox&>(ro).setColor(props.color);
}

TOOLKIT_CREATE_WITH(DecoratedBox, RenderDecoratedBox)
void DecoratedBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderDecoratedBox&>(ro).setDecoration(props.decoration, props.position);
}

std::unique_ptr<RenderObject> ClipRect::createRenderObject(BuildContext&) const {
  // The clip shape is fixed at creation, so ClipRect and ClipOval have nothing to update.
  return std::make_unique<RenderClip>(ClipShape::rect);
}
void ClipRect::updateRenderObject(BuildContext&, RenderObject&) const {}

std::unique_ptr<RenderObject> ClipRRect::createRenderObject(BuildContext& ctx) const {
  // The rrect shape also needs its radius, so the update runs once at creation.
  auto r = std::make_unique<RenderClip>(ClipShape::rrect);
  updateRenderObject(ctx, *r);
  return r;
}
void ClipRRect::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderClip&>(ro).setBorderRadius(props.borderRadius);
}

std::unique_ptr<RenderObject> ClipOval::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderClip>(ClipShape::oval);
}
void ClipOval::updateRenderObject(BuildContext&, RenderObject&) const {}

std::unique_ptr<RenderObject> IntrinsicWidth::createRenderObject(BuildContext&) const {
  // true selects the width axis; IntrinsicHeight passes false for the height axis.
  return std::make_unique<RenderIntrinsicSize>(true);
}
void IntrinsicWidth::updateRenderObject(BuildContext&, RenderObject&) const {}

std::unique_ptr<RenderObject> IntrinsicHeight::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderIntrinsicSize>(false);
}
void IntrinsicHeight::updateRenderObject(BuildContext&, RenderObject&) const {}

#undef TOOLKIT_CREATE_WITH

WidgetPtr Visibility::build(BuildContext&) const {
  // The wrappers stay the same while toggling so that the child keeps its element and state.
  if (props.maintainSize) {
    // With maintainSize, the child stays laid out, opacity 0 hides it, and IgnorePointer stops its
    // hits.
    return make<IgnorePointer>(
        {.ignoring = !props.visible,
         .child = make<Opacity>({.opacity = props.visible ? 1.0 : 0.0, .child = props.child})});
  }
  // With maintainState, the child stays in the tree offstage, where it takes no space and gets no
  // paint or hits.
  if (props.maintainState)
    return make<Offstage>({.offstage = !props.visible, .child = props.child});
  if (props.visible) return props.child;
  // Without either flag, hiding drops the child entirely, and the replacement or a zero-size box
  // takes its place.
  return props.replacement ? props.replacement : SizedBox::shrink();
}

std::unique_ptr<RenderObject> ErrorBox::createRenderObject(BuildContext&) const {
  // The message is handed to the render box when it is created.
  return std::make_unique<RenderErrorBox>(props.message);
}

WidgetPtr makeErrorWidget(std::string message) {
  return make<ErrorBox>({.message = std::move(message)});
}

}  // namespace toolkit
