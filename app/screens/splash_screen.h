#pragma once

// The first screen of every start of the root: the logo, the title and the app's one-line
// description while the app gets ready.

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
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
};

}  // namespace app
