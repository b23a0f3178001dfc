// The statistics card through the real clients on a temporary store: its counters, the one
// subscription it holds across list visits and after it closes, and the rebuild on return.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <map>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "contract/documents.h"
#include "engine/messaging/method_channel.h"
#include "models/user_model.h"
#include "screens/blocked_profiles_screen.h"
#include "screens/disliked_profiles_screen.h"
#include "screens/profile_likes_screen.h"
#include "screens/profile_visits_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/profile_statistics_card.h"

namespace app {
namespace {

using namespace toolkit;

// The live document listeners a documents client has open, by path, as its plugin sees them:
// a client of its own over a messenger whose plugin end only keeps the books (and answers
// every call with success, sending no snapshot).
class ListenerLedger {
 public:
  // The documents client db_ is built on the app end of the pair, and the plugin end answers the
  // documents channel, so each call that client makes lands in the handler below. Declaring pair_
  // before db_ makes the pair exist first.
  explicit ListenerLedger(EventLoop& loop) : pair_(loop), db_(pair_.appSide()) {
    engine::MethodChannel(pair_.pluginSide(), contract::documents::kChannel)
        .setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult result) {
          // Only the "listener" and "path" entries are read, and entries with non-string keys are
          // skipped. A call that carries no "listener" entry changes nothing in the ledger but is
          // still answered.
          std::optional<std::int64_t> listener;
          std::string path;
          for (const auto& [key, value] : call.arguments.get<engine::EncodableMap>()) {
            if (!key.is<std::string>()) continue;
            if (key.get<std::string>() == "listener") listener = value.asInt64();
            if (key.get<std::string>() == "path") path = value.get<std::string>();
          }
          // A listen records its id against the path, and a repeated id overwrites the earlier
          // path. A cancel of an unknown id erases nothing. Every call gets an empty success, so
          // no listener here ever receives a snapshot.
          if (listener && call.method == "listenDocument") open_[*listener] = path;
          if (listener && call.method == "cancel") open_.erase(*listener);
          result.success();
        });
  }

  backend::Documents& db() { return db_; }
  // Counts listeners whose path matches exactly. For example, two listeners on "Users/me" and one
  // on "Users/x" give 2 for "Users/me".
  int openOn(const std::string& path) const {
    return static_cast<int>(std::count_if(open_.begin(), open_.end(),
                                          [&](const auto& entry) { return entry.second == path; }));
  }
  // Tests pump until the pair holds no undelivered messages, so a listen or cancel still in flight
  // is not miscounted.
  bool quiet() const { return pair_.pendingCount() == 0; }

 private:
  engine::HeadlessMessengerPair pair_;
  backend::Documents db_;
  // Listener id to document path, holding only listens not yet cancelled.
  std::map<std::int64_t, std::string> open_;
};

class ProfileStatisticsCardTest : public testing::ScreenTest {
 protected:
  ProfileStatisticsCardState& card() {
    return find::byType<ProfileStatisticsCard>().state<ProfileStatisticsCardState>();
  }
  // The counter texts, top to bottom.
  std::vector<std::string> counters() {
    std::vector<std::string> texts;
    // A counter is any Text whose data is non-empty and made only of digits. Titles are skipped
    // this way, and the empty check is needed because all_of holds on an empty string.
    const Finder numbers = Finder::where("a counter", [](const Element& e) {
      const auto* text = dynamic_cast<const Text*>(&e.widget());
      return text != nullptr && !text->props.data.empty() &&
             std::all_of(text->props.data.begin(), text->props.data.end(), ::isdigit);
    });
    for (int i = 0; i < numbers.count(); ++i)
      texts.push_back(numbers.at(i).widget<Text>().props.data);
    return texts;
  }
};

// The totals are erased both from the stored document and from the model's held user. Exactly
// three zeros are expected, so the likes row shows no counter.
TEST_F(ProfileStatisticsCardTest, MissingTotalsShowZeroAndLikesHaveNoCounter) {
  backend::Map doc = testing::TestBackend::userDocument("me");
  doc.erase(fields::kUserTotalVisits);
  doc.erase(fields::kUserTotalDisliked);
  doc.erase(fields::kUserTotalBlocked);
  backend().write("Users/me", doc);
  UserModel::instance().updateUserObject(doc);
  showScreen(make<ProfileStatisticsCard>({}));
  EXPECT_EQ(counters(), (std::vector<std::string>{"0", "0", "0"}));
}

