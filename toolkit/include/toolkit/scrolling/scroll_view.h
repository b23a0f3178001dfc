// Scroll views: a single scrolling child, lazily built lists and grids. Lists and grids build
// only the children in view plus a cache extent on either side, and keep a child's element
// (and state) when its key moves to another index. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/scrolling/scrollable.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

// Extent beyond each edge of the viewport that lists and grids build ahead.
inline constexpr double kDefaultCacheExtent = 250;

using IndexedWidgetBuilder = std::function<WidgetPtr(BuildContext&, int index)>;

// One child that may be larger than the view along the axis.
class SingleChildScrollView final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    Axis axis = Axis::vertical;
    bool reverse = false;
    EdgeInsets padding{};
    std::shared_ptr<ScrollController> controller{};
    ScrollPhysics physics = ScrollPhysics::clamping;
    WidgetPtr child{};
  };
  explicit SingleChildScrollView(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// A list of children along the axis. Give either `children`, or `itemCount` with
// `itemBuilder` (and `separatorBuilder` for a separator between neighbours).
//
// reverse: offset 0 is the far end (the bottom of a vertical list) and item 0 sits at that
// edge, as a chat shows its newest message.
// shrinkWrap: as long as the content (all children are built), for lists inside a scroll view
// or another unbounded parent; in an unbounded parent a list always shrink-wraps.
class ListView final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    Axis axis = Axis::vertical;
    bool reverse = false;
    EdgeInsets padding{};
    std::shared_ptr<ScrollController> controller{};
    ScrollPhysics physics = ScrollPhysics::clamping;
    bool shrinkWrap = false;
    std::optional<double> itemExtent{};  // every item this long (faster far jumps)
    double cacheExtent = kDefaultCacheExtent;
    WidgetList children{};
    int itemCount = 0;
    IndexedWidgetBuilder itemBuilder{};
    IndexedWidgetBuilder separatorBuilder{};  // separator after item `index`
  };
  explicit ListView(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// Children in rows of `crossAxisCount` cells; each cell is cross / childAspectRatio long.
class GridView final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    Axis axis = Axis::vertical;
    bool reverse = false;
    EdgeInsets padding{};
    std::shared_ptr<ScrollController> controller{};
    ScrollPhysics physics = ScrollPhysics::clamping;
    bool shrinkWrap = false;
    int crossAxisCount = 2;       // at least 1
    double childAspectRatio = 1;  // cell width / height (vertical grids); positive
    double mainAxisSpacing = 0;   // between rows
    double crossAxisSpacing = 0;  // between columns
    double cacheExtent = kDefaultCacheExtent;
    WidgetList children{};
    int itemCount = 0;
    IndexedWidgetBuilder itemBuilder{};
  };
  explicit GridView(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
