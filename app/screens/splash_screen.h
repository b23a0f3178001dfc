#pragma once

// The first screen of every start of the root: the logo, the title and the app's one-line
// description while the start-up routing decides where the user goes (store version, saved
// login, lookup, PIN, account check). A failed step shows the failure and a retry.

#include <memory>

#include "helpers/app_helper.h"
#include "toolkit/async/future.h"
#include "toolkit/widgets/framework/lifetime.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class SplashScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit SplashScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class SplashScreenState final : public toolkit::State<SplashScreen> {
 public:
  // Starts the routing, once for this state.
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // Runs the routing chain (again, after a failure).
  void startRouting();
  bool failed() const { return failed_; }

 private:
  AppHelper appHelper_;
  bool failed_ = false;
};

// The whole start-up chain with `helper`; fails when a step fails, having opened nothing.
// Ends quietly, opening nothing, once `splash` is no longer alive.
toolkit::Future<void> runStartRouting(AppHelper helper, toolkit::Lifetime splash);

}  // namespace app
