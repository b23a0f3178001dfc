#pragma once

// A tinted vector icon from the asset bundle, the way the app draws its own pictograms. A
// missing asset shows the toolkit's missing-image box and reports nothing.

#include <optional>
#include <string>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

class SvgIcon final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string assetPath{};  // the whole path, e.g. "assets/icons/camera_icon.svg"
    double width = 23;
    double height = 23;
    std::optional<toolkit::Color> color{};  // unset: the on-surface colour at 60 %
  };
  explicit SvgIcon(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // The path of the icon the app names by its base name ("heart_icon").
  static std::string pathOf(const std::string& iconName);
  // The colour drawn when the caller gives none.
  static toolkit::Color defaultColor(toolkit::BuildContext& context);
};

}  // namespace app
