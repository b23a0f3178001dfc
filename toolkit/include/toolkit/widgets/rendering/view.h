// The root of the render tree: the window's logical size, painted over a background colour.
#pragma once

#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

class RenderView final : public RenderProxyBox {
 public:
  void setConfiguration(Size logicalSize);
  Size configuration() const { return configuration_; }
  bool hitTest(HitTestResult& result, Offset position) override;
  bool paintsOpaqueCover() const override { return child_ && child_->paintsOpaqueCover(); }

 protected:
  void performLayout() override;

 private:
  Size configuration_{};
};

}  // namespace toolkit
