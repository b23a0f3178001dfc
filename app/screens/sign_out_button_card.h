#pragma once

// The last card of the profile tab: the account's three actions. The PIN reset pushes the PIN
// set screen with its back arrow over the current screens; the delete row asks first, then
// leaves the account deletion page as the only route; sign-out ends on the sign-in screen as the
// only route, whatever sign-out met on its way.

#include "toolkit/widgets/framework/element.h"

namespace app {

class SignOutButtonCard final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit SignOutButtonCard(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

// Asks to delete the account: on DELETE the dialog closes and, on the next turn of the loop,
// DeleteAccountScreen replaces every route; CANCEL and a tap outside only close it. Main thread
// only; needs a navigator above `context`.
void confirmAccountDeletion(toolkit::BuildContext& context);

}  // namespace app
