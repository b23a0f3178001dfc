#pragma once

// The app's logo from the asset bundle, 120 square and centred.

#include "toolkit/widgets/framework/element.h"

namespace app {

inline constexpr const char* kAppLogoAsset = "assets/images/app_logo.png";

class AppLogo final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
  };
  AppLogo() : StatelessWidget(nullptr) {}
  explicit AppLogo(Props p) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
