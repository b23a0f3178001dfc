/*
 * Gives the flex, stack and wrap widgets their render objects and parent data. created<R> builds a
 * fresh render object and configures it through the widget's own updateRenderObject, so a new
 * object and a later update go through the same code. Flexible, Expanded and Positioned write
 * layout fields into the child's parent data. They change the fields only when a value differs,
 * and then mark the parent for layout. Spacer and Positioned::fill compose existing widgets.
 */
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/stack.h"

namespace toolkit {

namespace {
// Requires W::updateRenderObject to accept an R, since the new object is configured before it is
// returned.
template <class R, class W>
std::unique_ptr<RenderObject> created(const W& w, BuildContext& ctx) {
  auto r = std::make_unique<R>();
  w.updateRenderObject(ctx, *r);
  return r;
}

// Casts to RenderBox, so it is only valid on box children. Returning early when nothing changed
// avoids a needless relayout of the parent.
void setFlex(RenderObject& ro, int flex, FlexFit fit) {
  auto& box = static_cast<RenderBox&>(ro);
  if (box.parentData.flex == flex && box.parentData.fit == fit) return;
  box.parentData.flex = flex;
  box.parentData.fit = fit;
  // The parent, not the child, reads flex and fit during its layout, so it is the parent that is
  // marked. A box without a parent only stores the values.
  if (box.parent()) box.parent()->markNeedsLayout();
}
}  // namespace

std::unique_ptr<RenderObject> Flex::createRenderObject(BuildContext& ctx) const {
  return created<RenderFlex>(*this, ctx);
}
void Flex::updateRenderObject(BuildContext&, RenderObject& ro) const {
  // Flex takes its direction from props, while Row and Column below fix the axis to horizontal and
  // vertical.
  static_cast<RenderFlex&>(ro).setConfig({props.direction, props.mainAxisAlignment,
                                          props.mainAxisSize, props.crossAxisAlignment,
                                          props.spacing});
}

std::unique_ptr<RenderObject> Row::createRenderObject(BuildContext& ctx) const {
  return created<RenderFlex>(*this, ctx);
}
void Row::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderFlex&>(ro).setConfig({Axis::horizontal, props.mainAxisAlignment,
                                          props.mainAxisSize, props.crossAxisAlignment,
                                          props.spacing});
}

std::unique_ptr<RenderObject> Column::createRenderObject(BuildContext& ctx) const {
  return created<RenderFlex>(*this, ctx);
}
void Column::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderFlex&>(ro).setConfig({Axis::vertical, props.mainAxisAlignment,
                                          props.mainAxisSize, props.crossAxisAlignment,
                                          props.spacing});
}

void Flexible::applyParentData(RenderObject& ro) const {
  setFlex(ro, props.flex, props.fit);
}
void Expanded::applyParentData(RenderObject& ro) const {
  // Expanded always uses a tight fit, whatever fit the props hold.
  setFlex(ro, props.flex, FlexFit::tight);
}

WidgetPtr Spacer::build(BuildContext&) const {
  // An Expanded around SizedBox::shrink(): it takes its flex share of the main axis with an empty
  // child.
  return make<Expanded>({.flex = props.flex, .child = SizedBox::shrink()});
}

std::unique_ptr<RenderObject> Stack::createRenderObject(BuildContext& ctx) const {
  return created<RenderStack>(*this, ctx);
}
void Stack::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderStack&>(ro).setConfig({props.alignment, props.fit, props.clip});
}

void Positioned::applyParentData(RenderObject& ro) const {
  auto& pd = static_cast<RenderBox&>(ro).parentData;
  // All six fields are compared. Any single difference rewrites them all and triggers one relayout
  // of the parent.
  if (pd.left == props.left && pd.top == props.top && pd.right == props.right &&
      pd.bottom == props.bottom && pd.width == props.width && pd.height == props.height) {
    return;
  }
  pd.left = props.left;
  pd.top = props.top;
  pd.right = props.right;
  pd.bottom = props.bottom;
  pd.width = props.width;
  pd.height = props.height;
  if (ro.parent()) ro.parent()->markNeedsLayout();
}

// Pins all four edges at 0 and leaves width and height unset.
std::shared_ptr<const Positioned> Positioned::fill(WidgetPtr child) {
  return make<Positioned>(
      {.left = 0, .top = 0, .right = 0, .bottom = 0, .child = std::move(child)});
}

std::unique_ptr<RenderObject> Wrap::createRenderObject(BuildContext& ctx) const {
  return created<RenderWrap>(*this, ctx);
}
void Wrap::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderWrap&>(ro).setConfig({props.direction, props.alignment, props.spacing,
                                          props.runAlignment, props.runSpacing,
                                          props.crossAxisAlignment});
}

}  // namespace toolkit
