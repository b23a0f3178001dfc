/*
 * Builds the root of the screen tree. MyApp wraps the application widget in two model scopes, with
 * AppModel outside and UserModel inside, so every route can reach both. The theme is picked from
 * the platform brightness each time the app builds, out of two themes made once and cached.
 * RestartWidget keeps the subtree under a key, and replacing that key rebuilds everything below
 * it. The locale functions pick the supported language that matches the device, or fall back to
 * the first one.
 */
#include "app_root.h"

#include <algorithm>
#include <memory>

#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/pickers/country_code_picker.h"
#include "screens/splash_screen.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/localizations.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/widgets/media_query.h"

namespace app {

using namespace toolkit;

namespace {

// One colour feeds the primary colour, the secondary colour at 30% opacity and the light theme's
// surface.
constexpr Color kPrimary{0xFF2884DF};

// Provides one of the process-wide models to the subtree. The scope only points at the model,
// which outlives every tree.
template <class T>
WidgetPtr modelScope(T& model, WidgetPtr child) {
  // The no-op deleter means that dropping the scope never deletes the process-wide model.
  return make<ModelScope<T>>(
      {.model = std::shared_ptr<T>(&model, [](T*) {}), .child = std::move(child)});
}

ThemeData makeTheme(bool dark) {
  const ColorScheme::Overrides overrides{
      .primary = kPrimary,
      .secondary = kPrimary.withOpacity(0.3),
      .surface = dark ? Color(0xFF1E1E1E) : kPrimary,
  };
  // The same overrides go to either base scheme, so the two themes differ only where `dark` is
  // tested.
  const ColorScheme scheme = dark ? ColorScheme::dark(overrides) : ColorScheme::light(overrides);
  ThemeData theme = ThemeData::fromColorScheme(scheme);
  theme.brightness = dark ? Brightness::dark : Brightness::light;
  theme.primaryColor = kPrimary;
  theme.scaffoldBackgroundColor = dark ? Color(0xFF121212) : colors::white;
  theme.inputDecorationTheme = InputDecorationTheme{
      .border = {.kind = InputBorderStyle::Kind::outline, .radius = 28},
      .errorStyle = TextStyle{.fontSize = 16, .color = scheme.error},
      .floatingLabelBehavior = FloatingLabelBehavior::automatic,
      .floatingLabelAlignment = FloatingLabelAlignment::start,
      .isDense = false,
      .filled = false,
  };
  theme.appBarTheme = AppBarTheme{
      .backgroundColor = dark ? Color(0xFF1E1E1E) : colors::white,
      .elevation = 4,
      .iconColor = dark ? colors::white : colors::black,
      .titleTextStyle =
          TextStyle{.fontSize = 18, .color = dark ? colors::white.withOpacity(0.7) : colors::grey},
      .statusBarIconBrightness = dark ? Brightness::light : Brightness::dark,
  };
  return theme;
}

// The app's string tables first, then the dialling-code picker's country names.
std::vector<LocalizationsDelegatePtr> localizationSources() {
  return {std::make_shared<const _AppLocalizationsDelegate>(),
          packages::pickers::CountryLocalizations::delegate()};
}

}  // namespace

double contentWidth(BuildContext& context) {
  // For example, an 800-wide window gives 500, and a 360-wide window gives 360.
  return std::min(MediaQuery::of(context).size.width, kMaxContentWidth);
}

// --- RestartWidget ----------------------------------------------------------------------------

RestartWidget::RestartWidget(Props p) : StatefulWidget(p.key), child(std::move(p.child)) {
  // A missing child is rejected when the widget is constructed instead of surfacing later at
  // build.
  if (!child) throw std::invalid_argument("RestartWidget needs a child");
}

std::unique_ptr<StateBase> RestartWidget::createState() const {
  return std::make_unique<_RestartWidgetState>();
}

void RestartWidget::restartApp(BuildContext& context) {
  // If no RestartWidget state is above the context, nothing happens.
  if (auto* state = context.findAncestorStateOfType<_RestartWidgetState>()) state->restart();
}

void RestartWidget::restartApp() {
  // currentContext is null while no navigator is mounted, and then the call does nothing.
  if (BuildContext* context = navigatorKey.currentContext()) restartApp(*context);
}

void _RestartWidgetState::restart() {
  // A fresh key no longer matches the old element of the KeyedSubtree, so the whole subtree is
  // built anew with fresh state.
  setState([this] { rootKey_ = uniqueKey(); });
}

WidgetPtr _RestartWidgetState::build(BuildContext&) {
  return make<KeyedSubtree>({.key = rootKey_, .child = widget().child});
}

// --- MyApp ------------------------------------------------------------------------------------

const ThemeData& MyApp::_lightTheme() {
  // Function-local statics are built on the first call only, so a restart reuses the same theme
  // objects.
  static const ThemeData theme = makeTheme(false);
  return theme;
}

const ThemeData& MyApp::_darkTheme() {
  static const ThemeData theme = makeTheme(true);
  return theme;
}

const ThemeData& MyApp::_appTheme() {
  const WidgetsBinding* binding = WidgetsBinding::instance();
  // With no binding yet, the light theme is used.
  const bool dark = binding != nullptr && binding->platformBrightness() == Brightness::dark;
  return dark ? _darkTheme() : _lightTheme();
}

WidgetPtr MyApp::build(BuildContext&) const {
  auto application = make<App>({
      .title = "Orvella Chat",
      .theme = _appTheme(),
      // The theme is chosen once per build of the app, not followed live.
      .themeMode = ThemeMode::light,
      .navigatorKey = navigatorKey,
      .messengerKey = scaffoldMessengerKey,
      .home = home_ ? home_ : make<SplashScreen>(),
      .localizationsDelegates = localizationSources(),
      .supportedLocales = appSupportedLocales(),
      .localeResolution = appLocaleResolution,
      .builder =
          [](BuildContext&, WidgetPtr child) {
            // Every route passes through this builder, so no screen is laid out wider than
            // kMaxContentWidth.
            return limitContentWidth(std::move(child), kMaxContentWidth);
          },
  });
  return modelScope(AppModel::instance(),
                    modelScope(UserModel::instance(), std::move(application)));
}

// --- Locales ----------------------------------------------------------------------------------

const std::vector<Locale>& appSupportedLocales() {
  // The order matters, because appLocaleResolution falls back to the first entry, which is "en".
  static const std::vector<Locale> locales{{"en", ""}, {"th", ""}, {"kh", ""}};
  return locales;
}

Locale appLocaleResolution(const std::optional<Locale>& deviceLocale,
                           const std::vector<Locale>& supported) {
  // An empty list still resolves, to English.
  if (supported.empty()) return Locale{"en", ""};
  if (deviceLocale) {
    // Both sides are canonicalised and only language codes are compared. A device locale th_TH
    // matches {"th", ""}. A device "fr" matches nothing and falls to supported.front().
    const std::string wanted = canonicalLanguageCode(deviceLocale->languageCode);
    for (const Locale& locale : supported) {
      if (canonicalLanguageCode(locale.languageCode) == wanted) return locale;
    }
  }
  return supported.front();
}

}  // namespace app
