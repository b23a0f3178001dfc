// The application widget: theme, localisations, the app-wide snack-bar messenger and the
// navigator with the home screen, under the keys the app keeps to reach them without a context.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/shell/localizations.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/shell/theme.h"

namespace toolkit {

enum class ThemeMode { system, light, dark };

// Picks the locale for the platform's most preferred locale (absent when the platform reports
// none) among the supported ones. Both sides come with deprecated language codes replaced.
using LocaleResolution = std::function<Locale(const std::optional<Locale>& platformLocale,
                                              const std::vector<Locale>& supportedLocales)>;

class App final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key;
    std::string title;
    ThemeData theme = ThemeData::light();
    std::optional<ThemeData> darkTheme;
    // With system, darkTheme is used while the platform is dark (when there is one).
    ThemeMode themeMode = ThemeMode::system;
    // Unset: the app keeps keys of its own.
    std::optional<GlobalKey<NavigatorState>> navigatorKey;
    std::optional<GlobalKey<SnackBarMessengerState>> messengerKey;
    // The first screen; required.
    WidgetPtr home;
    std::vector<LocalizationsDelegatePtr> localizationsDelegates;
    std::vector<Locale> supportedLocales{{"en", "US"}};
    // Unset: basicLocaleResolution over all the platform's locales.
    LocaleResolution localeResolution;
    // Wraps the messenger and navigator (and so every route's content), e.g. to limit width.
    std::function<WidgetPtr(BuildContext&, WidgetPtr child)> builder;
  };
  explicit App(Props p);
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

// Centres `child` horizontally and limits its width to `maxWidth` (height unlimited): a
// builder for App that keeps the content readable on wide windows.
WidgetPtr limitContentWidth(WidgetPtr child, double maxWidth);

// The key code of the Escape key, the desktop's back request.
inline constexpr int kEscapeKeyCode = 0x1B;

}  // namespace toolkit
