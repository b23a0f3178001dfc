// Image widgets over the loader: ImageView for any source and CachedNetworkImage for URLs.
// Loading never blocks a frame: until the image arrives the placeholder (or an empty box of
// the given size) stands in; a failure shows the error builder's widget (or MissingImageBox)
// and is handed to onError, never thrown into the frame.
#pragma once

#include <exception>
#include <functional>
#include <optional>

#include "toolkit/images/image_loader.h"
#include "toolkit/images/raw_image.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

using ImagePlaceholderBuilder = std::function<WidgetPtr(BuildContext& context)>;
using ImageErrorBuilder = std::function<WidgetPtr(BuildContext& context, std::exception_ptr error)>;

class ImageView final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    ImageSource source{};
    std::optional<double> width{};
    std::optional<double> height{};
    BoxFit fit = BoxFit::contain;
    Alignment alignment = Alignment::center();
    std::optional<Color> color{};  // tint
    // Decode no larger than this (image pixels; 0: no limit), so a thumbnail does not hold a
    // full-size bitmap. Proportions are kept.
    int cacheWidth = 0;
    int cacheHeight = 0;
    ImagePlaceholderBuilder placeholder{};
    ImageErrorBuilder errorBuilder{};
    // Told once per failed load, on the main thread.
    std::function<void(std::exception_ptr error)> onError{};
  };
  explicit ImageView(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

class CachedNetworkImage final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::string imageUrl{};
    std::optional<double> width{};
    std::optional<double> height{};
    BoxFit fit = BoxFit::contain;
    Alignment alignment = Alignment::center();
    std::optional<Color> color{};
    int memCacheWidth = 0;
    int memCacheHeight = 0;
    ImagePlaceholderBuilder placeholder{};
    ImageErrorBuilder errorWidget{};
    std::function<void(std::exception_ptr error)> errorListener{};
  };
  explicit CachedNetworkImage(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
