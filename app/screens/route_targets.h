#pragma once

// The two screens the onboarding road ends on that live outside it: the home screen and the
// location step. Every onboarding screen opens them through here, so that they are named in
// one place.

#include <functional>

#include "toolkit/widgets/framework/widget.h"

namespace app {

struct RouteTargets {
  // Builds the home screen.
  std::function<toolkit::WidgetPtr()> home;
  // Builds the location step of a user who has not chosen whether to show the location.
  std::function<toolkit::WidgetPtr()> updateLocation;
};

// The targets the app opens. An entry whose screen is not part of this build throws
// toolkit::Error(uninitialised) naming it, so the navigation fails loudly and opens nothing.
// Main thread only.
const RouteTargets& routeTargets();

// Replaces the targets while it lives (tests open screens of their own); restores the previous
// ones when destroyed. Main thread only; nest in stack order.
class ScopedRouteTargets {
 public:
  explicit ScopedRouteTargets(RouteTargets targets);
  ~ScopedRouteTargets();
  ScopedRouteTargets(const ScopedRouteTargets&) = delete;
  ScopedRouteTargets& operator=(const ScopedRouteTargets&) = delete;

 private:
  RouteTargets previous_;
};

}  // namespace app
