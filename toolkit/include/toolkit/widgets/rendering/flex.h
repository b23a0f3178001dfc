// Rows and columns: children along a main axis, flexible ones sharing the free space.
#pragma once

#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

enum class Axis { horizontal, vertical };
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
// baseline is laid out as start.
enum class CrossAxisAlignment { start, end, center, stretch, baseline };
enum class MainAxisSize { min, max };

// Leading space and space between children for a main-axis alignment.
struct MainAxisSpacing {
  double leading = 0;
  double between = 0;
};
MainAxisSpacing distributeSpace(MainAxisAlignment alignment, double remaining, size_t count);

class RenderFlex final : public RenderMultiChildBox {
 public:
  struct Config {
    Axis direction = Axis::horizontal;
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
    MainAxisSize mainAxisSize = MainAxisSize::max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    double spacing = 0;  // fixed gap between children
    bool operator==(const Config&) const = default;
  };
  void setConfig(const Config& c);
  const Config& config() const { return config_; }
  // How far the children exceeded the main axis in the last layout (0 when they fit).
  double overflow() const { return overflow_; }

 protected:
  void performLayout() override;
  double computeMinIntrinsicWidth(double h) const override;
  double computeMaxIntrinsicWidth(double h) const override;
  double computeMinIntrinsicHeight(double w) const override;
  double computeMaxIntrinsicHeight(double w) const override;

 private:
  double intrinsic(bool mainAxis, bool max, double extent) const;
  Config config_{};
  double overflow_ = 0;
};

}  // namespace toolkit
