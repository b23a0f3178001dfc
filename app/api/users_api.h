#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/documents.h"
#include "toolkit/async/future.h"

namespace app {

class UserModel;
struct FilteredDistances;

// The discover queries: candidates in geohash order around the signed-in user's own document,
// their count, the client-side filter and the distance sort, and a photo lookup. Every
// operation reads the signed-in user as UserModel holds it at the call; while none is held it
// fails its future with toolkit::Error(uninitialised), never throwing. Main thread only; `db`
// and `userModel` must outlive the object, which may be dropped while operations run.
class UsersApi {
 public:
  UsersApi(backend::Documents& db, UserModel& userModel);

  using Documents = std::vector<backend::DocumentSnapshot>;

  // The signed-in user's own "Users" document, found by "user_id"; nothing when there is none.
  toolkit::Future<std::optional<backend::DocumentSnapshot>> getCurrentUsers();
  // The first 50 candidates after (ascending) or before (descending) the own document in
  // geohash order; from the ends of that order when the own document is not found.
  toolkit::Future<Documents> getAscUsers();
  toolkit::Future<Documents> getDescUsers();
  // The 200 candidates that follow the last document of `previousPage` in its direction.
  // An empty page is refused with toolkit::Error(argument).
  toolkit::Future<Documents> getAscUsersNext(const Documents& previousPage);
  toolkit::Future<Documents> getDescUsersNext(const Documents& previousPage);
  // How many candidates there are (server-side count), -1 when the backend cannot tell.
  toolkit::Future<std::int64_t> countUsers();

  // The candidates within the own maximum distance, without the own user, the disliked and the
  // blocked users, inside the own age range, nearest first. A candidate whose distance or age
  // cannot be worked out (no geo point, missing birth fields) is dropped. A failed block read
  // is logged and skipped; a held user without the distance or age settings fails with
  // toolkit::Error(typeError).
  toolkit::Future<Documents> filter(Documents dislikes, Documents candidates);
  // Sorts nearest first by whole kilometres from the own position; candidates in the same
  // kilometre keep their relative order, candidates without a position go last. The distances
  // of the last filter's result, at the same places and from the same own position, are
  // taken from that filter rather than measured again.
  void sortByDistance(Documents& candidates) const;

  // "user_photo_link" of the user with that "user_id"; "" when there is none or it is null.
  toolkit::Future<std::string> getUserProfileImage(std::string userId);

 private:
  backend::Query candidates() const;

  backend::Documents* db_;
  UserModel* userModel_;
  // The distances of the last filter's result, for a sort of that list; filters still running
  // share it, so dropping this object leaves them a place to write.
  std::shared_ptr<FilteredDistances> lastFiltered_;
};

}  // namespace app
