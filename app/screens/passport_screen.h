#pragma once

// The passport: a page whose body is the place picker, started at the signed-in user's stored
// position. Its route closes with the chosen place (packages::pickers::PickedPlace) or, when the
// user goes back, with nothing; push it with push<packages::pickers::PickedPlace>. The places come
// from the system's time-zone table, so no web service (and no service key) is involved.

#include "toolkit/widgets/framework/element.h"

namespace app {

// Needs UserModel to hold the user.
class PassportScreen final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit PassportScreen(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
