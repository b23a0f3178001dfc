#pragma once

// The sheet of choices on another user: report the user, or block or unblock the user. Every
// choice closes the sheet first; what follows runs on the app's navigator (see
// profile_flows.h).

#include <string>

#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class ReportDialog final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string userId{};  // the reported user
  };
  explicit ReportDialog(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;

  // Opens a new sheet for `userId` over the app's navigator (transparent background); gives
  // its route, or an empty handle while the navigator is not mounted. Main thread only.
  static toolkit::RouteHandle show(std::string userId);
};

// Needs UserModel to hold the signed-in user. Main thread only.
class _ReportDialogState final : public toolkit::State<ReportDialog> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  bool isBlocked() const { return blocked_; }

 private:
  void _checkBlockedUser();
  void _remoteUserBlockedStatus(bool blocked);
  void _handleBlockClick();
  void _blockProfile();
  void _unblockProfile();
  void _reportProfile();
  // Closes this sheet (only this sheet: nothing when it is already gone).
  void _close();

  bool blocked_ = false;
  toolkit::RouteHandle route_;
};

}  // namespace app
