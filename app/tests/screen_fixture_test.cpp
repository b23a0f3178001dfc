// The screen-test fixture: a widget inside the app's root reaches the real store through the
// clients on the tester's own loop, and the test waits for the store's answers and listener
// events by what they change on screen.
#include <gtest/gtest.h>

#include <string>

#include "backend/documents.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "support/screen_fixture.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;

// A board of the female users (one query) and the live name of one user (a listener), read
// through the models the screens use.
class Board final : public StatefulWidget {
 public:
  struct Props {
    std::string watchedId;
  };
  explicit Board(Props p) : props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

class BoardState final : public State<Board> {
 public:
  void initState() override { load(); }
  WidgetPtr build(BuildContext&) override {
    const std::string path = std::string(collections::kUsers) + "/" + widget().props.watchedId;
    return make<Column>(
        {.children = {
             make<Text>({.data = "Women: " + women_}),
             make<Text>({.data = "Mail: " + AppModel::instance().appInfo().appEmail}),
             make<StreamBuilder<backend::DocumentSnapshot>>({
                 .stream = UserModel::instance().documents().doc(path).snapshots(),
                 .builder = [](BuildContext&, const auto& snap) -> WidgetPtr {
                   std::string name = "…";
                   if (snap.data && snap.data->exists()) {
                     name = snap.data->get(fields::kUserFullname)->asString();
                   }
                   return make<Text>({.data = "Live: " + name});
                 },
             }),
         }});
  }

 private:
  Task load() {
    auto life = lifetime();
    const backend::Query women = UserModel::instance()
                                     .documents()
                                     .collection(collections::kUsers)
                                     .where(fields::kUserGender, values::kGenderFemale);
    backend::QuerySnapshot result = co_await life.guard(women.get());
    std::string names;
    for (const auto& doc : result.docs())
      names += (names.empty() ? "" : ", ") + doc.get(fields::kUserFullname)->asString();
    setState([&] { women_ = names; });
  }
  std::string women_ = "…";
};

std::unique_ptr<StateBase> Board::createState() const {
  return std::make_unique<BoardState>();
}

class ScreenFixtureTest : public testing::ScreenTest {};

TEST_F(ScreenFixtureTest, AQueryAndALiveListenerArriveWithoutWaitingForTime) {
  backend().signIn("u1");
  backend().addUser("u2");
  backend().addUser("u3", {{fields::kUserGender, values::kGenderMale}});
  showScreen(make<Board>({.watchedId = "u1"}));

  EXPECT_TRUE(pumpUntilFound(find::text("Women: User u1, User u2")));
  EXPECT_TRUE(pumpUntilFound(find::text("Live: User u1")));
  EXPECT_THAT(find::text("Mail: support@orvella.test"), findsOneWidget());
  EXPECT_EQ(UserModel::instance().user().userId, "u1");

  // Written by someone else and not awaited: only the listener brings it.
  (void)backend().db.doc("Users/u1").update({{fields::kUserFullname, "Ann"}});
  EXPECT_TRUE(pumpUntilFound(find::text("Live: Ann")));
  EXPECT_TRUE(tester().takeErrors().empty());
}

TEST_F(ScreenFixtureTest, AnAwaitedWriteIsReadableAtOnceAndSettleEndsWhenNothingIsInFlight) {
  backend().addUser("u2");
  screen.await(backend().db.doc("Users/u2").update({{fields::kUserFullname, "Bea"}}));
  EXPECT_EQ(backend().read("Users/u2")->get(fields::kUserFullname)->asString(), "Bea");
  (void)backend().db.doc("Users/u2").update({{fields::kUserFullname, "Cai"}});
  settle();
  EXPECT_EQ(backend().pendingMessages(), 0);
  EXPECT_EQ(backend().read("Users/u2")->get(fields::kUserFullname)->asString(), "Cai");
}

}  // namespace
}  // namespace app
