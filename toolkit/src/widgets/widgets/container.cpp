#include "toolkit/widgets/widgets/container.h"

#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/media_query.h"
#include "toolkit/widgets/widgets/safe_area.h"

namespace toolkit {

// Wraps the child inside out: a filler when there is no child, then Align, Padding (the explicit
// padding plus the decoration's padding), ColoredBox, a clip, the decoration, the foreground
// decoration, ConstrainedBox and finally the margin. Each optional prop adds its wrapper only when
// it is set.
WidgetPtr Container::build(BuildContext&) const {
  const Props& p = props;
  WidgetPtr current = p.child;
  std::optional<BoxConstraints> constraints = p.constraints;
  // A missing dimension is passed as -1. For example, width 100 with no height and no constraints
  // gives BoxConstraints::tightFor(100, -1).
  if (p.width || p.height) {
    const double w = p.width.value_or(-1), h = p.height.value_or(-1);
    constraints = constraints ? constraints->tighten(w, h) : BoxConstraints::tightFor(w, h);
  }
  // Without a child a container fills a bounded parent and shrinks in an unbounded one.
  if (!current && (!constraints || !constraints->isTight())) {
    current = make<LimitedBox>(
        {.maxWidth = 0,
         .maxHeight = 0,
         .child = make<ConstrainedBox>({.constraints = BoxConstraints::expand()})});
  }
  if (p.alignment) current = make<Align>({.alignment = *p.alignment, .child = current});
  EdgeInsets padding = p.padding.value_or(EdgeInsets{});
  // The two paddings are summed: padding 8 plus a decoration padding of 2 on each side gives 10 on
  // each side.
  if (p.decoration) padding = padding + p.decoration->padding();
  if (padding != EdgeInsets{}) current = make<Padding>({.padding = padding, .child = current});
  if (p.color) current = make<ColoredBox>({.color = *p.color, .child = current});
  // Clipping needs a decoration: a circle shape gives an oval clip, and any other shape clips to
  // the decoration's borderRadius.
  if (p.clip && p.decoration) {
    if (p.decoration->shape == BoxShape::circle) {
      current = make<ClipOval>({.child = current});
    } else {
      current = make<ClipRRect>({.borderRadius = p.decoration->borderRadius, .child = current});
    }
  }
  if (p.decoration) current = make<DecoratedBox>({.decoration = *p.decoration, .child = current});
  if (p.foregroundDecoration) {
    current = make<DecoratedBox>({.decoration = *p.foregroundDecoration,
                                  .position = DecorationPosition::foreground,
                                  .child = current});
  }
  // The constraints wrap the padding and decorations, so width and height include them. The margin
  // is added outside that size.
  if (constraints) current = make<ConstrainedBox>({.constraints = *constraints, .child = current});
  if (p.margin) current = make<Padding>({.padding = *p.margin, .child = current});
  return current;
}

WidgetPtr SafeArea::build(BuildContext& context) const {
  const MediaQueryData& mq = MediaQuery::of(context);
  const Props& p = props;
  const EdgeInsets& in = mq.padding;
  // An enabled side uses the larger of the inset and the minimum, and a disabled side uses only
  // the minimum. For example, inset top 24 with minimum 8 gives 24 when top is on and 8 when it is
  // off.
  const EdgeInsets padding{p.left ? std::max(in.left, p.minimum.left) : p.minimum.left,
                           p.top ? std::max(in.top, p.minimum.top) : p.minimum.top,
                           p.right ? std::max(in.right, p.minimum.right) : p.minimum.right,
                           p.bottom ? std::max(in.bottom, p.minimum.bottom) : p.minimum.bottom};
  MediaQueryData inner = mq;
  // Sides padded here are zeroed for descendants, so a SafeArea further down sees no inset for
  // them. Sides left unpadded keep their inset.
  inner.padding = {p.left ? 0 : in.left, p.top ? 0 : in.top, p.right ? 0 : in.right,
                   p.bottom ? 0 : in.bottom};
  return make<Padding>(
      {.padding = padding, .child = make<MediaQuery>({.data = inner, .child = p.child})});
}

}  // namespace toolkit
