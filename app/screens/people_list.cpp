/*
 * Implements the shared people-list state, where each configured list keeps its own records, last
 * document, paging flags and generation counter, and shown_ picks which list the grid shows.
 * initState starts every list's first page, then listens to the scroll controller so that reaching
 * the exact end pages the shown list through readPage, which a derived screen supplies. Every read
 * goes through readCurrent, which drops answers from before the latest first page by comparing
 * generations. Cells read each record's user document once through the userReads_ cache. A tap
 * opens a profile dialog, records a visit and, if configured, reloads when the dialog closes.
 */
#include "screens/people_list.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "screens/profile_screen.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/build_title.h"
#include "widgets/loading_card.h"
#include "widgets/no_data.h"
#include "widgets/profile_card.h"
#include "widgets/progress.h"
#include "widgets/user_texts.h"
#include "widgets/users_grid.h"

namespace app {

using namespace toolkit;

namespace {

// Returns the field's text, or an empty string when the field is missing or holds a value that is
// not a string.
std::string textOf(const backend::DocumentSnapshot& doc, const std::string& field) {
  const backend::Value* value = doc.get(field);
  return value != nullptr && value->is<std::string>() ? value->asString() : std::string();
}

// Wraps the profile screen in a dialog inset 16 on every side, with the like buttons and the chat
// button shown.
WidgetPtr profileDialog(const User& user) {
  return make<Dialog>({
      .insetPadding = EdgeInsets::all(16),
      .child =
          make<ProfileScreen>({.user = user, .showLikeButtons = true, .hideChatButton = false}),
  });
}

}  // namespace

// lists_ is declared after config_, so it is initialized after config_ has taken the moved config;
// reading config_.lists here gives one ListState per configured list.
PeopleListState::PeopleListState(PeopleListConfig config)
    : config_(std::move(config)), lists_(config_.lists.size()) {
  UserModel& model = UserModel::instance();
  visitsApi_.emplace(model.documents(), model, AppModel::instance());
}

void PeopleListState::initState() {
  // Every list's first page at once; each fills only its own list, in whichever order.
  for (int list = 0; list < static_cast<int>(lists_.size()); ++list)
    (void)loadFirstPage(list, /*reloading=*/false);
  // The listener id is kept so that dispose can remove exactly this listener.
  scrollListener_ = controller_->addListener(whenMounted([this] { _loadMoreUsersListener(); }));
}

void PeopleListState::dispose() {
  if (scrollListener_) controller_->removeListener(*scrollListener_);
}

WidgetPtr PeopleListState::headerAction(BuildContext&) {
  return nullptr;
}

void PeopleListState::showList(int list) {
  setState([&] { shown_ = list; });
}

// The list's generation is taken before reading. inFlight is set for the read and cleared only if
// the answer is still current. For example, list 0 at generation 1 starts a next page, then a
// reload bumps it to 2; when the old page arrives, 1 != 2, so it returns nothing and leaves
// inFlight as the reload's read set it.
Future<std::optional<backend::QuerySnapshot>> PeopleListState::readCurrent(int list,
                                                                           PageRequest page) {
  const Lifetime life = lifetime();
  ListState& state = lists_[static_cast<std::size_t>(list)];
  const int generation = state.generation;
  state.inFlight = true;
  Future<backend::QuerySnapshot> reading = readPage(list, std::move(page));
  std::optional<backend::QuerySnapshot> answer;
  std::exception_ptr failure;
  // A failure is held rather than thrown at once so that the generation check runs first: a stale
  // failure becomes nullopt, and a current one is rethrown after inFlight is cleared.
  try {
    answer = co_await life.guard(std::move(reading));
  } catch (...) {
    failure = std::current_exception();
  }
  // A page read before the latest first page belongs to a list that is no longer shown.
  if (generation != state.generation) co_return std::nullopt;
  state.inFlight = false;
  if (failure) std::rethrow_exception(failure);
  co_return answer;
}

Future<void> PeopleListState::loadFirstPage(int list, bool reloading) {
  const Lifetime life = lifetime();
  ListState& state = lists_[static_cast<std::size_t>(list)];
  // A newer first page makes every read started before it stale.
  ++state.generation;
  // A reload makes the list pageable again and empties the user-read cache, so every cell reads
  // its user anew.
  if (reloading) {
    state.hasMore = true;
    userReads_.clear();
  }
  Future<std::optional<backend::QuerySnapshot>> reading = readCurrent(list, PageRequest{});
  const std::optional<backend::QuerySnapshot> page = co_await life.guard(std::move(reading));
  // Nothing arrives when a newer first page superseded this one, and the list is then left to that
  // read.
  if (!page) co_return;
  _updateUserList(list, page->docs(), /*replace=*/true);
}

// Continues after the list's last document; a page with no records marks the list exhausted
// without touching its records.
Future<void> PeopleListState::loadNextPage(int list) {
  const Lifetime life = lifetime();
  ListState& state = lists_[static_cast<std::size_t>(list)];
  Future<std::optional<backend::QuerySnapshot>> reading =
      readCurrent(list, PageRequest{.loadMore = true, .userLastDoc = state.lastDoc});
  const std::optional<backend::QuerySnapshot> page = co_await life.guard(std::move(reading));
  if (!page) co_return;
  debugLog(kLoadMoreUsers + std::to_string(page->docs().size()));
  if (page->docs().empty()) {
    state.hasMore = false;
    co_return;
  }
  _updateUserList(list, page->docs(), /*replace=*/false);
}

// For example, docs holds 20 and a next page of 20 arrives: docs grows to 40 and lastDoc becomes
// the 40th record. A first page with no records leaves docs empty, so the grid shows the empty
// panel, and clears lastDoc, so _loadMoreUsers will not page.
void PeopleListState::_updateUserList(int list, const Documents& page, bool replace) {
  setState([&] {
    ListState& state = lists_[static_cast<std::size_t>(list)];
    // docs is created when absent, so a next page has a vector to append to.
    if (replace || !state.docs) state.docs.emplace();
    if (replace) state.docs->clear();
    state.docs->insert(state.docs->end(), page.begin(), page.end());
    if (!page.empty())
      state.lastDoc = page.back();
    else if (replace)
      state.lastDoc.reset();
  });
}

// Runs on every scroll change, and does nothing while no scroll view is attached to the
// controller.
void PeopleListState::_loadMoreUsersListener() {
  if (!controller_->hasClients()) return;
  const ScrollPosition& position = controller_->position();
  // Only the exact maximum extent counts as the end; a position just short of it pages nothing.
  if (position.pixels() != position.maxScrollExtent()) return;
  _loadMoreUsers();
}

void PeopleListState::_loadMoreUsers() {
  const ListState& state = lists_[static_cast<std::size_t>(shown_)];
  if (!state.hasMore) {
    debugLog(kNoMoreUsers);
    return;
  }
  // A read in flight, or no last document (first page not arrived or empty), stops silently so the
  // same page is not asked for twice.
  if (state.inFlight || !state.lastDoc) return;
  (void)loadNextPage(shown_);
}

// Applies to whichever list is shown at the moment of the call.
Future<void> PeopleListState::reload() {
  return loadFirstPage(shown_, /*reloading=*/true);
}

// Does nothing if the list has no records yet or the id is absent; a duplicated id loses only its
// first match.
void PeopleListState::removeRecord(int list, const std::string& recordId) {
  ListState& state = lists_[static_cast<std::size_t>(list)];
  if (!state.docs) return;
  const auto gone =
      std::find_if(state.docs->begin(), state.docs->end(),
                   [&](const backend::DocumentSnapshot& d) { return d.id() == recordId; });
  if (gone == state.docs->end()) return;
  setState([&] { state.docs->erase(gone); });
}

// The visit text is the signed-in user's first name, a comma and a space, then the translated
// phrase.
Future<void> PeopleListState::openProfile(User user) {
  const Lifetime life = lifetime();
  const std::string text =
      firstName(UserModel::instance().user().fullname) + ", " +
      AppLocalizations::of(context()).translate("visited_your_profile_click_and_see");
  PushedRoute<std::monostate> dialog = showDialog(
      context(), DialogOptions{.builder = [user](BuildContext&) { return profileDialog(user); },
                               .barrierDismissible = true});
  // The visit's own failures are logged where it is recorded; the dialog does not wait for it.
  (void)visitsApi_->visitUserProfile(text, user.deviceToken, user.userId);
  Future<std::optional<std::monostate>> closed = dialog.result;
  // Waits for the dialog to close, however it closes; the reload then targets the list shown at
  // that moment.
  co_await life.guard(std::move(closed));
  if (config_.reloadAfterDialog) (void)reload();
}

// The first call for an id stores UserModel's read; later calls, from any record naming the same
// user, get that same future until a reload clears the map.
Future<backend::DocumentSnapshot> PeopleListState::userRead(const std::string& userId) {
  auto it = userReads_.find(userId);
  if (it == userReads_.end())
    it = userReads_.emplace(userId, UserModel::instance().getUser(userId)).first;
  return it->second;
}

// The cell is keyed by the record id and reads the user named by this list's configured field.
WidgetPtr PeopleListState::buildCell(int list, const backend::DocumentSnapshot& record) {
  const std::string userId =
      textOf(record, config_.lists[static_cast<std::size_t>(list)].userField);
  return make<FutureBuilder<backend::DocumentSnapshot>>({
      .key = valueKey(record.id()),
      .future = userRead(userId),
      .builder = [this, list, recordId = record.id()](
                     BuildContext&,
                     const AsyncSnapshot<backend::DocumentSnapshot>& read) -> WidgetPtr {
        // A read still pending or one that failed shows the loading card.
        if (!read.hasData() || read.hasError()) return make<LoadingCard>();
        if (!read.requireData().exists()) {
          // The user is gone: the record leaves once this frame is on screen.
          if (WidgetsBinding* binding = WidgetsBinding::instance())
            binding->addPostFrameCallback(
                whenMounted([this, list, recordId] { removeRecord(list, recordId); }));
          return make<LoadingCard>();
        }
        std::optional<User> user;
        // fromDocument may throw on a malformed document, which is why the parse is guarded.
        try {
          user = User::fromDocument(read.requireData().data());
        } catch (const std::exception&) {
          // A malformed document shows like a read that failed.
          return make<LoadingCard>();
        }
        // The tap hands a copy of the parsed user to openProfile.
        return make<GestureDetector>({
            .onTap = whenMounted([this, user = *user] { (void)openProfile(user); }),
            .child = make<ProfileCard>({.pageTag = config_.pageTag, .user = *user}),
        });
      },
  });
}

// No records yet shows the loading panel, and an empty list shows the configured empty panel;
// otherwise a grid is built over the shown list.
WidgetPtr PeopleListState::_showProfiles(BuildContext& context) {
  const AppLocalizations& strings = AppLocalizations::of(context);
  const std::optional<Documents>& docs = lists_[static_cast<std::size_t>(shown_)].docs;
  if (!docs) return make<Processing>({.title = strings.translate("loading")});
  if (docs->empty())
    return make<NoData>(
        {.iconName = config_.iconName, .text = strings.translate(config_.emptyKey)});
  return make<UsersGrid>({
      .controller = controller_,
      .itemCount = static_cast<int>(docs->size()),
      .itemBuilder = [this, list = shown_](BuildContext&, int index) -> WidgetPtr {
        return buildCell(
            list, (*lists_[static_cast<std::size_t>(list)].docs)[static_cast<std::size_t>(index)]);
      },
  });
}

// The section title follows the shown list, and the header row gets an action only when
// headerAction returns one.
WidgetPtr PeopleListState::build(BuildContext& context) {
  const AppLocalizations& strings = AppLocalizations::of(context);
  const ThemeData& theme = Theme::of(context);
  WidgetList header{make<Expanded>(
      {.child = make<BuildTitle>({
           .iconName = config_.iconName,
           .text = strings.translate(config_.lists[static_cast<std::size_t>(shown_)].sectionKey),
       })})};
  if (WidgetPtr action = headerAction(context)) header.push_back(std::move(action));
  return make<Scaffold>({
      .appBar = make<AppBar>({.title = make<Text>({.data = strings.translate(config_.titleKey)})}),
      .body = make<Column>({
          .crossAxisAlignment = CrossAxisAlignment::stretch,
          .children = {make<Row>({.children = std::move(header)}),
                       make<Expanded>({.child = _showProfiles(context)})},
      }),
      .backgroundColor = theme.scaffoldBackgroundColor,
  });
}

}  // namespace app
