#include "screens/route_targets.h"

#include <utility>

#include "screens/home_screen.h"
#include "screens/update_location_screen.h"

namespace app {

namespace {

RouteTargets appTargets() {
  return {
      .home = [] { return toolkit::make<HomeScreen>({}); },
      .updateLocation = [] { return toolkit::make<UpdateLocationScreen>({}); },
  };
}

RouteTargets& current() {
  static RouteTargets targets = appTargets();
  return targets;
}

}  // namespace

const RouteTargets& routeTargets() {
  return current();
}

ScopedRouteTargets::ScopedRouteTargets(RouteTargets targets) : previous_(std::move(current())) {
  current() = std::move(targets);
}

ScopedRouteTargets::~ScopedRouteTargets() {
  current() = std::move(previous_);
}

}  // namespace app
