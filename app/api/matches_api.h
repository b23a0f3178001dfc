#pragma once

#include <string>

#include "api/outcome_callback.h"
#include "backend/documents.h"
#include "toolkit/async/future.h"

namespace app {

class UserModel;

// Mutual matches: two documents per pair, "Connections"/{owner}/"Matches"/{other}, one under
// each user. Main thread only; `db` and `userModel` must outlive the object.
class MatchesApi {
 public:
  MatchesApi(backend::Documents& db, UserModel& userModel);

  // After the signed-in user liked `otherUserId`: when that user likes back and no match exists
  // yet, stores both match documents and then calls back true; calls back false when there is
  // no return like; does nothing (no callback) when the match already exists. A failed read is
  // logged and the callback not called; a failed match write fails the future (no callback).
  toolkit::Future<void> checkMatch(OutcomeCallback callback, std::string otherUserId);

  // Lowers the other user's like counter by one (not awaited) and deletes both match
  // documents; completes when both are deleted.
  toolkit::Future<void> deleteMatch(std::string otherUserId);

  // Every match of the signed-in user, newest first; each document's id is the other user's.
  toolkit::Future<backend::QuerySnapshot> getMatches();

 private:
  backend::Documents* db_;
  UserModel* userModel_;
};

}  // namespace app
