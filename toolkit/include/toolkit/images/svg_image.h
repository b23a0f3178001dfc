// An SVG asset drawn at its box's size and the screen's pixel ratio, optionally tinted. The
// picture is rendered off the main thread and cached per (asset, pixel size, tint); a missing or
// unreadable asset shows the error builder's widget or MissingImageBox.
#pragma once

#include <optional>
#include <string>

#include "toolkit/images/image_view.h"

namespace toolkit {

class SvgImage final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::string assetPath{};
    std::shared_ptr<const AssetBundle> bundle{};  // null: DefaultAssetBundle::of(context)
    double width = 24;
    double height = 24;
    std::optional<Color> color{};  // keeps each pixel's coverage, replaces its colour
    ImagePlaceholderBuilder placeholder{};
    ImageErrorBuilder errorBuilder{};
  };
  explicit SvgImage(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
