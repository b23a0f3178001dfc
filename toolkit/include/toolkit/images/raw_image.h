// Painting a decoded image in a box: size, fit, alignment and tint. Also the box shown where an
// image is missing or broken.
#pragma once

#include <optional>

#include "toolkit/painting/image.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/alignment.h"
#include "toolkit/widgets/rendering/proxy_box.h"

namespace toolkit {

// Paints a decoded image. Without width/height the box takes the image's size (pixels divided
// by scale), keeping its proportions when only one side is given. What the fit lets spill out
// of the box (cover) is clipped to it. A tint repaints every covered pixel in the tint's colour,
// keeping its coverage; the tint's alpha scales it.
class RawImage final : public LeafRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Image image{};
    std::optional<double> width{};
    std::optional<double> height{};
    double scale = 1;  // image pixels per logical pixel
    BoxFit fit = BoxFit::contain;
    Alignment alignment = Alignment::center();
    std::optional<Color> color{};
    double opacity = 1;
  };
  explicit RawImage(Props p) : LeafRenderObjectWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

class RenderImage final : public RenderBox {
 public:
  void configure(const RawImage::Props& props);
  const Image& image() const { return props_.image; }
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  // The size the image asks for, so that a row measured for its intrinsic width (a menu, an
  // IntrinsicWidth) leaves room for it whether or not the picture has arrived.
  double computeMinIntrinsicWidth(double height) const override;
  double computeMaxIntrinsicWidth(double height) const override;
  double computeMinIntrinsicHeight(double width) const override;
  double computeMaxIntrinsicHeight(double width) const override;

 private:
  Size naturalSize() const;
  // The laid-out size when nothing constrains it: the set sides, the other from the picture's
  // aspect ratio.
  Size preferredSize() const;
  RawImage::Props props_{};
};

// The toolkit's picture for an image that is missing or could not be loaded: a grey frame with
// a torn picture inside, filling the given size (24 x 24 when unbounded and unset).
class MissingImageBox final : public LeafRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<double> width{};
    std::optional<double> height{};
  };
  explicit MissingImageBox(Props p) : LeafRenderObjectWidget(p.key), props(p) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit
