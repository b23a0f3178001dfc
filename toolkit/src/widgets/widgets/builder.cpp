/*
 * LayoutBuilder waits to build its child until layout, when the box's constraints are known.
 * RenderLayoutBuilder calls onLayout with its constraints and then does the proxy layout. The
 * element sets that callback on mount and clears it on unmount. update and performRebuild both set
 * needsBuild_ and mark layout dirty, so the callback runs on the next layout pass. The callback
 * rebuilds only when flagged, on the first layout, or when the constraints have changed. If the
 * builder throws, the error is reported and an error widget takes the child's place.
 */
#include "toolkit/widgets/widgets/builder.h"

#include "toolkit/widgets/framework/build_owner.h"
#include "toolkit/widgets/framework/error_widget.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

namespace {

class RenderLayoutBuilder final : public RenderProxyBox {
 public:
  std::function<void(const BoxConstraints&)> onLayout;

 protected:
  void performLayout() override {
    // The builder runs before RenderProxyBox::performLayout, so the child it produces is already
    // in place when the proxy lays out.
    if (onLayout) onLayout(constraints());
    RenderProxyBox::performLayout();
  }
};

class LayoutBuilderElement final : public SingleChildRenderObjectElement {
 public:
  void mount(Element* parent, int slot) override {
    SingleChildRenderObjectElement::mount(parent, slot);
    // The lambda captures this, so unmount clears it again before the element goes away.
    box().onLayout = [this](const BoxConstraints& c) { layoutCallback(c); };
    box().markNeedsLayout();
  }
  void update(const WidgetPtr& newWidget) override {
    // Not the single-child update: the child comes from the builder, during layout.
    RenderObjectElement::update(newWidget);
    needsBuild_ = true;
    box().markNeedsLayout();
  }
  void unmount() override {
    box().onLayout = nullptr;
    SingleChildRenderObjectElement::unmount();
  }

 protected:
  // Always an empty pointer: the child is set only by layoutCallback through updateChild.
  const WidgetPtr& childWidget() const override {
    static const WidgetPtr none;
    return none;
  }
  void performRebuild() override {
    needsBuild_ = true;
    box().markNeedsLayout();
    RenderObjectElement::performRebuild();
  }

 private:
  RenderLayoutBuilder& box() { return static_cast<RenderLayoutBuilder&>(*renderObject()); }

  void layoutCallback(const BoxConstraints& c) {
    // A second layout with the same constraints and no pending rebuild returns here. A change, for
    // example maxWidth going from 300 to 400, builds again.
    if (!needsBuild_ && hasBuilt_ && c == lastConstraints_) return;
    needsBuild_ = false;
    hasBuilt_ = true;
    lastConstraints_ = c;
    // Captures c and this by reference, so it must run before layoutCallback returns, either
    // inside the owner's buildScope or directly.
    auto buildChild = [&] {
      const auto& w = static_cast<const LayoutBuilder&>(*widget_);
      WidgetPtr built;
      try {
        built = w.props.builder(*this, c);
      } catch (...) {
        FrameworkErrors::reportCurrent(FrameworkPhase::build, "LayoutBuilder builder");
        built = makeErrorWidget(FrameworkErrors::describe(std::current_exception()));
      }
      try {
        updateChild(child_, built, 0);
      } catch (...) {
        FrameworkErrors::reportCurrent(FrameworkPhase::build, "LayoutBuilder child");
      }
    };
    if (owner_) {
      owner_->buildScope(buildChild);
    } else {
      buildChild();
    }
  }

  bool needsBuild_ = true;
  bool hasBuilt_ = false;
  BoxConstraints lastConstraints_;
};

}  // namespace

std::unique_ptr<Element> LayoutBuilder::createElement() const {
  return std::make_unique<LayoutBuilderElement>();
}

std::unique_ptr<RenderObject> LayoutBuilder::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderLayoutBuilder>();
}

}  // namespace toolkit
