/*
 * Keeps the held user current while the card is shown, and shows rows that each push a people
 * screen. initState subscribes to the user's document, and each snapshot is written into
 * UserModel. openList pushes a screen; when it closes and the card is still mounted, the card
 * resubscribes and calls setState. build then reads the totals back from UserModel. dispose
 * cancels the subscription.
 */
#include "widgets/profile_statistics_card.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/blocked_profiles_screen.h"
#include "screens/disliked_profiles_screen.h"
#include "screens/profile_likes_screen.h"
#include "screens/profile_visits_screen.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

namespace {

// Diameter in pixels of the circle behind each total.
constexpr double kCounterSize = 28;

// A page route that builds a new Screen with default props. Each tap makes a new route.
template <class Screen>
RoutePtr listRoute() {
  return makePageRoute([](BuildContext&) -> WidgetPtr { return make<Screen>({}); });
}

}  // namespace

std::unique_ptr<StateBase> ProfileStatisticsCard::createState() const {
  return std::make_unique<ProfileStatisticsCardState>();
}

void ProfileStatisticsCardState::initState() {
  _getCurrentUserUpdates();
}

// Cancelling stops this card's subscription from writing snapshots into UserModel, and
// subscribed() then reports false.
void ProfileStatisticsCardState::dispose() {
  subscription_.cancel();
  subscribed_ = false;
}

void ProfileStatisticsCardState::_getCurrentUserUpdates() {
  // Cancelling first leaves at most one subscription open at any time.
  subscription_.cancel();
  _userStream = UserModel::instance().getUserStream();
  // setState runs only while mounted. After a list closes, this redraws the rows with the totals
  // UserModel now holds.
  if (mounted()) setState();
  // The handler is the home screen's: a snapshot with data replaces the held user. The card
  // has no error handler of its own; errors go to the loop's uncaught-error handler.
  subscription_ = _userStream.listen({
      .onData =
          [](const backend::DocumentSnapshot& snapshot) {
            UserModel::instance().applyUserSnapshot(snapshot);
          },
      .onError =
          [](std::exception_ptr error) {
            // Stream errors go to the current loop's uncaught-error handler. When no loop is
            // current, they go nowhere.
            if (EventLoop* loop = EventLoop::current()) loop->reportUncaughtError(error);
          },
  });
  subscribed_ = true;
}

// whenMounted skips the resubscription if the card was disposed before the pushed screen closed.
// The screen's result value is ignored.
void ProfileStatisticsCardState::openList(RoutePtr screen) {
  (void)Navigator::of(context())
      .push(std::move(screen))
      .result.then(
          whenMounted([this](const std::optional<std::monostate>&) { _getCurrentUserUpdates(); }));
}

// A filled primary-coloured circle with the total centred in the on-primary colour at size 12; a
// count of 3 shows "3".
WidgetPtr ProfileStatisticsCardState::_counter(BuildContext& context, std::int64_t count) {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  return make<Container>({
      .alignment = Alignment::center(),
      .decoration = BoxDecoration{.color = scheme.primary, .shape = BoxShape::circle},
      .width = kCounterSize,
      .height = kCounterSize,
      .child = make<Text>(
          {.data = std::to_string(count), .style = {.fontSize = 12, .color = scheme.onPrimary}}),
  });
}

WidgetPtr ProfileStatisticsCardState::build(BuildContext& context) {
  const AppLocalizations& strings = AppLocalizations::of(context);
  const Color primary = Theme::of(context).colorScheme.primary;
  const User& user = UserModel::instance().user();
  const auto svg = [primary](const char* name, double side) {
    return make<SvgIcon>(
        {.assetPath = SvgIcon::pathOf(name), .width = side, .height = side, .color = primary});
  };
  const auto row = [&](WidgetPtr icon, const char* titleKey, WidgetPtr counter,
                       std::function<void()> onTap) {
    return make<ListTile>({
        .leading = std::move(icon),
        .title = make<Text>({.data = strings.translate(titleKey)}),
        .trailing = std::move(counter),
        .onTap = std::move(onTap),
    });
  };
  // The likes row passes nullptr as its counter, so it shows no total. The visits, dislikes and
  // blocks rows show the held user's totals.
  return make<Card>({
      .child = make<Column>({
          .mainAxisSize = MainAxisSize::min,
          .children =
              {
                  row(svg("heart_icon", 22), "LIKES", nullptr,
                      [this] { openList(listRoute<ProfileLikesScreen>()); }),
                  make<Divider>({.height = 1}),
                  row(svg("eye_icon", 31), "VISITS", _counter(context, user.totalVisits),
                      [this] { openList(listRoute<ProfileVisitsScreen>()); }),
                  make<Divider>({.height = 1}),
                  row(svg("close_icon", 25), "DISLIKED_PROFILES",
                      _counter(context, user.totalDisliked),
                      [this] { openList(listRoute<DislikedProfilesScreen>()); }),
                  make<Divider>({.height = 1}),
                  row(make<Icon>({.icon = Icons::block, .size = 25, .color = primary}),
                      "BLOCKED_PROFILES", _counter(context, user.totalBlocked),
                      [this] { openList(listRoute<BlockedProfilesScreen>()); }),
              },
      }),
  });
}

}  // namespace app
