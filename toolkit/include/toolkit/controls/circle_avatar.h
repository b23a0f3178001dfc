// CircleAvatar: a filled circle showing a picture (cover-fit, clipped round) and/or a child
// (initials, an icon) centred over it; and Badge: a small label or dot over the corner of its
// child. Main thread only.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/future.h"
#include "toolkit/painting/color.h"
#include "toolkit/painting/image.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/rendering/alignment.h"

namespace toolkit {

// A picture the avatar loads on demand. `key` names the picture: the avatar loads again only
// when the key changes (an image loader's cache key or the URL). load() runs on the main thread
// and may complete later; its failure goes to the avatar's onBackgroundImageError.
struct AvatarImage {
  std::string key{};
  std::function<Future<Image>()> load{};
};

class CircleAvatar final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    double radius = 20;
    std::optional<Color> backgroundColor{};  // unset: the scheme's primary at 30 %
    std::optional<Color> foregroundColor{};  // of the child's text and icons
    std::optional<AvatarImage> backgroundImage{};
    // Told once per failed load of the picture; the avatar then shows its colour and child.
    std::function<void(std::exception_ptr)> onBackgroundImageError{};
    WidgetPtr child{};
  };
  explicit CircleAvatar(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

// Shows `label` (a count, "new") in a pill, or a small dot without a label, over the top-right
// corner of `child`; nothing over it while not visible.
class Badge final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr label{};
    bool isLabelVisible = true;
    std::optional<Color> backgroundColor{};  // unset: the scheme's error colour
    std::optional<Color> textColor{};        // unset: the scheme's on-error colour
    double smallSize = 6;                    // the dot's diameter
    double largeSize = 16;                   // the pill's height
    Alignment alignment = Alignment::topRight();
    Offset offset{};  // moves the badge from its corner
    WidgetPtr child{};
  };
  explicit Badge(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
