#pragma once

// Where a user without a saved login lands: sign-in by phone number and, when the settings
// allow them, by Apple ID and by Google account; and the terms row that the sign-in and
// sign-up screens show.

#include <memory>

#include "helpers/app_helper.h"
#include "toolkit/async/future.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class SignInScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit SignInScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class SignInScreenState final : public toolkit::State<SignInScreen> {
 public:
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
};

// The Google road: account choice, lookup by e-mail, then the account check (no PIN) or the
// phone number screen with the e-mail. Every failure is only logged; a cancelled choice does
// nothing. Never fails.
toolkit::Future<void> signInWithGoogle();
// The Apple road: credential, lookup by its user identifier, then the account check or the
// phone number screen. A credential without an identifier is a logged failure. Never fails.
toolkit::Future<void> signInWithApple();

// The links to the terms of service and the privacy policy, in `color`. A link that cannot be
// opened fails its unawaited operation (the uncaught-error handler gets it).
class TermsOfServiceRow final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::Color color{};
    AppHelper appHelper{};
  };
  explicit TermsOfServiceRow(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
