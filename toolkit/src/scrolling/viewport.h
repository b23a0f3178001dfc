// The viewports scroll views build inside a Scrollable: one for a single child, one that
// builds list and grid children on demand during layout.
#pragma once

#include <map>
#include <memory>

#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit::scrolling_detail {

// Main/cross axis helpers: sizes and offsets along an axis.
inline double mainOf(Axis a, Size s) {
  return a == Axis::vertical ? s.height : s.width;
}
inline double crossOf(Axis a, Size s) {
  return a == Axis::vertical ? s.width : s.height;
}
inline Offset offsetOf(Axis a, double main, double cross) {
  return a == Axis::vertical ? Offset{cross, main} : Offset{main, cross};
}

class SingleChildViewport final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    Axis axis = Axis::vertical;
    bool reverse = false;
    std::shared_ptr<ScrollPosition> position{};
    WidgetPtr child{};
  };
  explicit SingleChildViewport(Props p)
      : SingleChildRenderObjectWidget(nullptr, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

// How a lazy viewport places its children.
struct LazyLayout {
  // Cells per row; 1 for lists.
  int crossAxisCount = 1;
  // Lists: every child this long (else each is measured). Grids: unset, the cell length
  // follows from the aspect ratio.
  std::optional<double> itemExtent{};
  std::optional<double> childAspectRatio{};
  // Items are exactly one viewport long (page views).
  bool fillViewport = false;
  double mainAxisSpacing = 0;
  double crossAxisSpacing = 0;
  bool operator==(const LazyLayout&) const = default;
};

class LazyViewport final : public RenderObjectWidget {
 public:
  struct Props {
    Axis axis = Axis::vertical;
    bool reverse = false;
    std::shared_ptr<ScrollPosition> position{};
    EdgeInsets padding{};
    bool shrinkWrap = false;
    double cacheExtent = kDefaultCacheExtent;
    LazyLayout layout{};
    int childCount = 0;
    IndexedWidgetBuilder builder{};
  };
  explicit LazyViewport(Props p) : RenderObjectWidget(nullptr), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<Element> createElement() const override;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit::scrolling_detail
