#pragma once

// The signed-in user's model: the held `User`, the busy flag the screens show progress from,
// and every backend operation on the user's own account, profile, files and position.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/auth.h"
#include "backend/documents.h"
#include "backend/storage.h"
#include "backend/value.h"
#include "models/user.h"
#include "plugins/geo/geo_point_factory.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"
#include "toolkit/shell/change_notifier.h"

namespace app {

// Outcomes of a phone-number lookup; exactly one runs when the lookup completes.
struct PhoneLookupCallbacks {
  // The user document has no PIN digest (absent, null or empty text).
  std::function<void()> onFoundWithoutPin;
  std::function<void()> onNotFound;
  // The user document has a digest; given the document's data.
  std::function<void(const backend::Map& userData)> onFoundWithPin;
};

// Outcomes of an e-mail or Apple-identifier lookup.
struct AccountLookupCallbacks {
  std::function<void()> onFound;
  std::function<void()> onNotFound;
};

// Outcomes of the start-up account check; at most one runs (none when the check fails).
struct AuthAccountCallbacks {
  std::function<void()> onBlocked;
  std::function<void()> onReady;
  std::function<void()> onNoDocument;
  std::function<void()> onLocationNotChosen;
};

// What a new account is made of.
struct SignUpForm {
  std::string bio;
  std::int64_t birthDay = 0;
  std::int64_t birthMonth = 0;
  std::int64_t birthYear = 0;
  std::string fullname;
  std::string gender;  // "Male", "Female" or "Transgender"
  std::string jobTitle;
  std::string phoneNumber;  // at least kReferralSourceLength characters
  std::filesystem::path photoFile;
  std::string school;
};

// Outcomes of a PIN check or a PIN change; at most one runs.
struct PinCallbacks {
  std::function<void()> onSuccess;
  std::function<void()> onFailure;
};

// The storage folders uploads go to.
namespace upload_folders {
inline constexpr const char* kProfiles = "uploads/users/profiles";
inline constexpr const char* kGallery = "uploads/users/gallery";
inline constexpr const char* kMessages = "uploads/messages";
inline constexpr const char* kAnnouncements = "uploads/announcements";
}  // namespace upload_folders

// The one observable model of the signed-in user, kept for the whole process (also across
// restarts of the root). Main thread only; callbacks run on the main loop. Listeners are
// notified when the held user or the busy flag changes.
class UserModel : public toolkit::ChangeNotifier {
 public:
  // How many trailing characters of the phone number make the referral code.
  static constexpr std::size_t kReferralSourceLength = 9;
  // Its 62 characters, in the order the codes index.
  static constexpr const char* kReferralAlphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

  // The single model, made on first use.
  static UserModel& instance();
  // Returns the single model to its state at creation (no clients, no user, no pending
  // e-mail, no stream, no default photo link, the system clock) so that every test starts
  // from the same state; listeners stay. Never called by the app.
  static void resetForTesting();

  // Binds the clients of the default backend app; they must outlive every use through the
  // model. Takes the default photo link from that app's options once it is ready. Called once
  // at start (a test binds its own backend before each case).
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
  // True while a sign-up or a PIN change runs; screens show progress from it.
  bool isBusy() const { return busy_; }

  // The download link of the stock photo some accounts carry: it is shared, so it is never
  // deleted. init sets it from the backend options; empty means there is none.
  void setDefaultPhotoLink(std::string link) { defaultPhotoLink_ = std::move(link); }
  // The wall clock upload names are stamped from (system clock unless a test sets one).
  void setWallClock(std::function<std::chrono::system_clock::time_point()> now);

  // --- Reading users --------------------------------------------------------------------------
  // The snapshot of "Users"/userId after one read (it may not exist).
  toolkit::Future<backend::DocumentSnapshot> getUser(std::string userId) const;
  // The User of "Users"/userId; fails with Error(notFound) "User document <id> has no data"
  // when it does not exist and with Error(typeError) when it is malformed.
  toolkit::Future<User> getUserObject(std::string userId) const;

