/*
 * Shows the friends tab. initState reads the match documents once into matches_, and each grid
 * cell reads its user's document through userOf, which keeps one future per user id for the life
 * of the state. Until the matches arrive the tab shows a loading panel, and an empty result shows
 * the no-friends panel. Otherwise each cell stays a loading card until its read yields a user,
 * then becomes a tappable profile card.
 */
#include "tabs/matches_tab.h"

#include "app_root.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/chat_screen.h"
#include "screens/talking_links.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/build_title.h"
#include "widgets/loading_card.h"
#include "widgets/no_data.h"
#include "widgets/profile_card.h"
#include "widgets/progress.h"
#include "widgets/users_grid.h"

namespace app {

using namespace toolkit;

namespace {

// The user of a cell, or nothing while it cannot be shown (no document, malformed).
std::optional<User> cellUser(const AsyncSnapshot<backend::DocumentSnapshot>& snapshot) {
  // A pending or failed read, or a missing document, gives nothing, and the cell stays a loading
  // card.
  if (!snapshot.hasData() || !snapshot.requireData().exists()) return std::nullopt;
  try {
    return User::fromDocument(snapshot.requireData().data());
  } catch (const std::exception& e) {
    // A malformed document is logged and treated like a missing one instead of failing the build.
    debugLog(std::string("A friend's document cannot be shown: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<StateBase> MatchesTab::createState() const {
  return std::make_unique<MatchesTabState>();
}

void MatchesTabState::initState() {
  UserModel& users = UserModel::instance();
  matchesApi_.emplace(users.documents(), users);
  // A failed read keeps the waiting panel; the failure goes to the uncaught-error handler.
  (void)matchesApi_->getMatches().then(whenMounted(
      [this](const backend::QuerySnapshot& found) { setState([&] { matches_ = found.docs(); }); }));
}

Future<backend::DocumentSnapshot> MatchesTabState::userOf(const std::string& userId) {
  auto it = users_.find(userId);
  // One future per id, so rebuilds and repeated cells reuse the first read.
  if (it == users_.end()) it = users_.emplace(userId, UserModel::instance().getUser(userId)).first;
  return it->second;
}

WidgetPtr MatchesTabState::_showMatches(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  if (!matches_) return make<Processing>({.title = i18n.translate("loading")});
  if (matches_->empty())
    return make<NoData>({.iconName = "heart_icon", .text = i18n.translate("no_friend")});
  return make<UsersGrid>({
      .itemCount = int(matches_->size()),
      .itemBuilder = [this](BuildContext&, int index) -> WidgetPtr {
        const std::string userId = (*matches_)[size_t(index)].id();
        return make<FutureBuilder<backend::DocumentSnapshot>>({
            .key = valueKey(userId),
            .future = userOf(userId),
            .builder = [](BuildContext&,
                          const AsyncSnapshot<backend::DocumentSnapshot>& snapshot) -> WidgetPtr {
              const std::optional<User> user = cellUser(snapshot);
              if (!user) return make<LoadingCard>();
              return make<GestureDetector>({
                  .onTap =
                      [user = *user] {
                        // The chat is pushed on the app-wide navigator, and only while that
                        // navigator is mounted.
                        if (NavigatorState* navigator = navigatorKey.currentState())
                          (void)navigator->push(ChatScreen::route(user));
                      },
                  .onLongPress = [user = *user] { talking_links::openProfile(user, true, false); },
                  .child = make<ProfileCard>({.pageTag = "matches", .user = *user}),
              });
            },
        });
      },
  });
}

WidgetPtr MatchesTabState::build(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  return make<Column>({
      .children =
          {
              make<BuildTitle>({.iconName = "heart_icon", .text = i18n.translate("friends")}),
              make<Expanded>({.child = _showMatches(context)}),
          },
  });
}

}  // namespace app
