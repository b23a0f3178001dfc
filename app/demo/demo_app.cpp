// The loadable app's entry while the real screens are being built: a small screen of the
// toolkit (app bar, text in the three languages, a tap counter) run inside the real engine.
#include "engine/app_abi.h"
#include "toolkit/embedding/embedded_app.h"
#include "toolkit/shell/shell.h"
#include "toolkit/widgets/widgets.h"

namespace {

using namespace toolkit;

// Carries no props; its only state, the tap count, lives in the DemoHomeState that createState
// returns.
class DemoHome final : public StatefulWidget {
 public:
  struct Props {};
  explicit DemoHome(Props = {}) : StatefulWidget(nullptr) {}
  std::unique_ptr<StateBase> createState() const override;
};

class DemoHomeState final : public State<DemoHome> {
 public:
  WidgetPtr build(BuildContext&) override {
    // Wraps text in a Text of the given font size: 20 for the app bar title, 22 for the greetings
    // and 28 for the flag row.
    auto line = [](std::string text, double size) {
      return make<Text>({.data = std::move(text), .style = {.fontSize = size}});
    };
    return make<Scaffold>({
        .appBar = make<AppBar>({.title = line("Orvella Chat", 20)}),
        .body = make<Center>(
            {.child = make<Column>({
                 .mainAxisSize = MainAxisSize::min,
                 .spacing = 12,
                 .children = {line("Hello, welcome back 👋", 22), line("สวัสดี ยินดีต้อนรับกลับมา", 22),
                              line("សួស្តី សូមស្វាគមន៍ការត្រឡប់មកវិញ", 22), line("🇹🇭 🇰🇭 🇺🇸", 28), counter()},
             })}),
    });
  }

 private:
  // The label is rebuilt from taps_ each time build runs, and the tap handler increments taps_
  // inside setState.
  WidgetPtr counter() {
    return make<GestureDetector>({
        .onTap = [this] { setState([this] { ++taps_; }); },
        .behavior = HitTestBehavior::opaque,
        .child = make<Container>({
            .padding = EdgeInsets::symmetric(20, 12),
            .decoration = BoxDecoration{.color = Color(0xFF2884DF),
                                        .borderRadius = BorderRadius::circular(24)},
            .child = make<Text>({.data = "Tapped " + std::to_string(taps_) + " times",
                                 .style = {.fontSize = 16, .color = colors::white}}),
        }),
    });
  }

  // Starts at zero in every new state object and is changed only by the tap handler.
  int taps_ = 0;
};

// Each call makes a new DemoHomeState, so its count begins at zero.
std::unique_ptr<StateBase> DemoHome::createState() const {
  return std::make_unique<DemoHomeState>();
}

}  // namespace

// extern "C" keeps the name unmangled and default visibility exports it, so the entry can be found
// by that plain name in the built library. The entrypoint argument is ignored, and the result is
// whatever EmbeddedApp::createOwned returns.
extern "C" __attribute__((visibility("default"))) int orvella_app_create(
    const OrvellaEngineServices* services, const char* /*entrypoint*/,
    OrvellaAppCallbacks* callbacks) {
  return toolkit::EmbeddedApp::createOwned(
      services, callbacks,
      {.onStart = [](toolkit::EmbeddedApp& app, const std::vector<std::string>&) {
        // Runs at start with the launch arguments ignored, and attaches one root App with the
        // light and dark themes and DemoHome as its home.
        app.binding().attachRootWidget(toolkit::make<toolkit::App>({
            .title = "Orvella Chat",
            .theme = toolkit::ThemeData::light(),
            .darkTheme = toolkit::ThemeData::dark(),
            .home = toolkit::make<DemoHome>({}),
        }));
      }});
}
