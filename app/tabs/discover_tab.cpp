/*
 * Runs the discover tab. On start and on each pull-down it reads the user's dislikes, checks the
 * distance setting, reads users in both directions, filters them against the dislikes and shows
 * the result. The raw pages live in asc_ and desc_, and the filtered, distance-sorted list lives
 * in shown_; a null shown_ means loading. A separate count of candidates in total_ gates paging,
 * and loadMore extends one direction at a time. Every async step compares generation_ so that
 * results of a load begun before a refresh are dropped. Per-user reads are memoized in cellReads_
 * until a refresh clears them.
 */
#include "tabs/discover_tab.h"

#include <exception>
#include <utility>

#include "api/country_chat_api.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "helpers/country_codes.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/profile_screen.h"
#include "screens/social_seams.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/scrolling/refresh_indicator.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/loading_card.h"
#include "widgets/no_data.h"
#include "widgets/profile_card.h"
#include "widgets/progress.h"
#include "widgets/users_grid.h"

namespace app {

using namespace toolkit;

// Only a country name that countryNameToCode resolves gets its own room. In every case the title
// is the room prefix followed by the name the room is stored under.
CountryRoom countryRoomFor(const std::string& country) {
  if (country.empty()) {
    return {values::kGlobalRoomCode, values::kGlobalCountryName,
            std::string(values::kRoomNamePrefix) + values::kGlobalCountryName};
  }
  const std::optional<std::string> code = countryNameToCode(country);
  if (!code) {
    // An unknown country falls back to the global room, under the global room's own name.
    return {values::kGlobalRoomCode, values::kGlobalCountryName,
            std::string(values::kRoomNamePrefix) + values::kGlobalCountryName};
  }
  return {*code, country, values::kRoomNamePrefix + country};
}

// Every condition must hold: scrolled past kLoadMoreAt of the extent, not overscrolled, paging
// enabled, no page in flight, a non-empty shown list, and fewer raw documents than the backend
// total. With maxScrollExtent 1000, pixels 800 passes and 799 does not. A total of 0 (before
// counting) or -1 never passes, because loadedCount can't be below it.
bool shouldLoadMore(const PagingGate& gate) {
  return gate.pixels >= DiscoverTabState::kLoadMoreAt * gate.maxScrollExtent && !gate.outOfRange &&
         gate.canLoad && !gate.pageInFlight && gate.shownCount && *gate.shownCount > 0 &&
         static_cast<std::int64_t>(gate.loadedCount) < gate.total;
}

namespace {

DiscoverTabState::Documents docsOf(const backend::QuerySnapshot& snapshot) {
  return snapshot.docs();
}

void append(DiscoverTabState::Documents& to, const DiscoverTabState::Documents& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

std::unique_ptr<StateBase> DiscoverTab::createState() const {
  return std::make_unique<DiscoverTabState>();
}

void DiscoverTabState::initState() {
  UserModel& model = UserModel::instance();
  // Both clients are bound to the same UserModel documents. start() runs on its own and is not
  // awaited, so the first build shows the loading panel.
  dislikesApi_.emplace(model.documents(), model);
  usersApi_.emplace(model.documents(), model);
  start();
}

void DiscoverTabState::dispose() {
  // The listener exists only once start() has reached its end, so a state disposed earlier has
  // nothing to remove.
  if (scrollListener_) controller_->removeListener(*scrollListener_);
}

Task DiscoverTabState::start() {
  const Lifetime life = lifetime();
  const backend::QuerySnapshot dislikes =
      co_await life.guard(dislikesApi_->getDislikedUsers(false));
  co_await life.guard(UserModel::instance().checkUserMaxDistance());
  // _loadUsers is started but not awaited, so the count may arrive before or after the lists.
  _loadUsers(docsOf(dislikes));
  co_await life.guard(_countUsers());
  // Attached last, after total_ is known, so no page is requested before the first count. The
  // bound callback is dropped once the state is gone.
  scrollListener_ = controller_->addListener(life.bind([this] { _scrollListener(); }));
}

Task DiscoverTabState::_loadUsers(Documents dislikes) {
  const Lifetime life = lifetime();
  // Each await below is followed by a generation check, so a refresh during a read discards these
  // results instead of mixing them into the new load.
  const int generation = generation_;
  Documents ascending = co_await life.guard(usersApi_->getAscUsers());
  if (generation != generation_) co_return;
  Documents descending = co_await life.guard(usersApi_->getDescUsers());
  if (generation != generation_) co_return;
  // Empty lists rather than null ones, so the tab leaves the loading panel and shows the
  // no-friends panel.
  if (ascending.empty() && descending.empty()) {
    setState([&] {
      asc_.emplace();
      desc_.emplace();
      shown_.emplace();
    });
    co_return;
  }
  // The raw lists are kept unfiltered because paging continues from their last documents and
  // counts them against total_.
  asc_ = ascending;
  desc_ = descending;
  Documents candidates = std::move(ascending);
  append(candidates, descending);
  Documents shown =
      co_await life.guard(usersApi_->filter(std::move(dislikes), std::move(candidates)));
  if (generation != generation_) co_return;
  setState([&] { shown_ = std::move(shown); });
}

Future<void> DiscoverTabState::_countUsers() {
  const std::int64_t total = co_await lifetime().guard(usersApi_->countUsers());
  // Set outside setState because total_ is read only by the paging gate, never by build.
  total_ = total;
}

Future<void> DiscoverTabState::refresh() {
  const Lifetime life = lifetime();
  ++generation_;
  // Cleared so that each cell reads its user again after the reload.
  cellReads_.clear();
  // A reload lets paging resume; a page still in flight belongs to the old load and is dropped.
  canLoad_ = true;
  // A null shown_ shows the loading panel until the new list arrives. pageInFlight_ is not reset
  // here; a running loadMore clears it when its frame ends.
  setState([&] { shown_.reset(); });
  const backend::QuerySnapshot dislikes =
      co_await life.guard(dislikesApi_->getDislikedUsers(false));
  co_await life.guard(UserModel::instance().checkUserMaxDistance());
  _loadUsers(docsOf(dislikes));
  co_await life.guard(_countUsers());
}

void DiscoverTabState::_scrollListener() {
  if (!controller_->hasClients()) return;
  const ScrollPosition& position = controller_->position();
  const PagingGate gate{
      .pixels = position.pixels(),
      .maxScrollExtent = position.maxScrollExtent(),
      .outOfRange = position.outOfRange(),
      .canLoad = canLoad_,
      .pageInFlight = pageInFlight_,
      .shownCount = shown_ ? std::optional<std::size_t>(shown_->size()) : std::nullopt,
      .loadedCount = (asc_ ? asc_->size() : 0) + (desc_ ? desc_->size() : 0),
      .total = total_,
  };
  if (shouldLoadMore(gate)) loadMore();
}

Task DiscoverTabState::loadMore() {
  const Lifetime life = lifetime();
  const int generation = generation_;
  // canLoad_ stays false on every early return below and on a failure. Only a page that gets shown
  // turns paging back on; otherwise a refresh does.
  canLoad_ = false;
  pageInFlight_ = true;
  toolkit::debugLog("load more");
  // Whatever happens below, the request is over when this frame ends (also on a failure, which
  // leaves paging off).
  struct InFlight {
    Lifetime life;
    bool* flag;
    ~InFlight() {
      // Checked so that nothing is written through the pointer once the state is disposed.
      if (life.alive()) *flag = false;
    }
  } inFlight{life, &pageInFlight_};

  const backend::QuerySnapshot dislikes =
      co_await life.guard(dislikesApi_->getDislikedUsers(false));
  co_await life.guard(UserModel::instance().checkUserMaxDistance());
  if (generation != generation_) co_return;

  // The ascending list is extended while it has documents; the descending one is used only when
  // the ascending list is empty or null.
  const bool ascending = asc_ && !asc_->empty();
  if (!ascending && !(desc_ && !desc_->empty())) co_return;
  Documents page;
  if (ascending)
    page = co_await life.guard(usersApi_->getAscUsersNext(*asc_));
  else
    page = co_await life.guard(usersApi_->getDescUsersNext(*desc_));
  if (generation != generation_ || page.empty()) co_return;
  // The raw page is appended before filtering, so the next page starts after it and loadedCount
  // grows by the page's full size.
  append(ascending ? *asc_ : *desc_, page);

  Documents shown = co_await life.guard(usersApi_->filter(docsOf(dislikes), std::move(page)));
  // shown_ is null while a refresh is loading, and then the page has no list to join.
  if (generation != generation_ || !shown_) co_return;
  setState([&] {
    append(*shown_, shown);
    // The whole list is sorted again, so new users can land between ones already shown.
    usersApi_->sortByDistance(*shown_);
    canLoad_ = true;
  });
}

Future<backend::DocumentSnapshot> DiscoverTabState::cellRead(const std::string& userId) {
  auto it = cellReads_.find(userId);
  // The same future is returned on every rebuild, so FutureBuilder keeps its result instead of
  // starting another read.
  if (it == cellReads_.end())
    it = cellReads_.emplace(userId, UserModel::instance().getUser(userId)).first;
  return it->second;
}

void DiscoverTabState::openCountryRoom(CountryRoom room) {
  CountryChatApi rooms(UserModel::instance().documents());
  (void)rooms.getUserCountryRoom(room.code, room.countryName)
      .then(whenMounted([this, room](const backend::DocumentSnapshot& snapshot) {
        const backend::Value* active = snapshot.get(fields::kIsActive);
        // Only an explicit false closes the room; a missing or non-boolean field counts as active.
        const bool isActive = active == nullptr || !active->is<bool>() || active->asBool();
        if (!isActive) return;
        // A null route from the seam opens nothing, and whenMounted keeps this from running after
        // disposal.
        if (RoutePtr screen = seams::countryChatScreenRoute(room.code, room.title, room.code))
          (void)Navigator::of(context()).push(std::move(screen));
      }));
}

WidgetPtr DiscoverTabState::_buildCountryChatTile() {
  const CountryRoom room = countryRoomFor(UserModel::instance().user().country);
  WidgetPtr tile = seams::countryChatTile(room.code, room.title,
                                          whenMounted([this, room] { openCountryRoom(room); }));
  // An empty box stands in when the seam gives no tile, so index 0 always has a widget.
  return tile ? tile : make<SizedBox>({});
}

WidgetPtr DiscoverTabState::buildCell(int shownIndex) {
  // shownIndex has already been shifted past the country tile by the grid's builder.
  const backend::DocumentSnapshot& shown = (*shown_)[static_cast<std::size_t>(shownIndex)];
  return make<FutureBuilder<backend::DocumentSnapshot>>({
      .key = valueKey(shown.id()),
      .future = cellRead(shown.id()),
      .builder = [this](BuildContext&,
                        const AsyncSnapshot<backend::DocumentSnapshot>& read) -> WidgetPtr {
        const LoadingCard::Props square{.shape = BorderRadius{}, .margin = EdgeInsets{}};
        // A pending or failed read shows a square placeholder; a document that does not exist
        // shows the default one.
        if (!read.hasData() || read.hasError()) return make<LoadingCard>(square);
        if (!read.requireData().exists()) return make<LoadingCard>();
        std::optional<User> user;
        try {
          user = User::fromDocument(read.requireData().data());
        } catch (const std::exception&) {
          // A malformed document shows like a read that failed.
          return make<LoadingCard>(square);
        }
        return make<GestureDetector>({
            .onTap = whenMounted([this, user = *user] {
              (void)Navigator::of(context()).push(ProfileScreen::route(user, true, false));
            }),
            .onLongPress = whenMounted([this, user = *user] {
              if (RoutePtr chat = seams::chatScreenRoute(user))
                (void)Navigator::of(context()).push(std::move(chat));
            }),
            .child = make<ProfileCard>({.pageTag = "matches",
                                        .user = *user,
                                        .cardPadding = EdgeInsets{},
                                        .cardShape = BorderRadius{}}),
        });
      },
  });
}

WidgetPtr DiscoverTabState::_showUsers(BuildContext& context) {
  const AppLocalizations& strings = AppLocalizations::of(context);
  // A null list means loading. An empty list shows the no-friends panel, without the country tile
  // or the pull-down.
  if (!shown_) return make<Processing>({.title = strings.translate("loading")});
  if (shown_->empty())
    return make<NoData>({.iconName = "heart_icon", .text = strings.translate("no_friend")});
  return make<RefreshIndicator>({
      .onRefresh = [this] { return refresh(); },
      .color = Theme::of(context).colorScheme.primary,
      .child = make<UsersGrid>({
          .controller = controller_,
          .itemCount = static_cast<int>(shown_->size()) + 1,
          .itemBuilder = [this](BuildContext&, int index) -> WidgetPtr {
            if (index == 0) return _buildCountryChatTile();
            return buildCell(index - 1);
          },
      }),
  });
}

WidgetPtr DiscoverTabState::build(BuildContext& context) {
  return _showUsers(context);
}

}  // namespace app
