// Shared set-up for the input widget tests: an app with a scaffold around the widgets under
// test, and key helpers.
#pragma once

#include <string>

#include "toolkit/input/focus.h"
#include "toolkit/input/keys.h"
#include "toolkit/input/text_field.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit::input_test {

struct InputApp {
  GlobalKey<NavigatorState> navigator;

  // `children` stacked in a padded column at the top of a scaffold.
  WidgetPtr app(WidgetList children, ThemeData theme = ThemeData::light()) const {
    return make<App>({
        .theme = std::move(theme),
        .navigatorKey = navigator,
        .home = make<Scaffold>({
            .body = make<Padding>({
                .padding = EdgeInsets::all(16),
                .child = make<Column>({
                    .crossAxisAlignment = CrossAxisAlignment::stretch,
                    .spacing = 12,
                    .children = std::move(children),
                }),
            }),
        }),
    });
  }
};

inline bool press(WidgetTester& t, int key, int modifiers = 0) {
  const bool handled = t.sendKey(key, modifiers);
  t.pump();
  return handled;
}

inline void typeText(WidgetTester& t, const std::string& text) {
  t.engine().sendText(text);
  t.pump();
}

inline constexpr int kShift = kModifierShift;
inline constexpr int kCtrl = kModifierControl;

}  // namespace toolkit::input_test
