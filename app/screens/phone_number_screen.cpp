/*
 * Implements the phone sign-in screen: a form with a country dial-code prefix and a digits-only
 * number field, validated before the continue button starts sign-in. The picked dial code is kept
 * in state and put before the trimmed field text to form the number, and validation measures that
 * whole string. Sign-in shows a progress dialog that cannot be dismissed and passes the number and
 * the widget's email to routeByPhone. The dialog is hidden just before routing, or on failure,
 * where the error is also reported.
 */
#include "screens/phone_number_screen.h"

#include <utility>

#include "dialogs/progress_dialog.h"
#include "localization/app_localizations.h"
#include "packages/pickers/country_code_picker.h"
#include "screens/start_routing.h"
#include "screens/verification_pin_screen.h"
#include "toolkit/foundation/text_utils.h"
#include "toolkit/input/input_formatter.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

std::unique_ptr<StateBase> PhoneNumberScreen::createState() const {
  return std::make_unique<PhoneNumberScreenState>();
}

// The dial code followed by the field text after trimWhitespace; for example, "+1" and "5551234"
// give "+15551234".
std::string PhoneNumberScreenState::phoneNumber() const {
  return dialCode_ + trimWhitespace(phoneController_->text());
}

// The progress dialog is copied into both callbacks, and whichever runs hides it: beforeRoute on
// success, catchError on failure. Neither future is awaited, so _signIn returns as soon as routing
// has started.
void PhoneNumberScreenState::_signIn() {
  const AppLocalizations& i18n = AppLocalizations::of(context());
  ProgressDialog pr(context(), /*dismissible=*/false);
  (void)pr.show(i18n.translate("processing"));
  (void)routeByPhone(phoneNumber(), {.email = widget().props.email,
                                     .beforeRoute = [pr]() mutable { (void)pr.hide(); }})
      .catchError([pr](std::exception_ptr error) mutable {
        (void)pr.hide();
        // Failures are reported under the phone_sign_in tag rather than shown on this screen.
        reportOnboardingFailure(error, "phone_sign_in");
      });
}

WidgetPtr PhoneNumberScreenState::build(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // Captures the two messages translated in this build and reads dialCode_ each time it runs, so a
  // dial code picked later is counted.
  const auto validator = [this, empty = i18n.translate("please_enter_your_phone_number"),
                          tooShort = i18n.translate("please_enter_a_valid_phone_number")](
                             const std::string& text) -> std::optional<std::string> {
    if (text.empty()) return empty;
    // The length is counted in UTF-16 units over the dial code plus the digits, so with "+1" those
    // two characters count toward the minimum and the digits alone may be shorter than it.
    if (utf16Length(dialCode_ + trimWhitespace(text)) < kMinPhoneNumberLength) return tooShort;
    return std::nullopt;
  };
  return make<Scaffold>({
      .appBar = make<AppBar>({.title = make<Text>({.data = i18n.translate("phone_number")})}),
      .body = make<SingleChildScrollView>({
          .padding = EdgeInsets::all(20),
          .child = make<Column>({
              .children =
                  {
                      cicleButton(theme.colorScheme.primary,
                                  make<SvgIcon>({.assetPath = "assets/icons/call_icon.svg",
                                                 .width = 60,
                                                 .height = 60,
                                                 .color = colors::white}),
                                  {}, 20),
                      make<SizedBox>({.height = 10}),
                      make<Text>({.data = i18n.translate("sign_in_with_phone_number"),
                                  .style = {.fontSize = 20},
                                  .textAlign = TextAlign::center}),
                      make<SizedBox>({.height = 10}),
                      make<Text>({.data = i18n.translate("enter_your_phone_number_to_continue"),
                                  .style = {.fontSize = 18,
                                            .color = theme.colorScheme.onSurface.withOpacity(0.6)},
                                  .textAlign = TextAlign::center}),
                      make<SizedBox>({.height = 22}),
                      make<Form>({
                          .key = formKey_,
                          .child = make<Column>({
                              .children =
                                  {
                                      make<TextFormField>({
                                          .key = valueKey("phone_field"),
                                          .controller = phoneController_,
                                          .decoration =
                                              {
                                                  .labelText = i18n.translate("phone_number"),
                                                  .hintText = i18n.translate("enter_your_number"),
                                                  .floatingLabelBehavior =
                                                      FloatingLabelBehavior::always,
                                                  .prefix = make<packages::pickers::CountryCodePicker>({
                                                      .key = valueKey("dial_code_picker"),
                                                      .initialSelection = "US",
                                                      .onChanged =
                                                          [this](const packages::pickers::Country& c) {
                                                            // build does not display the dial code, so no
                                                            // setState is needed; the next validation or sign-in
                                                            // reads the new value.
                                                            dialCode_ = c.dialCode;
                                                          },
                                                      .headerText = "Select Country",
                                                  }),
                                              },
                                          .keyboardType = TextInputType::number,
                                          .inputFormatters = {allowCharacters("[0-9]")},
                                          .validator = validator,
                                      }),
                                      make<SizedBox>({.height = 20}),
                                      make<DefaultButton>({
                                          .key = valueKey("phone_continue"),
                                          .label = make<Text>({.data = i18n.translate("CONTINUE"),
                                                               .style = {.fontSize = 18,
                                                                         .color = colors::white}}),
                                          .onPressed =
                                              [this] {
                                                // Sign-in starts only when the form's state exists
                                                // and every validator passes; a null state does
                                                // nothing.
                                                FormState* form = formKey_.currentState();
                                                if (form != nullptr && form->validate()) _signIn();
                                              },
                                      }),
                                  },
                          }),
                      }),
                  },
          }),
      }),
  });
}

}  // namespace app
