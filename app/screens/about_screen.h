#pragma once

// The about page: what the app is, a share button and the version line.

#include "toolkit/widgets/framework/element.h"

namespace app {

// The version line the about page shows.
inline constexpr const char* kAppVersionLine = "Android v1.0.26 & iOS v1.0.26";

class AboutScreen final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit AboutScreen(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
