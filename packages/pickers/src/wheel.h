// A vertical wheel of texts: the middle row is the selected one. Dragging turns it (snapping to
// the nearest row on release), the mouse wheel turns it one row per notch, and a tap on another
// row selects that row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/widgets/text.h"

namespace packages::pickers::detail {

class Wheel final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::vector<std::string> items{};
    int selected = 0;
    std::function<void(int index)> onSelected{};
    double itemExtent = 40;
    int visibleItems = 5;  // odd
    toolkit::TextStyleOverride style{};
  };
  explicit Wheel(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

}  // namespace packages::pickers::detail
