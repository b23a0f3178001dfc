/*
 * A bottom sheet that offers to report another user, or to block or unblock them, whichever their
 * current state calls for. initState asks BlockedUsersApi whether the signed-in user has blocked
 * this one and redraws with the answer. build records the sheet's own route in route_ each time it
 * runs. Every entry first closes the sheet and then acts on the app's navigator. Report opens
 * FlagUserDialog; block and unblock ask for confirmation through confirmThen and then start the
 * profile_flows coroutines with the user id copied by value.
 */
#include "dialogs/report_dialog.h"

#include <cctype>
#include <utility>

#include "api/blocked_users_api.h"
#include "app_root.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/flag_user_dialog.h"
#include "dialogs/profile_flows.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"

#include "widgets/user_texts.h"

namespace app {

using namespace toolkit;

namespace {

constexpr Color kRed{0xFFF44336};

// The icon and the text share kRed; the label arrives already translated.
WidgetPtr redEntry(IconData icon, std::string label, std::function<void()> onTap) {
  return make<TextButton>({
      .onPressed = std::move(onTap),
      .style = {.foregroundColor = kRed},
      .icon = make<Icon>({.icon = icon, .color = kRed}),
      .child = make<Text>({.data = std::move(label), .style = {.fontSize = 18}}),
  });
}

}  // namespace

std::unique_ptr<StateBase> ReportDialog::createState() const {
  return std::make_unique<_ReportDialogState>();
}

RouteHandle ReportDialog::show(std::string userId) {
  // Gives an empty handle when no navigator is mounted; otherwise it gives the sheet's route, so
  // the opener can close it.
  if (navigatorKey.currentContext() == nullptr) return {};
  // The transparent sheet background lets the Container in build draw its own rounded top corners.
  return showModalBottomSheet(navigatorKey,
                              {.builder = [userId = std::move(userId)](BuildContext&) -> WidgetPtr {
                                 return make<ReportDialog>({.userId = userId});
                               },
                               .backgroundColor = colors::transparent})
      .route;
}

void _ReportDialogState::initState() {
  _checkBlockedUser();
}

void _ReportDialogState::_checkBlockedUser() {
  UserModel& model = UserModel::instance();
  // The lookup asks about the signed-in user and the sheet's user, in that order. The answer
  // reaches the state through whenMounted and is checked for mounted again in
  // _remoteUserBlockedStatus. The catchError keeps a failed lookup from reaching the
  // uncaught-error handler.
  BlockedUsersApi blocks(model.documents(), model);
  // A failed lookup leaves the sheet offering BLOCK; the lookup logs it.
  (void)blocks.isBlocked(model.user().userId, widget().props.userId)
      .then(whenMounted([this](bool blocked) { _remoteUserBlockedStatus(blocked); }))
      .catchError([](std::exception_ptr) {});
}

void _ReportDialogState::_remoteUserBlockedStatus(bool blocked) {
  // The sheet can be closed before the lookup answers; setState is then skipped.
  if (!mounted()) return;
  setState([&] { blocked_ = blocked; });
}

void _ReportDialogState::_close() {
  // route_ is set in build, so a close before the first build holds an empty handle and removes
  // nothing.
  route_.remove();
}

void _ReportDialogState::_reportProfile() {
  // The id is copied before _close(), so nothing after the sheet's removal reads from the widget.
  const std::string userId = widget().props.userId;
  _close();
  FlagUserDialog::show(userId);
}

// blocked_ picks the same action that the entry's label shows (UNBLOCK or BLOCK), so a tap does
// what the label says.
void _ReportDialogState::_handleBlockClick() {
  if (blocked_)
    _unblockProfile();
  else
    _blockProfile();
}

namespace {

// Asks on the app's navigator (the sheet is gone by now); the positive button closes the
// question and runs `flow`, the cancel button only closes it.
void confirmThen(const char* messageKey, const char* positiveKey, std::function<void()> flow) {
  BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) return;
  const AppLocalizations& strings = AppLocalizations::of(*navigator);
  // The handle is shared because both buttons must close this very dialog, yet its route is known
  // only after confirmDialog returns. The callbacks read the handle at tap time, when it has been
  // filled.
  auto confirmation = std::make_shared<RouteHandle>();
  *confirmation = confirmDialog(*navigator, strings.translate(messageKey),
                                [confirmation, flow = std::move(flow)] {
                                  // The question closes before the flow starts, so the flow's
                                  // progress dialog opens over the screen below.
                                  confirmation->remove();
                                  flow();
                                },
                                strings.translate(positiveKey),
                                {.negativeAction = [confirmation] { confirmation->remove(); }});
}

}  // namespace

void _ReportDialogState::_blockProfile() {
  const std::string userId = widget().props.userId;
  _close();
  // No route is passed, so a new block closes nothing further; the sheet was already closed above.
  confirmThen("this_profile_will_be_blocked", "BLOCK", [userId] { blockUserFlow(userId); });
}

// Same order as blocking: copy the id, close the sheet, then confirm. The unblock flow has no
// route to close and only reports the outcome.
void _ReportDialogState::_unblockProfile() {
  const std::string userId = widget().props.userId;
  _close();
  confirmThen("this_profile_will_be_removed_from_the_blocked_users_list", "UNBLOCK",
              [userId] { unblockUserFlow(userId); });
}

WidgetPtr _ReportDialogState::build(BuildContext& context) {
  // route_ is refreshed at every build; when the context sits in no route, the previous handle
  // stays.
  if (Route* route = routeOf(context)) route_ = RouteHandle(route->shared_from_this());
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& _i18n = AppLocalizations::of(context);
  // Only the top corners are rounded (radius 20); the bottom ones stay square.
  return make<Container>(
      {
          .padding = EdgeInsets::all(10),
          .decoration = BoxDecoration{.color = theme.cardColor,
                                      .borderRadius = BorderRadius::only(20, 20, 0, 0)},
          .child =
              make<Column>(
                  {
                      .mainAxisSize = MainAxisSize::min,
                      .crossAxisAlignment = CrossAxisAlignment::stretch,
                      .children =
                          {
                              make<Row>({.children = {make<Expanded>(
                                                          {.child =
                                                               make<Text>(
                                                                   {
                                                                       .data = _i18n.translate("s"
                                                                                               "e"
                                                                                               "l"
                                                                                               "e"
                                                                                               "c"
                                                                                               "t"
                                                                                               "_"
                                                                                               "a"
                                                                                               "n"
                                                                                               "_"
                                                                                               "o"
                                                                                               "p"
                                                                                               "t"
                                                                                               "i"
                                                                                               "o"
                                                                                               "n"),
                                                                       .style = {.fontSize = 20, .weight = FontWeight::bold},
                                                                   })}),
                                                      make<IconButton>({
                                                          .icon = make<Icon>(
                                                              {.icon = Icons::cancel,
                                                               .semanticLabel = "canc"
                                                                                "e"
                                                                                "l"}),
                                                          .onPressed = [this] { _close(); },
                                                      })}}),
                              make<Divider>(),
                              redEntry(Icons::outlinedFlag, capitals(_i18n.translate("report")),
                                       [this] { _reportProfile(); }),
                              make<Divider>(),
                              redEntry(Icons::block,
                                       _i18n.translate(blocked_ ? "UNBLOCK" : "BLOCK"),
                                       [this] { _handleBlockClick(); }),
                          },
                  }),
      });
}

}  // namespace app
