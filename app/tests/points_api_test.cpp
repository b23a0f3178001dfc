// Referral points: the sum and the deletion, against a temporary store.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/points_api.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "tests/support/backend_fixture.h"
#include "toolkit/async/error.h"

namespace app {
namespace {

using backend::Map;

// Signs in as me before each test; the api takes the store and UserModel::instance(), and the
// tests show it reads and deletes only Referrals/me/points.
class PointsApiTest : public testing::BackendTest {
 protected:
  void SetUp() override { backend.signIn("me"); }
  PointsApi api{backend.db, UserModel::instance()};
};

TEST_F(PointsApiTest, SumsIntegerAmountsAndCountsMissingOrNullAsZero) {
  EXPECT_EQ(backend.await(api.getTotalPoints()), 0);
  backend.write("Referrals/me/points/p1", Map{{fields::kPointAmount, 10}});
  backend.write("Referrals/me/points/p2", Map{{fields::kPointAmount, nullptr}});
  backend.write("Referrals/me/points/p3", Map{{"note", "no amount"}});
  backend.write("Referrals/me/points/p4", Map{{fields::kPointAmount, -3}});
  backend.write("Referrals/other/points/p1", Map{{fields::kPointAmount, 1000}});
  // 10 + 0 + 0 + (-3) = 7: missing and null amounts add nothing, the negative one is summed as is,
  // and the other user's 1000 is left out.
  EXPECT_EQ(backend.await(api.getTotalPoints()), 7);
}

TEST_F(PointsApiTest, AnAmountOfAnotherTypeFailsTheSum) {
  backend.write("Referrals/me/points/p1", Map{{fields::kPointAmount, 10}});
  backend.write("Referrals/me/points/p2", Map{{fields::kPointAmount, 2.5}});
  // The 2.5 is neither rounded nor skipped; the whole sum fails with a type error.
  EXPECT_EQ(toolkit::errorKindOf(backend.awaitError(api.getTotalPoints())),
            toolkit::ErrorKind::typeError);
}

TEST_F(PointsApiTest, DeletesEveryOwnPointsDocumentBeforeCompleting) {
  for (const char* id : {"p1", "p2", "p3"})
    backend.write(std::string("Referrals/me/points/") + id, Map{{fields::kPointAmount, 1}});
  backend.write("Referrals/other/points/p1", Map{{fields::kPointAmount, 1}});
  backend.await(api.deletePoints());
  EXPECT_THAT(backend.idsIn("Referrals/me/points"), ::testing::IsEmpty());
  EXPECT_THAT(backend.idsIn("Referrals/other/points"), ::testing::ElementsAre("p1"));
  // A second delete finds an empty collection and still completes without error.
  backend.await(api.deletePoints());  // nothing left: still completes
}

}  // namespace
}  // namespace app
