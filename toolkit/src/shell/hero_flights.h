// The navigator's shared-element flights (see toolkit/shell/hero.h). Main thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "toolkit/painting/geometry.h"
#include "toolkit/shell/animation.h"
#include "toolkit/widgets/framework/inherited.h"

namespace toolkit {

class Hero;
class NavigatorState;
class Route;

// A hero built in one route of a navigator (the route's content is walked, not its overlays).
struct HeroElement {
  const Hero* widget;
  Element* element;
};
std::vector<HeroElement> heroElementsOf(NavigatorState& navigator, Route& page);

// Tells the heroes below which tags are in flight (so they hide).
class HeroFlightScope final : public InheritedWidget {
 public:
  HeroFlightScope(std::shared_ptr<const std::set<std::string>> hidden, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)), hidden(std::move(hidden)) {}
  const std::shared_ptr<const std::set<std::string>> hidden;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const HeroFlightScope&>(old).hidden != hidden;
  }
};

class HeroFlights {
 public:
  explicit HeroFlights(NavigatorState& navigator);
  ~HeroFlights();
  HeroFlights(const HeroFlights&) = delete;
  HeroFlights& operator=(const HeroFlights&) = delete;

  // Before the stack changes: remembers where the heroes of the page on view are.
  void beforeChange(Route* pageOnView);
  // After it changed: when another page is on view, starts the flights of the tags both pages
  // hold (measured after the next frame's layout).
  void afterChange(Route* pageOnView);
  // Wraps the navigator's stack: the scope the heroes read, and the pictures in flight on top.
  WidgetPtr wrap(WidgetPtr stack) const;

 private:
  struct Spot {
    std::string tag;
    Rect rect;
    WidgetPtr child;
  };
  struct Flight {
    std::string tag;
    Rect from;
    Rect to;  // the same as `from` until measured
    WidgetPtr shuttle;
  };

  std::vector<Spot> heroesOf(Route* page) const;
  void land();
  void takeOff(Route* page);

  NavigatorState& navigator_;
  AnimationController controller_;
  Route* measuredPage_ = nullptr;
  std::vector<Spot> departing_;
  std::vector<Flight> flights_;
  std::shared_ptr<const std::set<std::string>> hidden_;
  bool measured_ = false;  // the flights know where they land
  int generation_ = 0;     // a newer change cancels a flight still waiting for its layout
};

}  // namespace toolkit
