// Page views: children one viewport long each, flipped by a drag or swipe (snapping to a
// page), by the wheel (one page per notch) or by a PageController. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "toolkit/scrolling/scroll_view.h"

namespace toolkit {

// A scroll controller that speaks in pages.
class PageController final : public ScrollController {
 public:
  explicit PageController(int initialPage = 0) : initialPage_(initialPage < 0 ? 0 : initialPage) {}

  int initialPage() const { return initialPage_; }
  // The page shown (fractional while between pages); initialPage before the first layout.
  // Throws std::logic_error when not attached to exactly one page view.
  double page() const;
  void jumpToPage(int page);
  Future<void> animateToPage(int page, Duration duration, const Curve& curve = curves::easeOut);
  Future<void> nextPage(Duration duration, const Curve& curve = curves::easeOut);
  Future<void> previousPage(Duration duration, const Curve& curve = curves::easeOut);

  std::shared_ptr<ScrollPosition> createPosition() override;

 private:
  int initialPage_ = 0;
};

class PageView final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    Axis axis = Axis::horizontal;
    std::shared_ptr<PageController> controller{};  // null: the view keeps its own
    ScrollPhysics physics = ScrollPhysics::clamping;
    // Told the new page index once the page nearest to the view changes.
    std::function<void(int page)> onPageChanged{};
    WidgetList children{};
    int itemCount = 0;
    IndexedWidgetBuilder itemBuilder{};
  };
  explicit PageView(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
