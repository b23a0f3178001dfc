#pragma once

// Setting a PIN: the keypad, whose sixth digit stores the PIN at once (no second entry) and then
// runs the account check.

#include <memory>
#include <string>

#include "plugins/otp_screen/otp_screen.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class VerificationPinSetScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    // Shown for a PIN reset from the profile. Without it the back action does nothing: the
    // screen is then part of a sign-in whose only way on is a PIN.
    bool showBackArrow = false;
  };
  explicit VerificationPinSetScreen(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class VerificationPinSetScreenState final : public toolkit::State<VerificationPinSetScreen> {
 public:
  // The keypad's validate callback; always completes with nothing (the keypad clears).
  toolkit::Future<OtpScreen::ValidateResult> setPIN(std::string pin);
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
};

}  // namespace app
