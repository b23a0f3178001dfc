/*
 * Sums or deletes the signed-in user's referral points documents, the collection under
 * "Referrals"/own id/"points" that pointsOf builds. Each public method hands startedFuture a
 * lambda that reads the own id and starts the coroutine, which reads the collection once and then
 * works through its documents.
 */
#include "api/points_api.h"

#include <string>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "toolkit/async/error.h"

namespace app {

namespace {

toolkit::Future<std::int64_t> sumPoints(backend::CollectionReference points) {
  const backend::QuerySnapshot result = co_await points.get();
  std::int64_t total = 0;
  for (const auto& doc : result.docs()) {
    const backend::Value* amount = doc.get(fields::kPointAmount);
    // An absent or null amount adds nothing.
    if (amount == nullptr || amount->isNull()) continue;
    const std::int64_t* points = amount->getIf<std::int64_t>();
    // Any other stored type, such as a floating-point number, fails the whole sum.
    if (points == nullptr) {
      throw toolkit::Error(toolkit::ErrorKind::typeError,
                           std::string(fields::kPointAmount) + " is not an integer");
    }
    total += *points;
  }
  co_return total;
}

toolkit::Future<void> deleteEach(backend::CollectionReference points) {
  const backend::QuerySnapshot result = co_await points.get();
  // Each delete is awaited before the next starts, so a failed delete ends the future and leaves
  // the remaining documents in place.
  for (const auto& doc : result.docs())
    co_await doc.reference().deleteDocument();
}

}  // namespace

PointsApi::PointsApi(backend::Documents& db, UserModel& userModel)
    : db_(&db), userModel_(&userModel) {}

namespace {
backend::CollectionReference pointsOf(backend::Documents& db, const std::string& userId) {
  return db.collection(collections::kReferrals).doc(userId).collection(collections::kPoints);
}
}  // namespace

toolkit::Future<std::int64_t> PointsApi::getTotalPoints() {
  return api_support::startedFuture(
      [this] { return sumPoints(pointsOf(*db_, api_support::ownId(*userModel_))); });
}

toolkit::Future<void> PointsApi::deletePoints() {
  return api_support::startedFuture(
      [this] { return deleteEach(pointsOf(*db_, api_support::ownId(*userModel_))); });
}

}  // namespace app
