#pragma once

// The root of the screen tree: a restartable wrapper around the application widget, which puts
// the app-wide models above every screen and sets title, themes, languages and content width.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/shell/app.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

// The navigator of the app, for code without a screen context of its own (dialogs, sheets,
// closing the top route). Main thread only.
inline toolkit::GlobalKey<toolkit::NavigatorState> navigatorKey;
// The app-wide snack-bar messenger. Main thread only.
inline toolkit::GlobalKey<toolkit::SnackBarMessengerState> scaffoldMessengerKey;

// The widest the content of any screen gets; wider windows show it centred.
inline constexpr double kMaxContentWidth = 500;

// The width of the content column every screen is laid out in: the window's width, at most
// kMaxContentWidth. What a screen sizes "by the window width" (a square photo, a card) uses
// this, so nothing overflows a wide window. The caller rebuilds when the window changes.
double contentWidth(toolkit::BuildContext& context);

// Holds the whole tree under a key that a restart replaces, so that everything below is built
// anew (first screen, string table, theme) while the models outside the tree keep their data.
class RestartWidget final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
    toolkit::WidgetPtr child;  // the app; required
  };
  explicit RestartWidget(Props p);
  const toolkit::WidgetPtr child;

  // Rebuilds the tree under the nearest RestartWidget above `context`; does nothing when there
  // is none.
  static void restartApp(toolkit::BuildContext& context);
  // The same from code whose own element may be gone (a flow that closed its dialog): finds
  // the root through navigatorKey; does nothing while no app is shown.
  static void restartApp();

  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class _RestartWidgetState final : public toolkit::State<RestartWidget> {
 public:
  void restart();
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

 private:
  toolkit::KeyPtr rootKey_ = toolkit::uniqueKey();
};

// The application widget: models, title, keys, first screen, theme, languages and width.
class MyApp final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
    toolkit::WidgetPtr home;  // the first screen; unset: the splash screen (tests set it)
  };
  explicit MyApp(Props p = {}) : StatelessWidget(p.key), home_(std::move(p.home)) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  static const toolkit::ThemeData& _lightTheme();
  static const toolkit::ThemeData& _darkTheme();
  // The dark theme while the platform is dark, else the light one; read when the app builds,
  // so a change shows at the next restart.
  static const toolkit::ThemeData& _appTheme();

 private:
  toolkit::WidgetPtr home_;
};

// The languages the toolkit is told the app supports, in order: en, th, kh.
const std::vector<toolkit::Locale>& appSupportedLocales();
// The first supported locale whose language equals the device's (deprecated codes replaced on
// both sides, country ignored); the first supported one when none matches or there is none.
toolkit::Locale appLocaleResolution(const std::optional<toolkit::Locale>& deviceLocale,
                                    const std::vector<toolkit::Locale>& supported);

}  // namespace app
