#pragma once

// Content meant for the developers only (the referral code on the profile): its child in
// debug builds, an empty box that takes no room in release builds.

#include "toolkit/widgets/framework/element.h"

namespace app {

class DebugWidget final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::WidgetPtr child{};  // optional
  };
  DebugWidget();
  explicit DebugWidget(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // Whether this build shows the child (false in release builds).
  static constexpr bool showsChild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
  }
};

}  // namespace app
