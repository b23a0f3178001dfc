/*
 * Runs the PIN check behind the sign-in keypad and shows its outcome. validatePin hands the
 * entered PIN and the stored digest to checkPin, which awaits signInWithPIN and, only if its
 * success callback fired, the account check, reducing the result to accepted, wrong or failed.
 * Only a wrong PIN is shown here, through an error dialog built via whenMounted; failures are
 * shown and recorded by reportOnboardingFailure, which the PIN set screen also calls.
 */
#include "screens/verification_pin_screen.h"

#include <utility>

#include "app_root.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/scaffold_message.h"
#include "helpers/crash_reporting.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/sign_in_screen.h"
#include "screens/start_routing.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

namespace {

enum class PinOutcome { accepted, wrong, failed };

// Compares the PIN and, when it matches, runs the account check. Takes its inputs by value: the
// screen may be gone by the time the check answers.
Future<PinOutcome> checkPin(std::string pin, std::optional<std::string> digest) {
  // Set only from signInWithPIN's onSuccess; a call that returns without invoking it counts as a
  // wrong PIN, not as a failure.
  bool matched = false;
  try {
    co_await UserModel::instance().signInWithPIN(std::move(pin), std::move(digest),
                                                 {.onSuccess = [&] { matched = true; }});
    if (!matched) co_return PinOutcome::wrong;
    co_await authorizeAccount();
  } catch (...) {
    // An exception from either step becomes the failed outcome after the message and report, so
    // validatePin never sees the exception.
    reportOnboardingFailure(std::current_exception(), "pin_check");
    co_return PinOutcome::failed;
  }
  co_return PinOutcome::accepted;
}

}  // namespace

void reportOnboardingFailure(std::exception_ptr error, const std::string& reason) {
  // With no mounted navigator the message is skipped, but the error is still recorded.
  if (BuildContext* context = navigatorKey.currentContext()) {
    showScaffoldMessage(AppLocalizations::of(*context).translate("something_went_wrong"),
                        {.bgcolor = kMessageErrorColor});
  }
  recordError(error, {}, reason);
}

std::unique_ptr<StateBase> VerificationPinScreen::createState() const {
  return std::make_unique<VerificationPinScreenState>();
}

Future<OtpScreen::ValidateResult> VerificationPinScreenState::validatePin(std::string pin) {
  // The dialog is built through whenMounted because the answer may arrive after the screen has
  // gone.
  auto showWrongPin = whenMounted([this] {
    errorDialog(context(),
                AppLocalizations::of(context()).translate("we_were_unable_to_verify_your_number"));
  });
  return checkPin(std::move(pin), widget().props.storedPinDigest)
      .then([showWrongPin](PinOutcome outcome) -> OtpScreen::ValidateResult {
        if (outcome == PinOutcome::wrong) showWrongPin();
        // Every outcome yields nothing, so the keypad clears; on accepted, what follows is left to
        // the account check.
        return std::nullopt;
      });
}

WidgetPtr pinScreenIcon(BuildContext& context) {
  return cicleButton(colors::white,
                     make<SvgIcon>({.assetPath = "assets/icons/phone_icon.svg",
                                    .width = 40,
                                    .height = 40,
                                    .color = Theme::of(context).colorScheme.primary}),
                     {}, 30);
}

WidgetPtr VerificationPinScreenState::build(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const Color primary = Theme::of(context).colorScheme.primary;
  return OtpScreen::withGradientBackground({
      .title = i18n.translate("pin_code"),
      .subtitle = i18n.translate("please_enter_your_pin_code"),
      .icon = pinScreenIcon(context),
      .topColor = primary,
      .bottomColor = primary.withOpacity(0.7),
      .showBackArrow = true,
      .validateOtp = [this](const std::string& pin) { return validatePin(pin); },
      .routeCallback = [](BuildContext&) {},
      .onBackButtonPressed = [] { _nextScreen(make<SignInScreen>({})); },
  });
}

}  // namespace app
