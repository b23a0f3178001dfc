// A loading sheen: the child's painted shape is filled with a gradient band that sweeps from
// left to right again and again, from baseColor through highlightColor and back. Runs on frames
// while mounted (so a tree holding one never settles).
#pragma once

#include <chrono>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

class Shimmer final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    Color baseColor{0xFFE0E0E0};
    Color highlightColor{0xFFF5F5F5};
    std::chrono::milliseconds period{1500};  // one sweep
    bool enabled = true;                     // false: the child in baseColor, standing still
    WidgetPtr child{};
  };
  explicit Shimmer(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

// The still picture of a shimmer at `progress` (0..1 through one sweep).
class ShimmerPaint final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Color baseColor{};
    Color highlightColor{};
    double progress = 0;
    WidgetPtr child{};
  };
  explicit ShimmerPaint(Props p) : SingleChildRenderObjectWidget(p.key, p.child), props(p) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit
