#pragma once

#include <cstdint>

#include "backend/documents.h"
#include "toolkit/async/future.h"

namespace app {

class UserModel;

// The signed-in user's referral points ("Referrals"/own id/"points"). While no user is held
// each operation fails its future with toolkit::Error(uninitialised). Main thread only; `db`
// and `userModel` must outlive the object, which may be dropped while operations run.
class PointsApi {
 public:
  PointsApi(backend::Documents& db, UserModel& userModel);

  // The sum of "point_amount" over the documents; absent or null adds 0, any value that is
  // not an integer fails with toolkit::Error(typeError).
  toolkit::Future<std::int64_t> getTotalPoints();
  // Deletes every points document, one after the other; completes when the last is deleted.
  toolkit::Future<void> deletePoints();

 private:
  backend::Documents* db_;
  UserModel* userModel_;
};

}  // namespace app
