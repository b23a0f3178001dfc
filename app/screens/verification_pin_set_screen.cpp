#include "screens/verification_pin_set_screen.h"

#include <functional>
#include <utility>

#include "dialogs/common_dialogs.h"
#include "dialogs/progress_dialog.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/start_routing.h"
#include "screens/verification_pin_screen.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/shell/theme.h"

namespace app {

using namespace toolkit;

namespace {

// Stores the PIN, closes the progress dialog and runs the account check; a failed store shows
// `showFailure`. Takes its inputs by value: the screen is replaced when the check succeeds.
Future<OtpScreen::ValidateResult> storePin(std::string pin, ProgressDialog pr,
                                           std::function<void()> showFailure) {
  bool stored = false;
  co_await UserModel::instance().setPIN(std::move(pin), {.onSuccess = [&] { stored = true; }});
  co_await pr.hide();
  if (!stored) {
    showFailure();
    co_return std::nullopt;
  }
  try {
    co_await authorizeAccount();
  } catch (...) {
    reportOnboardingFailure(std::current_exception(), "pin_set");
  }
  co_return std::nullopt;
}

}  // namespace

std::unique_ptr<StateBase> VerificationPinSetScreen::createState() const {
  return std::make_unique<VerificationPinSetScreenState>();
}

Future<OtpScreen::ValidateResult> VerificationPinSetScreenState::setPIN(std::string pin) {
  const AppLocalizations& i18n = AppLocalizations::of(context());
  ProgressDialog pr(context(), /*dismissible=*/false);
  (void)pr.show(i18n.translate("processing"));
  return storePin(std::move(pin), pr, whenMounted([this] {
                    errorDialog(context(), AppLocalizations::of(context()).translate(
                                               "we_were_unable_to_verify_your_number"));
                  }));
}

WidgetPtr VerificationPinSetScreenState::build(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const Color primary = Theme::of(context).colorScheme.primary;
  const bool showBack = widget().props.showBackArrow;
  OtpScreen::GradientProps keypad{
      .title = i18n.translate("pin_code_setup"),
      .subtitle = i18n.translate("please_set_your_pin_code"),
      .icon = pinScreenIcon(context),
      .topColor = primary,
      .bottomColor = primary.withOpacity(0.7),
      .showBackArrow = showBack,
      .validateOtp = [this](const std::string& pin) { return setPIN(pin); },
      .routeCallback = [](BuildContext&) {},
  };
  // Without the arrow this screen is a step of a sign-in that must end in a PIN: going back
  // would leave an empty stack or a splash whose routing has ended.
  if (!showBack) keypad.onBackButtonPressed = [] {};
  return OtpScreen::withGradientBackground(std::move(keypad));
}

}  // namespace app
