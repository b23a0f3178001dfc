/*
 * Animates shared elements when the navigator's visible page changes. beforeChange records where
 * the visible page's heroes are; afterChange starts a flight per tag, hides those tags through
 * HeroFlightScope and, after the next frame's layout, takeOff measures the arriving heroes, drops
 * tags with no landing place and runs the controller. wrap draws each picture in flight above the
 * stack at a rect interpolated with the eased controller value. Completion, a newer change or a
 * missing binding ends every flight in land, and generation_ makes a takeOff still waiting for its
 * frame do nothing.
 */
#include "hero_flights.h"

#include "toolkit/shell/hero.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/pointer.h"
#include "toolkit/widgets/widgets/stack.h"

namespace toolkit {

namespace {

double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

Rect lerpRect(const Rect& a, const Rect& b, double t) {
  return Rect{lerp(a.left, b.left, t), lerp(a.top, b.top, t), lerp(a.right, b.right, t),
              lerp(a.bottom, b.bottom, t)};
}

}  // namespace

WidgetPtr Hero::build(BuildContext& context) const {
  const auto* scope = context.dependOnInherited<HeroFlightScope>();
  // A hero in flight is only made transparent and keeps its layout, so its place can still be
  // measured.
  const bool inFlight = scope && scope->hidden && scope->hidden->count(props.tag) != 0;
  return make<Opacity>({.opacity = inFlight ? 0.0 : 1.0, .child = props.child});
}

HeroFlights::HeroFlights(NavigatorState& navigator)
    : navigator_(navigator), controller_({.duration = kHeroFlightDuration}) {
  // Each tick rebuilds the navigator so that wrap moves the pictures to the new value.
  controller_.addListener([this] {
    if (navigator_.mounted()) navigator_.setState();
  });
  controller_.addStatusListener([this](AnimationStatus status) {
    if (status == AnimationStatus::completed) land();
  });
}

HeroFlights::~HeroFlights() = default;

std::vector<HeroFlights::Spot> HeroFlights::heroesOf(Route* page) const {
  std::vector<Spot> spots;
  if (page == nullptr || !navigator_.mounted()) return spots;
  const RenderBox* area = static_cast<Element&>(navigator_.context()).findRenderObject();
  if (area == nullptr || !area->hasSize()) return spots;
  // Rects are made relative to the navigator's box, the space of wrap's Stack: a hero at global
  // (100, 200) under a navigator at (0, 50) gets top-left (100, 150).
  const Offset origin = area->localToGlobal();
  for (const HeroElement& hero : heroElementsOf(navigator_, *page)) {
    const RenderBox* box = hero.element->findRenderObject();
    if (box == nullptr || !box->hasSize()) continue;
    const Rect global = box->globalRect();
    spots.push_back(Spot{.tag = hero.widget->props.tag,
                         .rect = global.shift(Offset{-origin.dx, -origin.dy}),
                         .child = hero.widget->props.child});
  }
  return spots;
}

void HeroFlights::beforeChange(Route* pageOnView) {
  measuredPage_ = pageOnView;
  departing_ = heroesOf(pageOnView);
}

void HeroFlights::afterChange(Route* pageOnView) {
  const Route* before = measuredPage_;
  measuredPage_ = nullptr;
  std::vector<Spot> departing = std::move(departing_);
  departing_.clear();
  // Nothing flies when the same page is still visible or it had no heroes.
  if (pageOnView == before || departing.empty()) return;
  // A flight still under way ends where it is going.
  if (!flights_.empty()) land();

  std::set<std::string> tags;
  for (const Spot& spot : departing) {
    // With duplicate tags the first hero found flies.
    if (!tags.insert(spot.tag).second) continue;  // one flight per tag
    flights_.push_back(
        Flight{.tag = spot.tag, .from = spot.rect, .to = spot.rect, .shuttle = spot.child});
  }
  hidden_ = std::make_shared<const std::set<std::string>>(std::move(tags));
  // setValue also stops a running controller, so the flight starts again from zero.
  controller_.setValue(0);
  const int generation = ++generation_;
  WidgetsBinding* binding = WidgetsBinding::instance();
  if (binding == nullptr) {
    land();
    return;
  }
  // The arriving heroes have their places once the next frame is laid out.
  auto life = navigator_.lifetime();
  binding->addPostFrameCallback([this, life, generation, pageOnView] {
    // A land or newer change since then has increased generation_, and a navigator that has gone
    // has ended its lifetime; either way this callback does nothing.
    if (!life.alive() || generation != generation_) return;
    takeOff(pageOnView);
  });
  // Requests a frame so the post-frame callback runs.
  binding->scheduleFrame();
}

void HeroFlights::takeOff(Route* page) {
  const std::vector<Spot> arriving = heroesOf(page);
  // Keeps only the tags also found on the arriving page, with `to` set to their measured rect.
  std::erase_if(flights_, [&](Flight& flight) {
    for (const Spot& spot : arriving) {
      if (spot.tag == flight.tag) {
        flight.to = spot.rect;
        return false;
      }
    }
    return true;  // nothing to land on
  });
  if (flights_.empty()) {
    land();
    return;
  }
  std::set<std::string> flying;
  for (const Flight& flight : flights_)
    flying.insert(flight.tag);
  // Narrowing the hidden set lets heroes whose tag found no landing place show again.
  hidden_ = std::make_shared<const std::set<std::string>>(std::move(flying));
  measured_ = true;
  // Runs from 0 to 1 over the full duration; the status listener lands on completion.
  controller_.forward();
  if (navigator_.mounted()) navigator_.setState();
}

void HeroFlights::land() {
  // Also cancels a takeOff still waiting for its frame.
  ++generation_;
  measured_ = false;
  controller_.stop();
  flights_.clear();
  hidden_.reset();
  if (navigator_.mounted()) navigator_.setState();
}

WidgetPtr HeroFlights::wrap(WidgetPtr stack) const {
  // The same shape with or without flights, so the pages below keep their elements.
  WidgetPtr scoped = std::make_shared<HeroFlightScope>(hidden_, std::move(stack));
  const double t = curves::easeInOut(controller_.value());
  WidgetList layers{scoped};
  // Until the arriving page is laid out it is not known which pictures have a place to land:
  // none flies yet, and every one that might is hidden on the new page.
  for (const Flight& flight : flights_) {
    // Before takeOff has measured, no picture is drawn; the hidden set alone hides the heroes.
    if (!measured_) break;
    const Rect r = lerpRect(flight.from, flight.to, t);
    layers.push_back(make<Positioned>({
        .left = r.left,
        .top = r.top,
        .width = r.width(),
        .height = r.height(),
        .child = make<IgnorePointer>({.child = flight.shuttle}),
    }));
  }
  return make<Stack>({.fit = StackFit::expand, .children = std::move(layers)});
}

}  // namespace toolkit
