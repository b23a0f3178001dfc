#pragma once

// One announcement of the announcement room: an image (opened full screen on a tap) and/or a
// text, with how long ago it was posted at the bottom right.

#include <optional>
#include <string>

#include "toolkit/widgets/framework/element.h"

namespace app {

class AnnouncementMessageCard final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    bool isImage = false;
    std::optional<std::string> imageUrl{};
    std::optional<std::string> text{};
    std::string timeText{};
  };
  explicit AnnouncementMessageCard(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // The height of an announcement's image.
  static constexpr double kImageHeight = 200;
};

}  // namespace app
