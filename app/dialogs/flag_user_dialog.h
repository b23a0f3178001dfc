#pragma once

// Asks why another user is reported (six reasons, the last one typed by the user) and files the
// report. The stored reason is the text shown, in the reporter's language, or the typed text.

#include <memory>
#include <string>

#include "toolkit/input/form.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

// The reason keys in the order they are offered; the last one asks for a typed reason.
inline constexpr const char* kFlagReasonKeys[] = {"sexual_content",     "abusive_content",
                                                  "violent_content",    "inappropriate_content",
                                                  "spam_or_misleading", "other"};

class FlagUserDialog final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string userId{};  // the reported user
  };
  explicit FlagUserDialog(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;

  // Opens a new dialog for `userId` on the app's navigator; gives its route, or an empty handle
  // while the navigator is not mounted. Main thread only.
  static toolkit::RouteHandle show(std::string userId);
};

// Needs UserModel to hold the signed-in user. Main thread only.
class FlagUserDialogState final : public toolkit::State<FlagUserDialog> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  const std::string& selectedReason() const { return selected_; }
  bool isOtherSelected() const { return _isOtherSelected; }

 private:
  toolkit::WidgetPtr _dialogContent(toolkit::BuildContext& context);
  void select(const std::string& reason, const std::string& otherText);
  void report();
  // Closes this dialog (only this dialog: nothing when it is already gone).
  void _close();

  std::string selected_;
  bool _isOtherSelected = false;
  std::shared_ptr<toolkit::TextEditingController> reasonController_ =
      std::make_shared<toolkit::TextEditingController>();
  toolkit::GlobalKey<toolkit::FormState> formKey_;
  toolkit::RouteHandle route_;
};

}  // namespace app