  // Finds the user by phone number and makes the first match current, then calls one outcome.
  // A given `email` is remembered and stored on that user only once the PIN check or the PIN
  // set has passed, or the account check found the account not blocked (ready or without a
  // chosen location). A failed read or a malformed document (a "user_pin" that is neither
  // absent, null nor text among them) fails the lookup, holds nothing and calls nothing.
  toolkit::Future<std::optional<backend::DocumentSnapshot>> getUserByPhone(
      std::string phoneNumber, PhoneLookupCallbacks callbacks,
      std::optional<std::string> email = std::nullopt);
  // Finds the user by "user_email" / "user_apple_id"; as getUserByPhone without the PIN.
  toolkit::Future<std::optional<backend::DocumentSnapshot>> getUserByEmail(
      std::string email, AccountLookupCallbacks callbacks);
  toolkit::Future<std::optional<backend::DocumentSnapshot>> getUserByAppleID(
      std::string appleId, AccountLookupCallbacks callbacks);

  // Makes the user document's data the current User, remembers its phone number as the
  // last login (not waited for) and notifies. Throws Error(typeError) for a malformed document
  // or a phone number that is not text, changing nothing. After signOut the last login is
  // remembered again only once a lookup or a sign-up made a user current.
  void updateUserObject(const backend::Map& userData);
  // The listener of the own user document's stream: a snapshot with data replaces the held
  // user as updateUserObject does; a document that is gone changes nothing (the last good user
  // stays); a malformed one goes to the current loop's uncaught-error handler.
  void applyUserSnapshot(const backend::DocumentSnapshot& snapshot);

  // Checks the held user's account at start and calls one outcome; fails (calling nothing)
  // when the read fails, the document has no status or cannot become a User, or the location
  // update it waits for fails. Needs a held user.
  toolkit::Future<void> authUserAccount(AuthAccountCallbacks callbacks);

  // Creates the account: busy while it runs; on success the new user is current and
  // `onSuccess` runs. Never fails to its caller: a failure clears the busy flag without
  // calling `onSuccess`, and leaves neither a document nor an uploaded photo behind.
  toolkit::Future<void> signUp(SignUpForm form, std::function<void()> onSuccess);

  // The nine-character referral code of a phone number; throws Error(argument) for one with
  // fewer than kReferralSourceLength UTF-16 units.
  static std::string createReferralCode(const std::string& phoneNumber);
  // MD5 of the PIN's UTF-8 bytes as 32 lower-case hex digits (what "user_pin" holds).
  static std::string getPinHash(const std::string& pin);

  // Compares the entered PIN with the stored digest (none never matches). A match remembers
  // the PIN session unless the user's settings always ask, then runs onSuccess; a mismatch
  // runs onFailure. A failed session write fails the call and runs nothing.
  toolkit::Future<void> signInWithPIN(std::string enteredPin,
                                      std::optional<std::string> storedDigest,
                                      PinCallbacks callbacks);
  // Stores the new PIN's digest on the held user (busy while it runs). A failure of the
  // writes is reported ("set_pin") and runs onFailure; otherwise onSuccess runs, outside that
  // guard. Never fails to its caller.
  toolkit::Future<void> setPIN(std::string newPin, PinCallbacks callbacks);

  // Signs out: forgets the PIN session (when a user is held), ends the kept user stream,
  // forgets the last login and signs the auth client out; each step runs even when another
  // failed (failures are reported as "sign_out"). Never fails; the held user stays.
  toolkit::Future<void> signOut();

  // Records a flag on another user and marks the user "flagged" unless an administrator's
  // status ("blocked") or an earlier flag is already there, reading and writing the status in
  // one transaction. Fails with the backend's error.
  toolkit::Future<void> flagUserProfile(std::string flaggedUserId, std::string reason);

  // Lowers the held user's distance setting to the free-account maximum when above it.
  // Fails when the settings lack the value or the write fails.
  toolkit::Future<void> checkUserMaxDistance();

  // Whole years from the birth date to today's local date.
  static int calculateUserAge(std::chrono::year_month_day birthDate);
  static int calculateUserAge(std::chrono::year_month_day birthDate,
                              std::chrono::year_month_day today);
  // Today's date in the local time zone.
  static std::chrono::year_month_day localToday();
  // `query` plus "user_gender" == the gender the held user's "user_show_me" asks for; unchanged
  // for "everyone", any other value, no such key or no settings map. Needs a held user.
  backend::Query filterUserGender(backend::Query query) const;

