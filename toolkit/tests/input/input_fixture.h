// Shared set-up for the input widget tests: an app with a scaffold around the widgets under
// test, and key helpers.
#pragma once

#include <string>

#include "toolkit/input/focus.h"
#include "toolkit/input/keys.h"
#include "toolkit/input/text_field.h"
#include "toolkit/testing/column_app.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit::input_test {

// Fields take the column's full width, as in a form.
struct InputApp : ColumnApp {
  InputApp() { crossAxisAlignment = CrossAxisAlignment::stretch; }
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
