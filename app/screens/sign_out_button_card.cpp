/*
 * Builds the profile tab's account card and the delete confirmation it opens. The card is three
 * list tiles split by dividers, each keyed and drawn with the theme's primary icon color; only the
 * sign-out tile has a trailing arrow. The delete tile hands its build context to
 * confirmAccountDeletion, which keeps the dialog's handle so its buttons can close it.
 */
#include "screens/sign_out_button_card.h"

#include <memory>
#include <string>
#include <utility>

#include "dialogs/common_dialogs.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/delete_account_screen.h"
#include "screens/start_routing.h"
#include "screens/verification_pin_set_screen.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"
#include "widgets/leaf_shape.h"

namespace app {

using namespace toolkit;

void confirmAccountDeletion(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // The handle is made before the dialog so both actions can capture it; it is filled as soon as
  // infoDialog returns, before any button can be pressed.
  auto dialog = std::make_shared<RouteHandle>();
  *dialog = infoDialog(
      context, i18n.translate("all_your_profile_data_will_be_permanently_deleted"),
      {
          .icon = cicleButton(
              kErrorIconColor,
              make<Icon>({.icon = Icons::close, .size = 36, .color = colors::white}), {}, 12),
          .negativeAction = [dialog] { dialog->remove(); },
          .negativeText = i18n.translate("CANCEL"),
          .positiveAction =
              [dialog] {
                // The dialog is closed first, then the deletion page is scheduled to take over the
                // routes.
                dialog->remove();
                _nextScreen(make<DeleteAccountScreen>());
              },
          .positiveText = i18n.translate("DELETE"),
          .title = i18n.translate("delete_account") + " ?",
      });
}

WidgetPtr SignOutButtonCard::build(BuildContext& context) const {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const Color primary = Theme::of(context).colorScheme.primary;
  const auto row = [&](const char* key, IconData icon, const char* titleKey, WidgetPtr trailing,
                       std::function<void()> onTap) {
    return make<ListTile>({
        .key = valueKey(key),
        .leading = make<Icon>({.icon = icon, .color = primary}),
        .title = make<Text>({.data = i18n.translate(titleKey), .style = {.fontSize = 18}}),
        .trailing = std::move(trailing),
        .onTap = std::move(onTap),
    });
  };
  // The tile keeps the address of this build context and uses it when tapped, so the dialog opens
  // against the card's own context.
  BuildContext* tapContext = &context;
  return make<Card>({
      .elevation = 4,
      .borderRadius = kLeafCorners,
      .clip = true,
      .child = make<Column>({
          .mainAxisSize = MainAxisSize::min,
          .children =
              {
                  row("sign_out_card_pin", Icons::lockOutline, "pin_code_reset", nullptr,
                      [] { pushScreen(make<VerificationPinSetScreen>({.showBackArrow = true})); }),
                  make<Divider>({.height = 1}),
                  row("sign_out_card_delete", Icons::deleteOutline, "delete_account", nullptr,
                      [tapContext] { confirmAccountDeletion(*tapContext); }),
                  make<Divider>({.height = 1}),
                  row("sign_out_card_sign_out", Icons::logout, "sign_out",
                      make<Icon>({.icon = Icons::arrowForward}), [] { signOutToSignIn(); }),
              },
      }),
  });
}

}  // namespace app
