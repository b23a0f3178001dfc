/*
 * Builds the top of an app: App checks its props, and AppState wraps the home route's navigator in
 * a snack-bar messenger, optionally in the app's builder, then in theme, localizations, a
 * background colour and the default text style. The navigator creates the home route once;
 * HomeScope carries the current home widget to it, so a new home shows without replacing the
 * route. AppState also rebuilds on platform locale changes to resolve the locale again, and chains
 * an Escape handler into the binding's key hook that asks the top route to pop.
 */
#include "toolkit/shell/app.h"

#include <memory>
#include <stdexcept>

#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/builder.h"
#include "toolkit/widgets/widgets/media_query.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

App::App(Props p) : StatefulWidget(p.key), props(std::move(p)) {
  if (!props.home) throw std::invalid_argument("App needs a home widget");
  if (props.supportedLocales.empty()) throw std::invalid_argument("App needs supported locales");
}

// Places the child at the top centre, at most maxWidth wide, with its height unbounded.
WidgetPtr limitContentWidth(WidgetPtr child, double maxWidth) {
  return make<Align>({
      .alignment = Alignment::topCenter(),
      .child = make<ConstrainedBox>(
          {.constraints = {0, maxWidth, 0, kInfinity}, .child = std::move(child)}),
  });
}

namespace {

// Carries the app's current home widget to the home route, so that an app rebuilt with another
// home shows it there (the route itself is pushed once and keeps its place on the stack).
class HomeScope final : public InheritedWidget {
 public:
  HomeScope(WidgetPtr home, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)), home(std::move(home)) {}
  const WidgetPtr home;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    // Compares pointers: a newly built home widget notifies the route even when it equals the old
    // one.
    return static_cast<const HomeScope&>(old).home != home;
  }
};

// The route depends on HomeScope and so rebuilds whenever home changes; without a scope it builds
// nothing.
RoutePtr makeHomeRoute() {
  return makePageRoute(
      [](BuildContext& context) -> WidgetPtr {
        const auto* scope = context.dependOnInherited<HomeScope>();
        return scope ? scope->home : nullptr;
      },
      "/");
}

class AppState final : public State<App> {
 public:
  void initState() override {
    binding_ = WidgetsBinding::instance();
    if (binding_) {
      // whenMounted keeps the rebuild from running after unmount; the observer id is kept for
      // dispose.
      observer_ = binding_->addObserver({.onLocalesChanged = whenMounted([this] { setState(); })});
      installBackKey();
    }
  }

  void dispose() override {
    if (binding_ && WidgetsBinding::instance() == binding_) binding_->removeObserver(observer_);
    // The key hook forwards to whatever it wrapped once this state is gone.
    alive_.reset();
  }

  WidgetPtr build(BuildContext& context) override {
    const App::Props& p = widget().props;
    // Keys from props take precedence; otherwise the state's own keys keep the navigator and
    // messenger identity across rebuilds.
    const auto& navigatorKey = p.navigatorKey ? *p.navigatorKey : ownNavigatorKey_;
    const auto& messengerKey = p.messengerKey ? *p.messengerKey : ownMessengerKey_;

    const bool platformDark = MediaQuery::of(context).platformBrightness == Brightness::dark;
    // The dark theme is used only when one is given and the mode is dark, or system with a dark
    // platform.
    const bool useDark = p.darkTheme && (p.themeMode == ThemeMode::dark ||
                                         (p.themeMode == ThemeMode::system && platformDark));
    const ThemeData& theme = useDark ? *p.darkTheme : p.theme;

    WidgetPtr content = make<SnackBarMessenger>({
        .key = messengerKey,
        .child = std::make_shared<HomeScope>(
            p.home, make<Navigator>({.key = navigatorKey, .initialRoute = makeHomeRoute})),
    });
    if (p.builder)
      content = make<Builder>({.builder = [builder = p.builder, content](BuildContext& c) {
        return builder(c, content);
      }});
    return make<Theme>({
        .data = theme,
        .child = make<Localizations>({
            .locale = resolveLocale(),
            .delegates = p.localizationsDelegates,
            // The background fills what a width-limiting builder leaves at the sides.
            .child = make<ColoredBox>({
                .color = theme.scaffoldBackgroundColor,
                .child =
                    make<DefaultTextStyle>({.style = theme.textTheme.bodyMedium, .child = content}),
            }),
        }),
    });
  }

 private:
  Locale resolveLocale() const {
    const App::Props& p = widget().props;
    std::vector<Locale> platform = binding_ ? binding_->locales() : std::vector<Locale>{};
    // With a resolution callback, it sees only the first platform locale and the canonical forms
    // of the supported ones.
    if (!p.localeResolution) return basicLocaleResolution(platform, p.supportedLocales);
    std::vector<Locale> supported;
    for (const Locale& l : p.supportedLocales)
      supported.push_back(canonicalLocale(l));
    std::optional<Locale> first;
    if (!platform.empty()) first = canonicalLocale(platform.front());
    return p.localeResolution(first, supported);
  }

  // Escape is the back request of the top route, unless something focused took the key first.
  void installBackKey() {
    FocusHooks& hooks = binding_->focusHooks();
    // The handler installed before this one is asked first, so it can claim a key ahead of Escape
    // handling.
    std::function<bool(const KeyEvent&)> previous = hooks.onKey;
    std::weak_ptr<char> alive = alive_;
    hooks.onKey = [previous, alive, this](const KeyEvent& e) {
      if (previous && previous(e)) return true;
      // After dispose the weak pointer has expired and the hook only forwards, without touching
      // this state.
      if (alive.expired() || e.keyCode != kEscapeKeyCode) return false;
      // Escape releases and repeats are claimed but ignored, so only a press pops.
      if (e.kind != KeyEventKind::down) return true;
      const auto& key =
          widget().props.navigatorKey ? *widget().props.navigatorKey : ownNavigatorKey_;
      // maybePop leaves the decision to the top route; with no navigator state the key is still
      // claimed.
      if (NavigatorState* nav = key.currentState()) nav->maybePop();
      return true;
    };
  }

  WidgetsBinding* binding_ = nullptr;
  int observer_ = 0;
  // Only this state holds the strong reference; resetting it in dispose expires the hook's weak
  // copy.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  GlobalKey<NavigatorState> ownNavigatorKey_;
  GlobalKey<SnackBarMessengerState> ownMessengerKey_;
};

}  // namespace

std::unique_ptr<StateBase> App::createState() const {
  return std::make_unique<AppState>();
}

}  // namespace toolkit
