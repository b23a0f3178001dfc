#pragma once

// The last step of onboarding for a user who has not chosen yet whether the location shows:
// continue (store this machine's position and show it) or hide it. Both end on the home screen
// as the only route; there is no way back to the screen that opened this one.

#include <optional>

#include "dialogs/progress_dialog.h"
#include "helpers/app_helper.h"
#include "localization/app_localizations.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class UpdateLocationScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit UpdateLocationScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the user and the app's navigatorKey to be mounted. A failing step
// closes the progress dialog, shows a red notice, keeps the screen, and passes the error on to
// the uncaught-error handler.
class UpdateLocationScreenState final : public toolkit::State<UpdateLocationScreen> {
 public:
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // The continue action: the flag false, then the fixed position and address of this machine.
  toolkit::Task _getLocationPermission(toolkit::BuildContext& context);
  // The hide action: the flag true, then "Unknown" at latitude 0, longitude 0.
  toolkit::Task _hideLocation();
  // On the next turn of the loop: the home screen on a page of its own, every other route gone.
  static void _nextScreen();

 private:
  std::optional<AppLocalizations> _i18n;
  std::optional<ProgressDialog> _pr;
  AppHelper helper_;
};

}  // namespace app
