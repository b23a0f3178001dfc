/*
 * Holds the one RouteTargets object the app opens, built on first use, and lets a scope swap in
 * other targets for its lifetime.
 */
#include "screens/route_targets.h"

#include <string>
#include <utility>

#include "screens/update_location_screen.h"
#include "toolkit/async/error.h"

namespace app {

namespace {

// Returns a builder that builds nothing and throws an uninitialised error naming `screen` whenever
// it is called.
std::function<toolkit::WidgetPtr()> missing(std::string screen) {
  return [screen = std::move(screen)]() -> toolkit::WidgetPtr {
    throw toolkit::Error(toolkit::ErrorKind::uninitialised, screen + " is not part of this build");
  };
}

// The app's own targets: fill an entry with its screen's builder once that screen is built.
RouteTargets appTargets() {
  return {
      .home = missing("HomeScreen"),
      .updateLocation = [] { return toolkit::make<UpdateLocationScreen>({}); },
  };
}

RouteTargets& current() {
  // Built from appTargets on the first call and kept for the whole process; routeTargets and every
  // ScopedRouteTargets share this one object.
  static RouteTargets targets = appTargets();
  return targets;
}

}  // namespace

const RouteTargets& routeTargets() {
  return current();
}

// The old targets are moved into previous_ before the new ones are assigned, and the destructor
// moves them back, so scopes must end in the reverse order they began.
ScopedRouteTargets::ScopedRouteTargets(RouteTargets targets) : previous_(std::move(current())) {
  current() = std::move(targets);
}

ScopedRouteTargets::~ScopedRouteTargets() {
  current() = std::move(previous_);
}

}  // namespace app
