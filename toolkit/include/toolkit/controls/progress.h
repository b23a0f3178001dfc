// Progress indicators: a ring (CircularProgressIndicator) and a bar (LinearProgressIndicator).
// With a value in [0, 1] they show that much; without one they run an endless animation on
// the loop's clock (so a tree showing one never settles). Main thread only.
#pragma once

#include <optional>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

class CircularProgressIndicator final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<double> value{};           // unset: indeterminate
    std::optional<Color> color{};            // unset: the scheme's primary
    std::optional<Color> backgroundColor{};  // of the unfilled ring; unset: none
    double strokeWidth = 4;
    double size = 36;  // the ring's outer diameter
  };
  explicit CircularProgressIndicator(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

// As wide as its parent allows, minHeight high.
class LinearProgressIndicator final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<double> value{};
    std::optional<Color> color{};
    std::optional<Color> backgroundColor{};  // unset: the colour at 24 %
    double minHeight = 4;
  };
  explicit LinearProgressIndicator(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
