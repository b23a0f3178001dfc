#pragma once

// Waiting indicators: the app's spinner, and the panel shown while a list's first page loads or
// a long action runs.

#include <optional>
#include <string>

#include "toolkit/widgets/framework/element.h"

namespace app {

// A spinning ring in the primary colour, centred in the space it is given.
class MyCircularProgress final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
  };
  MyCircularProgress() : StatelessWidget(nullptr) {}
  explicit MyCircularProgress(Props p) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

// The spinner over a title and a "please wait" line, centred.
class Processing final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::optional<std::string> title{};  // shown as given; unset: the "processing" text
  };
  Processing();
  explicit Processing(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
