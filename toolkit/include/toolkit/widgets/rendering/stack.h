// Stack: children on top of each other, positioned by alignment or by edges.
#pragma once

#include "toolkit/widgets/rendering/alignment.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

enum class StackFit { loose, expand, passthrough };

class RenderStack final : public RenderMultiChildBox {
 public:
  struct Config {
    Alignment alignment = Alignment::topLeft();
    StackFit fit = StackFit::loose;
    bool clip = true;  // clip children that reach outside
    bool operator==(const Config&) const = default;
  };
  void setConfig(const Config& c);
  void paint(PaintingContext& context, Offset offset) override;
  // A child that fills the whole stack opaquely covers it.
  bool paintsOpaqueCover() const override;

 protected:
  void performLayout() override;

 private:
  Config config_{};
  bool overflows_ = false;
};

}  // namespace toolkit