  // --- The user's own data ------------------------------------------------------------------
  // One partial update of "Users"/userId; keys may be dotted paths and values transforms.
  // Completes when the backend has stored it; fails with its error.
  toolkit::Future<void> updateUserData(backend::Map data, std::string userId) const;
  // Uploads the file to "<folder>/<userId>/<userId><epoch ms>" and gives its download link.
  toolkit::Future<std::string> uploadFile(std::filesystem::path file, std::string folder,
                                          std::string userId) const;
  // Deletes the stored file a download link names; an empty link or the default photo link
  // is skipped and a file already gone counts as deleted.
  toolkit::Future<void> deleteFileByLink(std::string link) const;
  // Replaces the held user's profile photo (kind "profile") or gallery slot `index` (any other
  // kind): uploads, stores the new link, then deletes the replaced file. A failed upload or
  // write fails the call and keeps the old file; a failed final delete is only reported.
  toolkit::Future<void> updateProfileImage(std::filesystem::path file, std::string replacedLink,
                                           std::string kind, int index = 0);
  // Deletes the gallery file, then empties slot `index`; a failed delete keeps the slot.
  toolkit::Future<void> deleteGalleryImage(std::string link, int index);
  // The user's photo link followed by the gallery links in slot order.
  std::vector<std::string> getUserProfileImages(const User& user) const;
  // Stores the four profile texts without waiting; on success notifies and runs onSuccess,
  // on failure reports "update_profile" and runs nothing.
  void updateProfile(std::function<void()> onSuccess, std::string bio, std::string gender,
                     std::string jobTitle, std::string school);
  // Stores this client's fixed position (0, 0, "Unknown") on the held user, then runs
  // onSuccess. A failed write fails the call; onFailure is kept for callers but never runs.
  toolkit::Future<void> updateUserLocation(bool refresh, std::function<void()> onFailure,
                                           std::function<void()> onSuccess);
  // Stores this client's device details on the held user.
  toolkit::Future<void> updateUserDeviceInfo();

  // The live stream of the held user's document. The model keeps one subscription of its own
  // open (replacing the one of an earlier call) until disposeUserStream.
  toolkit::Stream<backend::DocumentSnapshot> getUserStream();
  void disposeUserStream();
  bool hasUserStream() const { return userStream_.isActive(); }

  const GeoPointFactory& geoPointFactory() const { return geoPointFactory_; }

  UserModel(const UserModel&) = delete;
  UserModel& operator=(const UserModel&) = delete;

 private:
  // Holds the single instance; no other can be made.
  static UserModel& _userModel();
  // The one way to build it, used only by _userModel.
  static UserModel _internal();
  UserModel() = default;

  struct PendingEmail {
    std::string userId;
    std::string email;
  };

  template <class Callbacks>
  toolkit::Future<std::optional<backend::DocumentSnapshot>> lookUp(std::string field,
                                                                   std::string value,
                                                                   Callbacks callbacks);
  // updateUserObject for a user a lookup or a sign-up found.
  void makeCurrent(const backend::Map& userData);
  void setBusy(bool busy, bool notify);
  // Stores the remembered e-mail on the held user, if it was remembered for that user.
  void linkPendingEmail();
  toolkit::Task runProfileUpdate(backend::Map fields, std::string userId,
                                 std::function<void()> onSuccess);
  // "<folder>/<userId>/<userId><epoch ms now>".
  std::string uploadPath(const std::string& folder, const std::string& userId) const;

  backend::Auth* auth_ = nullptr;
  backend::Documents* db_ = nullptr;
  backend::Storage* storage_ = nullptr;
  GeoPointFactory geoPointFactory_;
  std::optional<User> user_;
  bool busy_ = false;
  bool signedOut_ = false;
  std::optional<PendingEmail> pendingEmail_;
  toolkit::StreamSubscription userStream_;
  std::string defaultPhotoLink_;
  std::function<std::chrono::system_clock::time_point()> wallClock_;
};

}  // namespace app