TEST_F(ProfileStatisticsCardTest, OneSubscriptionAcrossListVisitsAndTheTotalsOnReturn) {
  backend().signIn("me", {{fields::kUserTotalVisits, std::int64_t{3}},
                          {fields::kUserTotalDisliked, std::int64_t{4}},
                          {fields::kUserTotalBlocked, std::int64_t{5}}});
  showScreen(make<ProfileStatisticsCard>({}));
  EXPECT_EQ(counters(), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_TRUE(card().subscribed());

  struct Row {
    const char* title;
    Finder screen;
  };
  // The rows are listed in the order of the card's tiles. The tile index comes from the row's
  // offset in this array, so &rows[2] - rows is 2 and taps the third tile, the disliked list.
  const Row rows[] = {{"LIKES", find::byType<ProfileLikesScreen>()},
                      {"VISITS", find::byType<ProfileVisitsScreen>()},
                      {"DISLIKED_PROFILES", find::byType<DislikedProfilesScreen>()},
                      {"BLOCKED_PROFILES", find::byType<BlockedProfilesScreen>()}};
  // The count starts at the signed-in total of 3 and rises by one per visit. Two rounds of four
  // rows end at 11.
  std::int64_t visits = 3;
  for (int round = 0; round < 2; ++round) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.title);
      tester().tap(find::byType<ListTile>().at(static_cast<int>(&row - rows)));
      ASSERT_TRUE(pumpUntilFound(row.screen));
      // The total changes while the list is open; the card shows it once the list closes.
      ++visits;
      backend().write("Users/me", testing::TestBackend::userDocument(
                                      "me", {{fields::kUserTotalVisits, visits},
                                             {fields::kUserTotalDisliked, std::int64_t{4}},
                                             {fields::kUserTotalBlocked, std::int64_t{5}}}));
      // Waiting until the model holds the new total before closing means the counter checked after
      // the pop can only show the written value.
      ASSERT_TRUE(pumpUntil([&] { return UserModel::instance().user().totalVisits == visits; }));
      navigatorKey.currentState()->pop();
      ASSERT_TRUE(pumpUntil([&] { return !row.screen.exists(); }));
      // The first counter, top to bottom, is the visits total.
      ASSERT_TRUE(pumpUntil([&] { return counters().front() == std::to_string(visits); }));
      EXPECT_TRUE(card().subscribed());
    }
  }
}

TEST_F(ProfileStatisticsCardTest, HoldsOneListenerWhileShownAndNoneOnceDisposed) {
  backend().signIn("me");
  // The model is pointed at the ledger's client, so every document listener the model or the card
  // opens is recorded there.
  ListenerLedger ledger(backend().loop());
  UserModel& model = UserModel::instance();
  model.init(backend().auth, ledger.db(), backend().storage);
  // The model keeps one listener of its own on the document (see UserModel::getUserStream).
  const auto cardListeners = [&] {
    // Subtracting the model's own listener leaves the ones the card holds. For example, 2 open on
    // "Users/me" with the model's stream alive gives 1.
    return ledger.openOn("Users/me") - (model.hasUserStream() ? 1 : 0);
  };

  showScreen(make<ProfileStatisticsCard>({}));
  // Waiting for quiet ensures the card's listen call has reached the ledger before counting.
  ASSERT_TRUE(pumpUntil([&] { return ledger.quiet(); }));
  EXPECT_EQ(cardListeners(), 1);

  for (int visit = 1; visit <= 3; ++visit) {
    SCOPED_TRACE(visit);
    const WidgetPtr blank = make<SizedBox>({});
    // The route's page is a fixed widget held here, so it can be found by identity. It stands in
    // for a list screen while the card's subscription is observed.
    card().openList(makePageRoute([blank](BuildContext&) { return blank; }));
    ASSERT_TRUE(pumpUntilFound(find::byWidget(blank)));
    navigatorKey.currentState()->pop();
    // Both conditions are needed: the page must be gone, and any cancel or re-listen sent on
    // return must have been delivered before counting.
    ASSERT_TRUE(pumpUntil([&] { return !find::byWidget(blank).exists() && ledger.quiet(); }));
    EXPECT_EQ(cardListeners(), 1);
  }

  // Replacing the whole tree disposes the card, which must cancel its listener.
  tester().pumpWidget(make<SizedBox>({}));
  ASSERT_TRUE(pumpUntil([&] { return ledger.quiet(); }));
  EXPECT_FALSE(find::byType<ProfileStatisticsCard>().exists());
  EXPECT_EQ(cardListeners(), 0);
  // Once the model drops its own stream, the ledger must be empty, so no other listener on the
  // path remains.
  model.disposeUserStream();
  ASSERT_TRUE(pumpUntil([&] { return ledger.quiet(); }));
  EXPECT_EQ(ledger.openOn("Users/me"), 0) << "nothing else listens";
  // Points the model back at the fixture's documents client before the ledger goes out of scope.
  model.init(backend().auth, backend().db, backend().storage);
}

}  // namespace
}  // namespace app
