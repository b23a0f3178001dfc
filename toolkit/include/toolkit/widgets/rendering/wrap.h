// Wrap: children in runs that break onto new lines when the main axis is full.
#pragma once

#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/rendering/flex.h"

namespace toolkit {

enum class WrapAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class WrapCrossAlignment { start, end, center };

class RenderWrap final : public RenderMultiChildBox {
 public:
  struct Config {
    Axis direction = Axis::horizontal;
    WrapAlignment alignment = WrapAlignment::start;
    double spacing = 0;
    WrapAlignment runAlignment = WrapAlignment::start;
    double runSpacing = 0;
    WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
    bool operator==(const Config&) const = default;
  };
  void setConfig(const Config& c);

 protected:
  void performLayout() override;

 private:
  Config config_{};
};

}  // namespace toolkit
