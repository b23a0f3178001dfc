#pragma once

// The signed-in user's model. This header declares the part of its interface that the records
// and data-access classes build on; the account, sign-up, PIN, profile, upload, location and
// stream operations (and making the model observable) come with the model's own work. The
// bodies here are only those the data-access classes need, kept complete for what they do.

#include <chrono>
#include <optional>
#include <string>

#include "backend/auth.h"
#include "backend/documents.h"
#include "backend/storage.h"
#include "models/user.h"
#include "plugins/geo/geo_point_factory.h"
#include "toolkit/async/future.h"

namespace app {

// The one model of the signed-in user, kept for the whole process. Main thread only.
class UserModel {
 public:
  static UserModel& instance();

  // Binds the clients of the default backend app; they must outlive every use through the
  // model. Called once at start (a test binds its own backend before each case).
  void init(backend::Auth& auth, backend::Documents& db, backend::Storage& storage);
  // The bound clients; throw toolkit::Error(uninitialised) before init.
  backend::Auth& auth() const;
  backend::Documents& documents() const;
  backend::Storage& storage() const;

  // The current user; throws toolkit::Error(uninitialised) until one is set. The record is
  // replaced, never cleared.
  const User& user() const;
  bool hasUser() const { return user_.has_value(); }
  // Replaces the held record in memory without notifying (after a local settings change).
  void replaceUser(User user);

  // The snapshot of "Users"/userId after one read (it may not exist).
  toolkit::Future<backend::DocumentSnapshot> getUser(std::string userId) const;
  // One partial update of "Users"/userId; keys may be dotted paths and values transforms.
  // Completes when the backend has stored it; fails with its error.
  toolkit::Future<void> updateUserData(backend::Map data, std::string userId) const;

  // Whole years from the birth date to today's local date.
  static int calculateUserAge(std::chrono::year_month_day birthDate);
  static int calculateUserAge(std::chrono::year_month_day birthDate,
                              std::chrono::year_month_day today);
  // Today's date in the local time zone.
  static std::chrono::year_month_day localToday();
  // `query` plus "user_gender" == the gender the held user's "user_show_me" asks for; unchanged
  // for "everyone", any other value, no such key or no settings map. Needs a held user.
  backend::Query filterUserGender(backend::Query query) const;

  const GeoPointFactory& geoPointFactory() const { return geoPointFactory_; }

  UserModel() = default;
  UserModel(const UserModel&) = delete;
  UserModel& operator=(const UserModel&) = delete;

 private:
  backend::Auth* auth_ = nullptr;
  backend::Documents* db_ = nullptr;
  backend::Storage* storage_ = nullptr;
  GeoPointFactory geoPointFactory_;
  std::optional<User> user_;
};

}  // namespace app
