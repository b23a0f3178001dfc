/*
 * Runs an account deletion behind a spinner page. initState starts a detached coroutine that
 * deletes the signed-in user's data through deleteUserAccount, using the UserModel and AppModel
 * singletons, waits for it, then calls signOutToSignIn. build only shows a Scaffold holding a
 * Processing spinner with a translated title.
 */
#include "screens/delete_account_screen.h"

#include "helpers/account_deletion.h"
#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "screens/start_routing.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/progress.h"

namespace app {

using namespace toolkit;

namespace {

// Runs on after this page has gone: it holds nothing of the page's state.
Task deleteThenSignOut() {
  UserModel& model = UserModel::instance();
  Future<void> deleting = deleteUserAccount({.db = model.documents(),
                                             .storage = model.storage(),
                                             .userModel = model,
                                             .appModel = AppModel::instance()});
  // Sign-out comes only after this future completes, never while the deletion is still pending.
  co_await deleting;
  signOutToSignIn();
}

}  // namespace

std::unique_ptr<StateBase> DeleteAccountScreen::createState() const {
  return std::make_unique<DeleteAccountScreenState>();
}

void DeleteAccountScreenState::initState() {
  // The returned Task is not kept. The coroutine reads only singletons, so it does not need this
  // state to stay alive.
  deleteThenSignOut();
}

WidgetPtr DeleteAccountScreenState::build(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  return make<Scaffold>({
      .body = make<Processing>({.title = i18n.translate("deleting_your_account")}),
  });
}

}  // namespace app
