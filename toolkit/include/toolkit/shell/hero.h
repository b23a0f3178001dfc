// Marks a widget as the same picture across pages by a tag (a thumbnail and its full-screen
// view share the image's link). When the page on view changes (a push or a pop) and both the
// page left and the page shown hold a hero of one tag, the navigator flies the picture from its
// old place to its new one over both pages (kHeroFlightDuration, ease in and out); the heroes
// of that tag stay invisible until it lands. Dialogs and sheets over a page start no flight.
#pragma once

#include <chrono>
#include <string>

#include "toolkit/widgets/framework/element.h"

namespace toolkit {

inline constexpr std::chrono::milliseconds kHeroFlightDuration{300};

class Hero final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::string tag{};
    WidgetPtr child{};
  };
  explicit Hero(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  // The child, made invisible (keeping its size) while a flight of its tag is under way.
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
