#pragma once

// The first home tab: nearby people in a three-column grid, read in both directions of the
// geohash order around the user's own document, filtered and sorted by distance, with the
// user's country room as the first cell. Further pages load as the user scrolls towards the
// end; a pull-down reloads everything.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/dislikes_api.h"
#include "api/users_api.h"
#include "backend/documents.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class DiscoverTab final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit DiscoverTab(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// The room the first cell opens, worked out from the signed-in user's country.
struct CountryRoom {
  std::string code;         // two letters, or "GL" for the global room
  std::string countryName;  // the user's country, or "Global"
  std::string title;        // "Orvella " + the country name
  bool operator==(const CountryRoom&) const = default;
};
CountryRoom countryRoomFor(const std::string& country);

// What the paging rule looks at, at one change of the scroll position.
struct PagingGate {
  double pixels = 0;
  double maxScrollExtent = 0;
  bool outOfRange = false;
  bool canLoad = true;
  bool pageInFlight = false;
  std::optional<std::size_t> shownCount;  // nothing while the first pages load
  std::size_t loadedCount = 0;            // raw documents read in both directions
  std::int64_t total = 0;                 // candidates in the backend; -1 unknown
};
// True when a further page should be read now.
bool shouldLoadMore(const PagingGate& gate);

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class DiscoverTabState final : public toolkit::State<DiscoverTab> {
 public:
  using Documents = UsersApi::Documents;
  static constexpr double kLoadMoreAt = 0.8;  // of the maximum scroll extent

  void initState() override;
  void dispose() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  std::int64_t total() const { return total_; }
  bool canLoad() const { return canLoad_; }
  const std::optional<Documents>& shownList() const { return shown_; }
  const std::optional<Documents>& ascendingList() const { return asc_; }
  const std::optional<Documents>& descendingList() const { return desc_; }
  const std::shared_ptr<toolkit::ScrollController>& scrollController() const { return controller_; }

  // The pull-down: reloads everything; results of loads started before it are dropped.
  toolkit::Future<void> refresh();

 private:
  toolkit::Task start();
  toolkit::Task _loadUsers(Documents dislikes);
  toolkit::Future<void> _countUsers();
  toolkit::Task loadMore();
  void _scrollListener();
  toolkit::WidgetPtr _showUsers(toolkit::BuildContext& context);
  toolkit::WidgetPtr _buildCountryChatTile();
  toolkit::WidgetPtr buildCell(int shownIndex);
  // The one read of a cell's user document for this state (a rebuild reads nothing again).
  toolkit::Future<backend::DocumentSnapshot> cellRead(const std::string& userId);
  void openCountryRoom(CountryRoom room);

  std::int64_t total_ = 0;
  bool canLoad_ = true;
  bool pageInFlight_ = false;
  std::optional<DislikesApi> dislikesApi_;
  std::optional<UsersApi> usersApi_;
  std::optional<Documents> asc_;
  std::optional<Documents> desc_;
  std::optional<Documents> shown_;
  std::shared_ptr<toolkit::ScrollController> controller_ =
      std::make_shared<toolkit::ScrollController>();
  std::optional<toolkit::ChangeNotifier::ListenerId> scrollListener_;
  std::map<std::string, toolkit::Future<backend::DocumentSnapshot>> cellReads_;
  // Bumped by each refresh; a load carries the generation it started in.
  int generation_ = 0;
};

}  // namespace app
