/*
 * PageController reads the page as the scroll offset divided by the viewport extent. PageView
 * builds a page-snapping Scrollable whose lazy viewport fills the view with one child per page.
 * Its state attaches to the given controller, or to one it creates, and listens for moves. It
 * reports onPageChanged only when the rounded page differs from the last one reported. A position
 * not yet laid out keeps a start page, which it turns into pixels on its first layout.
 */
#include "toolkit/scrolling/page_view.h"

#include <cmath>
#include <stdexcept>

#include "viewport.h"

namespace toolkit {

double PageController::page() const {
  const ScrollPosition& p = position();
  // Before layout, or with a zero viewport, the division means nothing, so the configured initial
  // page is returned.
  if (!p.hasContentDimensions() || p.viewportDimension() <= 0) return initialPage_;
  // For example, 900 px over a 300 px viewport gives 3.0, and 450 px mid-swipe gives 1.5.
  return p.pixels() / p.viewportDimension();
}

void PageController::jumpToPage(int page) {
  for (const auto& p : positions()) {
    if (p->hasContentDimensions()) {
      p->jumpTo(page * p->viewportDimension());
    } else {
      // Without dimensions the page can't become pixels yet; applyDimensions multiplies the
      // recorded page by the viewport on first layout.
      p->startAtPage(page);
    }
  }
}

Future<void> PageController::animateToPage(int page, Duration duration, const Curve& curve) {
  const ScrollPosition& p = position();
  return ScrollController::animateTo(page * p.viewportDimension(), duration, curve);
}

Future<void> PageController::nextPage(Duration duration, const Curve& curve) {
  // Rounds first, so a call at 1.4 mid-swipe goes to page 2 rather than 2.4.
  return animateToPage(int(std::round(page())) + 1, duration, curve);
}

Future<void> PageController::previousPage(Duration duration, const Curve& curve) {
  return animateToPage(int(std::round(page())) - 1, duration, curve);
}

std::shared_ptr<ScrollPosition> PageController::createPosition() {
  auto p = std::make_shared<ScrollPosition>();
  p->startAtPage(initialPage_);
  return p;
}

namespace {

class PageViewState final : public State<PageView> {
 public:
  void initState() override { attach(); }
  void didUpdateWidget(const PageView& old) override {
    if (old.props.controller == widget().props.controller) return;
    detach();
    attach();
  }
  void dispose() override { detach(); }

  WidgetPtr build(BuildContext&) override {
    const auto& p = widget().props;
    // A non-empty children list wins over itemCount, and a negative itemCount counts as 0.
    const int count = p.children.empty() ? std::max(0, p.itemCount) : int(p.children.size());
    IndexedWidgetBuilder builder = p.itemBuilder;
    if (!p.children.empty()) {
      builder = [children = p.children](BuildContext&, int i) { return children[size_t(i)]; };
    }
    // Snapping plus a zero cache and fillViewport make each child span the viewport, which is what
    // makes pixels divided by viewport a page index.
    return make<Scrollable>({
        .axis = p.axis,
        .controller = controller_,
        .physics = p.physics,
        .pageSnapping = true,
        .scrollbar = false,
        .viewportBuilder =
            [axis = p.axis, count, builder](BuildContext&,
                                            const std::shared_ptr<ScrollPosition>& position) {
              return make<scrolling_detail::LazyViewport>({
                  .axis = axis,
                  .position = position,
                  .cacheExtent = 0,
                  .layout = {.fillViewport = true},
                  .childCount = count,
                  .builder = builder,
              });
            },
    });
  }

 private:
  void attach() {
    controller_ =
        widget().props.controller ? widget().props.controller : std::make_shared<PageController>();
    // Starting from the initial page keeps a first settle on that page from firing onPageChanged.
    lastPage_ = controller_->initialPage();
    listenerId_ = controller_->addListener([this] { pageMoved(); });
  }
  void detach() {
    if (controller_) controller_->removeListener(listenerId_);
  }
  void pageMoved() {
    // page() goes through position(), which throws unless exactly one position is attached, so
    // moves are ignored with none or several.
    if (!controller_->hasClients() || controller_->positions().size() != 1) return;
    const int page = int(std::round(controller_->page()));
    if (page == lastPage_) return;
    lastPage_ = page;
    if (widget().props.onPageChanged) widget().props.onPageChanged(page);
  }

  std::shared_ptr<PageController> controller_{};
  ChangeNotifier::ListenerId listenerId_ = 0;
  int lastPage_ = 0;
};

}  // namespace

std::unique_ptr<StateBase> PageView::createState() const {
  return std::make_unique<PageViewState>();
}

}  // namespace toolkit
