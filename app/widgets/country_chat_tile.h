#pragma once

// The card that opens a public room: a gradient of the country's colours, its flag, the room's
// title and a "Live Chat" badge. The discover grid shows it as its first cell.

#include <functional>
#include <string>
#include <utility>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

class CountryChatTile final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string countryCode{};  // two letters, or "GL" for the global room
    std::string title{};        // each space is drawn as a line break
    std::function<void()> onTap{};
  };
  explicit CountryChatTile(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // The flag of a two-letter code (either case) as its two regional-indicator symbols; the
  // globe for a code of any other length.
  static std::string _flagEmoji(const std::string& code);
  // The two colours of the tile's gradient, top-left first; a default pair for unlisted codes.
  static std::pair<toolkit::Color, toolkit::Color> _gradientColors(const std::string& code);
};

}  // namespace app
