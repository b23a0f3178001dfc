// Small helpers shared by the shell tests: an app around a home widget, with keys the test
// keeps.
#pragma once

#include <string>

#include "toolkit/shell/shell.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit::shell_test {

inline WidgetPtr label(std::string text) {
  return make<Text>({.data = std::move(text)});
}

// A page: an app bar titled `title` over a body text "<title> body".
inline WidgetPtr page(const std::string& title, bool impliesBack = true) {
  return make<Scaffold>({
      .appBar = make<AppBar>({.automaticallyImplyLeading = impliesBack, .title = label(title)}),
      .body = make<Center>({.child = label(title + " body")}),
  });
}

inline RoutePtr pageRoute(const std::string& title) {
  return makePageRoute([title](BuildContext&) { return page(title); }, title);
}

// A dialog showing `text` in a small card.
inline std::function<WidgetPtr(BuildContext&)> dialogWith(std::string text) {
  return [text](BuildContext&) {
    return make<AlertDialog>({.title = label(text), .content = label(text + " content")});
  };
}

struct ShellApp {
  GlobalKey<NavigatorState> navigator;
  GlobalKey<SnackBarMessengerState> messenger;

  WidgetPtr app(WidgetPtr home, App::Props extra = {}) const {
    extra.home = home ? home : page("Home");
    extra.navigatorKey = navigator;
    extra.messengerKey = messenger;
    return make<App>(std::move(extra));
  }
  NavigatorState& nav() const { return *navigator.currentState(); }
  std::vector<std::string> routeNames() const {
    std::vector<std::string> names;
    for (const auto& r : nav().routes())
      names.push_back(r->name());
    return names;
  }
};

}  // namespace toolkit::shell_test
