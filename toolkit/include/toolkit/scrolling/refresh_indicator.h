// Pull-to-refresh: dragging the scrollable below it down past its top shows a spinner that,
// once pulled far enough and released, stays while the refresh runs. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "toolkit/async/future.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

// How far (logical pixels) the content must be pulled past its top to start a refresh.
inline constexpr double kRefreshTriggerDistance = 80;

class RefreshIndicator final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    // Called once per completed pull; the spinner shows until the future completes (a failed
    // refresh also ends it; the error goes on to the loop's uncaught-error handler unless the
    // future is handled elsewhere).
    std::function<Future<void>()> onRefresh{};
    std::optional<Color> color{};            // the arc; default: the theme's primary
    std::optional<Color> backgroundColor{};  // the disc; default: the theme's surface
    double displacement = 40;                // where the spinner rests below the top
    // Any vertical scroll view; it works also when its content is shorter than the view.
    WidgetPtr child{};
  };
  explicit RefreshIndicator(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
