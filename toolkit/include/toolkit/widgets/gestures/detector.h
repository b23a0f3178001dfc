// GestureDetector: taps, long presses and drags on its child.
#pragma once

#include <optional>

#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/pointer_box.h"

namespace toolkit {

class GestureDetector final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::function<void(const TapDetails&)> onTapDown{};
    std::function<void(const TapDetails&)> onTapUp{};
    std::function<void()> onTap{};
    std::function<void()> onTapCancel{};
    std::function<void()> onSecondaryTap{};
    // With onTap as well, a single tap is reported only once no second tap followed (300 ms).
    std::function<void()> onDoubleTap{};
    std::function<void()> onLongPress{};  // after 500 ms held still on the loop's clock
    std::function<void(const TapDetails&)> onLongPressStart{};
    std::function<void(const TapDetails&)> onLongPressEnd{};
    std::function<void(const DragStartDetails&)> onPanStart{};
    std::function<void(const DragUpdateDetails&)> onPanUpdate{};
    std::function<void(const DragEndDetails&)> onPanEnd{};
    std::function<void()> onPanCancel{};
    std::function<void(const DragStartDetails&)> onVerticalDragStart{};
    std::function<void(const DragUpdateDetails&)> onVerticalDragUpdate{};
    std::function<void(const DragEndDetails&)> onVerticalDragEnd{};
    std::function<void(const DragStartDetails&)> onHorizontalDragStart{};
    std::function<void(const DragUpdateDetails&)> onHorizontalDragUpdate{};
    std::function<void(const DragEndDetails&)> onHorizontalDragEnd{};
    // Default: deferToChild with a child, translucent without.
    std::optional<HitTestBehavior> behavior{};
    WidgetPtr child{};
  };
  explicit GestureDetector(Props p)
      : SingleChildRenderObjectWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit
