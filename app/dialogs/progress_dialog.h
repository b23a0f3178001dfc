#pragma once

// The modal "working on it" dialog of a screen: a spinner and a message, shown for the length
// of an action and hidden when it ends.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/framework/key.h"

namespace app {

// Copies share the dialogs they showed. Main thread only.
class ProgressDialog {
 public:
  // `context` is the owning screen's; it is used by show() only, so show() must not be called
  // after that screen has left the tree. A dismissible dialog closes on a tap outside it and on
  // the back request; one that is not ignores both.
  ProgressDialog(toolkit::BuildContext& context, bool dismissible);
  // Opens its dialogs on `navigator` (the app's navigatorKey), found anew at each show(), so
  // it may be used by a flow whose own element has gone. show() completes with false when the
  // key holds no navigator.
  ProgressDialog(const toolkit::GlobalKey<toolkit::NavigatorState>& navigator, bool dismissible);

  // Opens the dialog over the navigator of the context at once and completes with true 200 ms
  // later, the dialog still open. Completes with false (logged and reported) when it cannot be
  // opened.
  toolkit::Future<bool> show(std::string message);
  // Closes the latest dialog this object opened that is still open; does nothing when the user
  // closed it already, so no other route is ever removed. Completes with true; with false
  // (logged and reported) when closing failed.
  toolkit::Future<bool> hide();

  bool dismissible() const { return dismissible_; }

 private:
  toolkit::BuildContext& openingContext() const;

  toolkit::BuildContext* context_ = nullptr;
  std::optional<toolkit::GlobalKey<toolkit::NavigatorState>> navigator_;
  bool dismissible_;
  // The routes show() pushed and hide() has not yet taken, oldest first.
  std::shared_ptr<std::vector<toolkit::RouteHandle>> shown_;
};

// The dialog's content: the spinner and the message in one row on the card colour.
class ProgressDialogContent final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string message{};
  };
  explicit ProgressDialogContent(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
