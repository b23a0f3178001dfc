// ListTile: one row of a list with an optional leading widget, a title, a subtitle (which may
// wrap over several lines), and a trailing widget; tappable when given onTap. At least 56 high
// (72 with a subtitle, 88 when isThreeLine). Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "toolkit/input/focus.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

class ListTile final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr leading{};
    WidgetPtr title{};
    WidgetPtr subtitle{};
    WidgetPtr trailing{};
    bool isThreeLine = false;
    bool dense = false;  // smaller text and heights
    bool enabled = true;
    bool selected = false;  // title and icons in the primary colour
    std::optional<Color> tileColor{};
    std::optional<Color> selectedTileColor{};
    std::optional<Color> iconColor{};
    std::optional<Color> textColor{};
    std::optional<EdgeInsets> contentPadding{};  // unset: 16 left and right
    double horizontalTitleGap = 16;
    std::function<void()> onTap{};
    std::function<void()> onLongPress{};
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit ListTile(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
