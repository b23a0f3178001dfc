// Surfaces: Card (a raised panel with rounded corners) and Divider / VerticalDivider (thin
// lines centred in a band). Colours default from the theme. Main thread only.
#pragma once

#include <optional>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/rendering/decoration.h"

namespace toolkit {

class Card final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<Color> color{};  // unset: the theme's card colour
    std::optional<Color> shadowColor{};
    double elevation = 1;
    // Corners of the card (BorderRadius{} for square corners).
    BorderRadius borderRadius = BorderRadius::circular(12);
    std::optional<BorderSide> side{};
    EdgeInsets margin = EdgeInsets::all(4);
    // Clips the child to the card's rounded shape (images reaching the corners).
    bool clip = false;
    WidgetPtr child{};
  };
  explicit Card(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// A horizontal line of `thickness` centred in a band `height` high, spanning the width less
// the indents.
class Divider final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    double height = 16;
    double thickness = 1;
    double indent = 0;
    double endIndent = 0;
    std::optional<Color> color{};  // unset: the theme's divider colour
  };
  Divider() : StatelessWidget(nullptr), props() {}
  explicit Divider(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

class VerticalDivider final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    double width = 16;
    double thickness = 1;
    double indent = 0;
    double endIndent = 0;
    std::optional<Color> color{};
  };
  VerticalDivider() : StatelessWidget(nullptr), props() {}
  explicit VerticalDivider(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
