/*
 * SingleChildScrollView, ListView and GridView each build a Scrollable. Its viewportBuilder makes
 * the viewport once the Scrollable supplies its ScrollPosition. Lists and grids share
 * lazyScrollable and differ only in the LazyLayout they pass. Children given as a list become a
 * builder that indexes a captured copy of that list.
 */
#include "toolkit/scrolling/scroll_view.h"

#include <utility>

#include "toolkit/widgets/widgets/basic.h"
#include "viewport.h"

namespace toolkit {

using scrolling_detail::LazyLayout;
using scrolling_detail::LazyViewport;
using scrolling_detail::SingleChildViewport;

namespace {

// Children given as a list become a builder over that list.
IndexedWidgetBuilder builderFor(const WidgetList& children, const IndexedWidgetBuilder& builder) {
  if (!children.empty()) {
    // The list is captured by value, so the builder works after the props are gone; indices stay
    // within the count taken from its size.
    return [children](BuildContext&, int index) { return children[size_t(index)]; };
  }
  return builder;
}

// A list and a grid scroll the same way and differ only in the layout of their lazily built
// children. `P` is ListView::Props or GridView::Props.
template <class P>
WidgetPtr lazyScrollable(const P& p, int count, IndexedWidgetBuilder builder, LazyLayout layout) {
  // Props are copied into the viewport builder, so it holds no reference to the widget.
  return make<Scrollable>({
      .axis = p.axis,
      .reverse = p.reverse,
      .controller = p.controller,
      .physics = p.physics,
      .viewportBuilder =
          [axis = p.axis, reverse = p.reverse, padding = p.padding, shrinkWrap = p.shrinkWrap,
           cacheExtent = p.cacheExtent, count, builder = std::move(builder),
           layout](BuildContext&, const std::shared_ptr<ScrollPosition>& position) {
            return make<LazyViewport>({
                .axis = axis,
                .reverse = reverse,
                .position = position,
                .padding = padding,
                .shrinkWrap = shrinkWrap,
                .cacheExtent = cacheExtent,
                .layout = layout,
                .childCount = count,
                .builder = builder,
            });
          },
  });
}

}  // namespace

WidgetPtr SingleChildScrollView::build(BuildContext&) const {
  const Props& p = props;
  WidgetPtr content = p.child;
  // Adds a Padding widget only for non-zero insets.
  if (!(p.padding == EdgeInsets{}))
    content = make<Padding>({.padding = p.padding, .child = content});
  return make<Scrollable>({
      .axis = p.axis,
      .reverse = p.reverse,
      .controller = p.controller,
      .physics = p.physics,
      .viewportBuilder =
          [p, content](BuildContext&, const std::shared_ptr<ScrollPosition>& position) {
            return make<SingleChildViewport>(
                {.axis = p.axis, .reverse = p.reverse, .position = position, .child = content});
          },
  });
}

WidgetPtr ListView::build(BuildContext&) const {
  const Props& p = props;
  // A non-empty children list wins over itemCount, and a negative itemCount counts as 0.
  int count = p.children.empty() ? std::max(0, p.itemCount) : int(p.children.size());
  IndexedWidgetBuilder builder = builderFor(p.children, p.itemBuilder);
  // Separators apply only to builder lists with at least one item; with 0 items, count * 2 - 1
  // would be -1.
  if (p.separatorBuilder && p.children.empty() && count > 0) {
    // Items at even indices, separators between them.
    builder = [item = builder, separator = p.separatorBuilder](BuildContext& c, int index) {
      // Index 0 gives item 0, 1 gives separator 0, 2 gives item 1, and 3 gives separator 1.
      return index % 2 == 0 ? item(c, index / 2) : separator(c, index / 2);
    };
    // Three items become five slots, item, separator, item, separator, item, with no trailing
    // separator.
    count = count * 2 - 1;
  }
  LazyLayout layout{.itemExtent = p.itemExtent};
  return lazyScrollable(p, count, std::move(builder), layout);
}

WidgetPtr GridView::build(BuildContext&) const {
  const Props& p = props;
  const int count = p.children.empty() ? std::max(0, p.itemCount) : int(p.children.size());
  IndexedWidgetBuilder builder = builderFor(p.children, p.itemBuilder);
  // Guards the grid: at least one column, aspect ratio 1 when given zero or less, and no negative
  // spacing.
  LazyLayout layout{
      .crossAxisCount = std::max(1, p.crossAxisCount),
      .childAspectRatio = p.childAspectRatio > 0 ? p.childAspectRatio : 1.0,
      .mainAxisSpacing = std::max(0.0, p.mainAxisSpacing),
      .crossAxisSpacing = std::max(0.0, p.crossAxisSpacing),
  };
  return lazyScrollable(p, count, std::move(builder), layout);
}

}  // namespace toolkit
