/*
 * Shows a spinner dialog through showDialog and later closes it through the route handles it
 * recorded. show pushes a route and appends its handle to shown_, which all copies of a
 * ProgressDialog share. hide takes handles newest first until one removal succeeds. Errors while
 * showing or hiding are logged and recorded for crash reporting instead of propagating, and they
 * turn the result into false.
 */
#include "dialogs/progress_dialog.h"

#include "backend/crash.h"
#include "helpers/crash_reporting.h"
#include "toolkit/async/error.h"
#include "toolkit/controls/progress.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace app {

using namespace toolkit;

namespace {

constexpr auto kShowSettleTime = std::chrono::milliseconds(200);

// Writes the label and the exception's description to the debug log, then records the error with
// the current stack and a reason tag that names the failing step.
void logAndReport(const char* what, std::exception_ptr error, const char* reason) {
  debugLog(what);
  debugLog(describeException(error));
  recordError(error, backend::CrashReporter::currentStack(), reason);
}

}  // namespace

ProgressDialog::ProgressDialog(BuildContext& context, bool dismissible)
    : context_(&context),
      dismissible_(dismissible),
      shown_(std::make_shared<std::vector<RouteHandle>>()) {}

ProgressDialog::ProgressDialog(const GlobalKey<NavigatorState>& navigator, bool dismissible)
    : navigator_(navigator),
      dismissible_(dismissible),
      shown_(std::make_shared<std::vector<RouteHandle>>()) {}

BuildContext& ProgressDialog::openingContext() const {
  // The key is resolved at each call, so a dialog opened later uses whichever navigator holds the
  // key at that time.
  return navigator_ ? navigatorContext(*navigator_) : *context_;
}

Future<bool> ProgressDialog::show(std::string message) {
  try {
    auto pushed = showDialog(openingContext(),
                             DialogOptions{
                                 .builder =
                                     [message](BuildContext&) {
                                       return make<ProgressDialogContent>({.message = message});
                                     },
                                 .barrierDismissible = dismissible_,
                             });
    // Nobody waits for the user here; the dialog ends through hide() or a dismissal.
    (void)pushed.result;
    // The handle is recorded only after showDialog has returned, so a failed push leaves no handle
    // for hide().
    shown_->push_back(pushed.route);
  } catch (...) {
    logAndReport("Exception while showing the progress dialog", std::current_exception(),
                 "progress_dialog_show");
    return Future<bool>::value(false);
  }
  // Completes 200 ms after the push; a caller that awaits show() starts its work after that delay,
  // while the dialog itself was opened at once.
  return Future<void>::delayed(kShowSettleTime).then([] { return true; });
}

Future<bool> ProgressDialog::hide() {
  try {
    while (!shown_->empty()) {
      // Handles are taken newest first. A handle whose route the user already dismissed gives
      // false on remove() and is dropped, and the loop tries the next older one. The first
      // successful removal ends the loop, so one hide() closes at most one dialog. Example: with
      // handles A then B, and B already dismissed, B is dropped, A is removed and shown_ ends
      // empty.
      const RouteHandle latest = shown_->back();
      shown_->pop_back();
      if (latest.remove()) break;
    }
  } catch (...) {
    logAndReport("Seems there is an issue hiding dialog", std::current_exception(),
                 "progress_dialog_hide");
    return Future<bool>::value(false);
  }
  return Future<bool>::value(true);
}

WidgetPtr ProgressDialogContent::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  return make<Dialog>(
      {
          .backgroundColor = theme.cardColor,
          .elevation = 8,
          .child =
              make<Padding>(
                  {
                      .padding = EdgeInsets::all(24),
                      .child = make<Row>({.children =
                                              {
                                                  make<CircularProgressIndicator>(
                                                      {.color = theme.colorScheme.primary}),
                                                  make<SizedBox>({.width = 20}),
                                                  make<Expanded>({.child =
                                                                      make<Text>(
                                                                          {
                                                                              .data = props.message,
                                                                              .style = {.fontSize =
                                                                                            18,
                                                                                        .weight = FontWeight::semiBold,
                                                                                        .color = theme
                                                                                                     .colorScheme
                                                                                                     .onSurface},
                                                                              .textAlign = TextAlign::left,
                                                                          })}),
                                              }}),
                  }),
      });
}

}  // namespace app
