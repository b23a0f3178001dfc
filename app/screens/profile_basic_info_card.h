#pragma once

// The first card of the profile tab: the signed-in user's photo, first name and age, and place,
// with the ways to the own profile view, the settings and the profile editor. It reads the held
// user each time it is built and listens to nothing itself (the tab rebuilds it). Main thread
// only; shows nothing while no user is held.

#include "toolkit/widgets/framework/element.h"

namespace app {

class ProfileBasicInfoCard final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit ProfileBasicInfoCard(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
