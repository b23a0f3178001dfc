#pragma once

// The profile tab's card of the signed-in user's social records: likes, visits, dislikes made
// and blocks made, three of them with the totals the held user carries, each row opening its
// people list. While shown it keeps one subscription to the user's document, so the held user
// stays current; it takes a fresh one, and shows the totals anew, each time a list it opened
// closes. Nothing else rebuilds it but a change of theme or language.

#include <cstdint>
#include <memory>

#include "backend/documents.h"
#include "toolkit/async/stream.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class ProfileStatisticsCard final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit ProfileStatisticsCard(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class ProfileStatisticsCardState final : public toolkit::State<ProfileStatisticsCard> {
 public:
  void initState() override;
  void dispose() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // The stream the card last asked for and whether its subscription to it is open.
  const toolkit::Stream<backend::DocumentSnapshot>& userStream() const { return _userStream; }
  bool subscribed() const { return subscribed_; }

  // Pushes `screen` and, once it has closed, takes a fresh subscription and rebuilds.
  void openList(toolkit::RoutePtr screen);

 private:
  // Replaces the card's subscription with one to a fresh stream of the user's document.
  void _getCurrentUserUpdates();
  toolkit::WidgetPtr _counter(toolkit::BuildContext& context, std::int64_t count);

  toolkit::Stream<backend::DocumentSnapshot> _userStream;
  toolkit::StreamSubscription subscription_;
  bool subscribed_ = false;
};

}  // namespace app
