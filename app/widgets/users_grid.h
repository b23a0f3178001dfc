#pragma once

// The people grid the app's user lists share: three columns without gaps, each cell 0.6 times
// as wide as it is high, scrolled by the owner's controller.

#include <memory>

#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

class UsersGrid final : public toolkit::StatelessWidget {
 public:
  static constexpr int kColumns = 3;
  static constexpr double kCellAspectRatio = 0.6;

  struct Props {
    toolkit::KeyPtr key{};
    std::shared_ptr<toolkit::ScrollController> controller{};
    int itemCount = 0;
    toolkit::IndexedWidgetBuilder itemBuilder{};  // cell index -> the cell
  };
  explicit UsersGrid(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
