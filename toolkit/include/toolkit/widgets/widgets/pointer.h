// Raw pointer listening, hover regions, and widgets that block or hide pointer input.
#pragma once

#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/pointer_box.h"

namespace toolkit {

class Listener final : public SingleChildRenderObjectWidget {
 public:
  using Callback = std::function<void(const PointerEvent&)>;
  struct Props {
    KeyPtr key{};
    Callback onPointerDown{};
    Callback onPointerMove{};
    Callback onPointerUp{};
    Callback onPointerCancel{};
    Callback onPointerHover{};
    Callback onPointerScroll{};
    HitTestBehavior behavior = HitTestBehavior::deferToChild;
    WidgetPtr child{};
  };
  explicit Listener(Props p) : SingleChildRenderObjectWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

// Hover enter/exit/move for mice, and the cursor shown over the region.
class MouseRegion final : public SingleChildRenderObjectWidget {
 public:
  using Callback = std::function<void(const PointerEvent&)>;
  struct Props {
    KeyPtr key{};
    Callback onEnter{};
    Callback onExit{};
    Callback onHover{};
    MouseCursor cursor = MouseCursor::defer;
    bool opaque = true;  // regions behind do not see the mouse
    WidgetPtr child{};
  };
  explicit MouseRegion(Props p)
      : SingleChildRenderObjectWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

// While absorbing, presses inside hit this widget and go no further (nor behind it).
class AbsorbPointer final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    bool absorbing = true;
    WidgetPtr child{};
  };
  explicit AbsorbPointer(Props p)
      : SingleChildRenderObjectWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

// While ignoring, the subtree is invisible to the pointer; widgets behind receive it.
class IgnorePointer final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    bool ignoring = true;
    WidgetPtr child{};
  };
  explicit IgnorePointer(Props p)
      : SingleChildRenderObjectWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit
