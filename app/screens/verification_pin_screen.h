#pragma once

// The PIN check of a user found by phone number: the keypad, whose sixth digit compares the PIN
// with the digest read at lookup and, when it matches, runs the account check.

#include <memory>
#include <optional>
#include <string>

#include "plugins/otp_screen/otp_screen.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class VerificationPinScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    // The found user document's "user_pin" (lower-case hex MD5); none never matches.
    std::optional<std::string> storedPinDigest{};
  };
  explicit VerificationPinScreen(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class VerificationPinScreenState final : public toolkit::State<VerificationPinScreen> {
 public:
  // The keypad's validate callback; always completes with nothing (the keypad clears). A
  // wrong PIN shows the error dialog; a failed check shows the failure message.
  toolkit::Future<OtpScreen::ValidateResult> validatePin(std::string pin);
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
};

// The round white icon both PIN screens show above their title.
toolkit::WidgetPtr pinScreenIcon(toolkit::BuildContext& context);

// Shows the failure message of an onboarding step that failed after the user acted, and
// reports the failure with `reason`.
void reportOnboardingFailure(std::exception_ptr error, const std::string& reason);

}  // namespace app
