// An application with the pickers' localisations registered, reachable through its navigator key.
#pragma once

#include <optional>

#include "packages/pickers/country_code_picker.h"
#include "toolkit/async/future.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets/basic.h"

namespace pickers_test {

struct PickerApp {
  toolkit::GlobalKey<toolkit::NavigatorState> navigator;

  toolkit::WidgetPtr app(toolkit::WidgetPtr body = nullptr) const {
    using namespace toolkit;
    // A fresh app each time: pumping it again starts over rather than keeping the old state.
    return make<App>({
        .key = uniqueKey(),
        .navigatorKey = navigator,
        .home = make<Scaffold>({.body = body ? body : SizedBox::shrink()}),
        .localizationsDelegates = {packages::pickers::CountryLocalizations::delegate()},
        .supportedLocales = {{"en"}, {"th"}, {"kh"}},
    });
  }
  toolkit::BuildContext& context() const { return toolkit::navigatorContext(navigator); }
  toolkit::NavigatorState& nav() const { return *navigator.currentState(); }
};

// What a future completed with, once it has.
template <class T>
struct Outcome {
  bool completed = false;
  T value{};
};
template <class T>
std::shared_ptr<Outcome<T>> watch(const toolkit::Future<T>& future) {
  auto out = std::make_shared<Outcome<T>>();
  future.then([out](const T& v) {
    out->completed = true;
    out->value = v;
  });
  return out;
}

}  // namespace pickers_test
