/*
 * Holds the signed-in User and runs account operations against the backend's users collection, its
 * storage and its auth, which init must bind before any call that reaches them. updateUserObject
 * replaces the current user from document data: it hides the PIN digest from crash reports, stores
 * the phone login in preferences unless signed out, and notifies listeners. Lookups by phone,
 * e-mail or Apple ID make the first match current. An e-mail typed during a phone lookup waits in
 * pendingEmail_ until a PIN step passes, and is then written only if the same user is still
 * current. Coroutines catch failures into an exception_ptr and act on it after the try block,
 * because co_await is not allowed inside a catch handler.
 */
#include "models/user_model.h"

#include <ctime>
#include <exception>
#include <utility>

#include "backend/core.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "helpers/crash_reporting.h"
#include "helpers/pin_session_helper.h"
#include "models/app_model.h"
#include "packages/os/md5.h"
#include "packages/os/preferences.h"
#include "plugins/geo/geo_fire_point.h"
#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/foundation/text_utils.h"

namespace app {

namespace {

using packages::os::SharedPreferences;
using toolkit::Error;
using toolkit::ErrorKind;
using toolkit::Future;

constexpr const char* kUserLoginPreference = "userLogin";
constexpr const char* kProfileKind = "profile";
// What this desktop client reports in place of a position service and a device name.
constexpr const char* kUnknownPlace = "Unknown";
constexpr const char* kUnknownDeviceModel = "Unknown";
constexpr const char* kPlatform = "windows";
constexpr double kFallbackMaxDistance = 50;

template <class T>
T& bound(T* client, const char* name) {
  // Every backend accessor passes through here, so any call made before init, or after
  // resetForTesting, throws uninitialised with the client's name instead of dereferencing null.
  if (client == nullptr) {
    throw Error(ErrorKind::uninitialised,
                std::string("UserModel: ") + name + " client used before init");
  }
  return *client;
}

void report(std::exception_ptr error, const char* reason) {
  // The report carries the current stack and a short reason label that names the operation.
  recordError(std::move(error), backend::CrashReporter::currentStack(), reason);
}

void call(const std::function<void()>& callback) {
  if (callback) callback();
}

// A PIN digest must never show up in a crash report, wherever the report's text came from.
void protectDigest(const backend::Map& userData) {
  const backend::Value* pin = userData.find(fields::kUserPin);
  // Only a text digest is registered here; a digest of any other type is left for hasPin to
  // reject.
  const std::string* digest = pin == nullptr ? nullptr : pin->getIf<std::string>();
  if (digest != nullptr) addCrashSecret(*digest);
}

// Whether the document asks for a PIN. Only an absent, null or empty digest means none: a
// digest of any other type is a malformed document, not a missing PIN, since reading it as
// none would let whoever types the phone number set a new PIN for the account.
bool hasPin(const backend::Map& userData) {
  const backend::Value* pin = userData.find(fields::kUserPin);
  // Absent, null and "" all give false, any non-empty text gives true, and a number throws
  // typeError.
  if (pin == nullptr || pin->isNull()) return false;
  const std::string* digest = pin->getIf<std::string>();
  if (digest == nullptr) {
    throw Error(ErrorKind::typeError, std::string(fields::kUserPin) + " is not text");
  }
  return !digest->empty();
}

std::string galleryPath(int index) {
  // galleryPath(2) joins the gallery field, a dot, the slot prefix and "2", so an update names one
  // gallery entry.
  return std::string(fields::kUserGallery) + "." + fields::kGalleryImagePrefix +
         std::to_string(index);
}

backend::Map unknownPlaceFields(const GeoPointFactory& factory) {
  // Writes a point at 0,0 and marks both country and locality as unknown.
  return backend::Map{
      {fields::kUserGeoPoint, factory.point(0, 0).data()},
      {fields::kUserCountry, kUnknownPlace},
      {fields::kUserLocality, kUnknownPlace},
  };
}

// Map literals are built outside coroutines: GCC cannot keep their initializer lists in a
// coroutine frame.
backend::Map singleField(std::string field, backend::Value value) {
  backend::Map map;
  map.set(std::move(field), std::move(value));
  return map;
}

backend::Map accountSettings(const std::string& gender, double maxDistance) {
  std::string showMe;
  // Only ASCII capitals are lowered, so "Male" becomes "male"; other bytes, including multi-byte
  // UTF-8, pass through unchanged.
  for (const char c : gender)
    showMe += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return backend::Map{
      {fields::kUserMinAge, 18},          {fields::kUserMaxAge, 100},
      {fields::kUserShowMe, showMe},      {fields::kUserMaxDistance, maxDistance},
      {fields::kUserAlwaysAskPin, false},
  };
}

backend::Map accountDocument(const SignUpForm& form, const std::string& userId,
                             const std::string& photoLink, const std::string& referralCode,
                             backend::Map settings, const GeoPointFactory& factory) {
  // Registration and last-login times are left to the server. E-mail, country, locality and device
  // token start empty, and the account starts active at user level.
  return backend::Map{
      {fields::kUserId, userId},
      {fields::kUserPhotoLink, photoLink},
      {fields::kUserFullname, form.fullname},
      {fields::kUserGender, form.gender},
      {fields::kUserBirthDay, form.birthDay},
      {fields::kUserBirthMonth, form.birthMonth},
      {fields::kUserBirthYear, form.birthYear},
      {fields::kUserSchool, form.school},
      {fields::kUserJobTitle, form.jobTitle},
      {fields::kUserBio, form.bio},
      {fields::kUserPhoneNumber, form.phoneNumber},
      {fields::kUserEmail, ""},
      {fields::kUserStatus, values::kStatusActive},
      {fields::kUserLevel, values::kLevelUser},
      {fields::kUserGeoPoint, factory.point(0, 0).data()},
      {fields::kUserCountry, ""},
      {fields::kUserLocality, ""},
      {fields::kUserReferralCode, referralCode},
      {fields::kUserLastLogin, backend::FieldValue::serverTimestamp()},
      {fields::kUserRegDate, backend::FieldValue::serverTimestamp()},
      {fields::kUserDeviceToken, ""},
      {fields::kUserSettings, std::move(settings)},
  };
}

backend::Map flagDocument(const std::string& flaggedUserId, const std::string& reason,
                          const std::string& byUserId) {
  return backend::Map{
      {fields::kFlaggedUserId, flaggedUserId},
      {fields::kFlagReason, reason},
      {fields::kFlaggedByUserId, byUserId},
      {fields::kTimestamp, backend::FieldValue::serverTimestamp()},
  };
}

// One attempt of the flag's status change. An administrator's block (or a status the account
// has already) must not be undone by a flag: only a visible or hidden account becomes
// "flagged".
Future<void> flagIfOpen(backend::Transaction& transaction, backend::DocumentReference user) {
  // The read goes through the transaction, so the status check and the update below commit
  // together or not at all.
  const backend::DocumentSnapshot snapshot = co_await transaction.get(user);
  const backend::Value* status = snapshot.get(fields::kUserStatus);
  const std::string* statusText = status == nullptr ? nullptr : status->getIf<std::string>();
  // A missing or non-text status, or any status other than active or hidden (for example blocked),
  // is left as it is.
  if (statusText == nullptr ||
      (*statusText != values::kStatusActive && *statusText != values::kStatusHidden)) {
    co_return;
  }
  transaction.update(user, singleField(fields::kUserStatus, values::kStatusFlagged));
}

}  // namespace

UserModel UserModel::_internal() {
  return UserModel();
}

UserModel& UserModel::_userModel() {
  // A function-local static is built once, on the first call; the language makes that first
  // construction thread-safe.
  static UserModel model = _internal();
  return model;
}

UserModel& UserModel::instance() {
  return _userModel();
}

void UserModel::resetForTesting() {
  // The model's state goes back to its freshly built values, including the test clock; listeners
  // registered through ChangeNotifier are not touched.
  UserModel& model = _userModel();
  model.auth_ = nullptr;
  model.db_ = nullptr;
  model.storage_ = nullptr;
  model.user_.reset();
  model.busy_ = false;
  model.signedOut_ = false;
  model.pendingEmail_.reset();
  model.disposeUserStream();
  model.defaultPhotoLink_.clear();
  model.wallClock_ = nullptr;
}

void UserModel::init(backend::Auth& auth, backend::Documents& db, backend::Storage& storage) {
  // Calling init again rebinds all three clients.
  auth_ = &auth;
  db_ = &db;
  storage_ = &storage;
  // The stock photo is a deployment setting of the backend options the app started with.
  if (const std::optional<backend::BackendApp> app = backend::BackendApp::app()) {
    // Without a backend app, the stock photo link keeps its earlier value, which is empty after
    // construction. deleteFileByLink then skips only empty links.
    defaultPhotoLink_ = app->options().defaultPhotoLink;
  }
}

backend::Auth& UserModel::auth() const {
  return bound(auth_, "auth");
}
backend::Documents& UserModel::documents() const {
  return bound(db_, "documents");
}
backend::Storage& UserModel::storage() const {
  return bound(storage_, "storage");
}

const User& UserModel::user() const {
  // Throws until a lookup, a sign-up or a snapshot has made a user current.
  if (!user_) throw Error(ErrorKind::uninitialised, "UserModel.user has not been set");
  return *user_;
}

void UserModel::replaceUser(User user) {
  // Unlike updateUserObject, this neither notifies listeners, writes preferences nor registers a
  // digest.
  user_ = std::move(user);
}

void UserModel::setWallClock(std::function<std::chrono::system_clock::time_point()> now) {
  wallClock_ = std::move(now);
}

void UserModel::setBusy(bool busy, bool notify) {
  // Passing notify as false lets a caller mark the model busy without redrawing listeners until
  // the end.
  busy_ = busy;
  if (notify) notifyListeners();
}

// --- Reading users ----------------------------------------------------------------------------

Future<backend::DocumentSnapshot> UserModel::getUser(std::string userId) const {
  return documents().collection(collections::kUsers).doc(userId).get();
}

Future<User> UserModel::getUserObject(std::string userId) const {
  const backend::DocumentSnapshot snapshot = co_await getUser(userId);
  if (!snapshot.exists()) {
    // A missing document gives notFound; a present but malformed one gives typeError from
    // User::fromDocument.
    throw Error(ErrorKind::notFound, "User document " + userId + " has no data");
  }
  co_return User::fromDocument(snapshot.data());
}

Future<std::optional<backend::DocumentSnapshot>> UserModel::getUserByPhone(
    std::string phoneNumber, PhoneLookupCallbacks callbacks, std::optional<std::string> email) {
  const backend::QuerySnapshot result = co_await documents()
                                            .collection(collections::kUsers)
                                            .where(fields::kUserPhoneNumber, phoneNumber)
                                            .get();
  if (result.empty()) {
    call(callbacks.onNotFound);
    co_return std::nullopt;
  }
  // When several documents share the number, only the first one returned is used.
  const backend::DocumentSnapshot& first = result.docs().front();
  // The PIN check runs before makeCurrent, so a malformed digest throws while the previous user is
  // still current.
  const bool pinAsked = hasPin(first.data());
  makeCurrent(first.data());
  // Linking the e-mail waits for proof of the PIN: whoever typed this number may not own it.
  pendingEmail_.reset();
  // The pending e-mail is tagged with the id of the user just made current. Any older pending
  // e-mail was dropped two lines above.
  if (email) pendingEmail_ = PendingEmail{.userId = user().userId, .email = *email};
  if (!pinAsked) {
    // Without a PIN step the PIN set screen follows, which links the e-mail once it passes.
    call(callbacks.onFoundWithoutPin);
  } else if (callbacks.onFoundWithPin) {
    // A found user with a PIN is passed on so the screen can ask for it; if there is no callback,
    // nothing further happens.
    callbacks.onFoundWithPin(first.data());
  }
  co_return first;
}

template <class Callbacks>
Future<std::optional<backend::DocumentSnapshot>> UserModel::lookUp(std::string field,
                                                                   std::string value,
                                                                   Callbacks callbacks) {
  // Shared by the e-mail and Apple ID lookups. Unlike the phone lookup, it leaves no e-mail
  // pending.
  const backend::QuerySnapshot result =
      co_await documents().collection(collections::kUsers).where(field, value).get();
  if (result.empty()) {
    call(callbacks.onNotFound);
    co_return std::nullopt;
  }
  const backend::DocumentSnapshot& first = result.docs().front();
  makeCurrent(first.data());
  pendingEmail_.reset();
  call(callbacks.onFound);
  co_return first;
}

Future<std::optional<backend::DocumentSnapshot>> UserModel::getUserByEmail(
    std::string email, AccountLookupCallbacks callbacks) {
  return lookUp(fields::kUserEmail, std::move(email), std::move(callbacks));
}

Future<std::optional<backend::DocumentSnapshot>> UserModel::getUserByAppleID(
    std::string appleId, AccountLookupCallbacks callbacks) {
  return lookUp(fields::kUserAppleId, std::move(appleId), std::move(callbacks));
}

void UserModel::makeCurrent(const backend::Map& userData) {
  // Clearing signedOut_ first means a fresh sign-in writes its login preference again.
  signedOut_ = false;
  updateUserObject(userData);
}

void UserModel::applyUserSnapshot(const backend::DocumentSnapshot& snapshot) {
  // A deleted document leaves the current user as it is.
  if (!snapshot.exists()) return;
  try {
    updateUserObject(snapshot.data());
  } catch (...) {
    // A malformed snapshot is handed to the event loop's uncaught-error handler, or dropped when
    // there is no loop, so it never escapes into the stream.
    if (toolkit::EventLoop* loop = toolkit::EventLoop::current())
      loop->reportUncaughtError(std::current_exception());
  }
}

void UserModel::updateUserObject(const backend::Map& userData) {
  const backend::Value* phone = userData.find(fields::kUserPhoneNumber);
  const std::string* phoneText = phone == nullptr ? nullptr : phone->getIf<std::string>();
  // The phone number is checked before the record is built, and user_ is assigned only after both
  // steps succeed. On any throw the previous user stays and no listener is notified.
  if (phoneText == nullptr) {
    throw Error(ErrorKind::typeError, std::string(fields::kUserPhoneNumber) + " is not text");
  }
  User next = User::fromDocument(userData);
  protectDigest(userData);
  user_ = std::move(next);
  // A snapshot arriving after sign-out must not bring the signed-out login back at next start.
  if (!signedOut_) {
    (void)SharedPreferences::getInstance().then(
        [number = *phoneText](const std::shared_ptr<SharedPreferences>& prefs) {
          // The preference write is started and not waited for.
          return prefs->setString(kUserLoginPreference, number);
        });
  }
  notifyListeners();
}

void UserModel::linkPendingEmail() {
  if (!pendingEmail_) return;
  // The pending e-mail is taken and cleared before any check, so it is used at most once, even
  // when the current user has changed since.
  PendingEmail pending = std::move(*pendingEmail_);
  pendingEmail_.reset();
  if (!user_ || user_->userId != pending.userId) return;
  // Not waited for: a failure reaches the uncaught-error handler.
  (void)updateUserData(singleField(fields::kUserEmail, pending.email), pending.userId);
}

// --- Account check and sign-up ----------------------------------------------------------------

Future<void> UserModel::authUserAccount(AuthAccountCallbacks callbacks) {
  // Requires a current user; user() throws otherwise.
  const backend::DocumentSnapshot snapshot = co_await getUser(user().userId);
  if (!snapshot.exists()) {
    toolkit::debugLog("firebaseUser does not exists");
    call(callbacks.onNoDocument);
    co_return;
  }
  const backend::Value* status = snapshot.get(fields::kUserStatus);
  const std::string* statusText = status == nullptr ? nullptr : status->getIf<std::string>();
  // A missing or non-text status throws typeError, which ends this future without any callback.
  if (statusText == nullptr) {
    throw Error(ErrorKind::typeError, std::string(fields::kUserStatus) + " is missing");
  }
  // A blocked account returns before the record is refreshed, so the current user keeps its
  // earlier data.
  if (*statusText == values::kStatusBlocked) {
    call(callbacks.onBlocked);
    co_return;
  }
  // The device info write that follows is not waited for.
  updateUserObject(snapshot.data());
  (void)updateUserDeviceInfo();
  // The account is not blocked and the road to here had its PIN step (or none): both roads
  // that follow, ready and choosing a location, may link the waiting e-mail.
  linkPendingEmail();

  const std::optional<backend::Map>& settings = user().settings;
  const backend::Value* hide = settings ? settings->find(fields::kUserHideLocation)
                                        : static_cast<const backend::Value*>(nullptr);
  // An absent or null choice sends the user to choose; true, or any non-boolean value, goes
  // straight to ready.
  if (hide == nullptr || hide->isNull()) {
    call(callbacks.onLocationNotChosen);
    co_return;
  }
  if (const bool* hidden = hide->getIf<bool>(); hidden != nullptr && !*hidden) {
    // Only an explicit false refreshes the stored place before ready.
    co_await updateUserLocation(
        false, [] { toolkit::debugLog("authUserAccount() -> failed to update location"); },
        [] { toolkit::debugLog("authUserAccount() -> location updated successfully"); });
  }
  call(callbacks.onReady);
}

Future<void> UserModel::signUp(SignUpForm form, std::function<void()> onSuccess) {
  // Busy is shown at once, and every path below clears it again with a notification.
  setBusy(true, true);
  std::optional<backend::DocumentReference> stub;
  std::optional<backend::StorageReference> photo;
  bool stored = false;
  std::exception_ptr failure;
  try {
    // Everything that can fail without the backend is settled before anything is written.
    const std::string referralCode = createReferralCode(form.phoneNumber);
    // Both of these can throw: the phone number may be too short for a code, or the remote
    // settings may not have arrived yet.
    backend::Map settings =
        accountSettings(form.gender, AppModel::instance().appInfo().freeAccountMaxDistance);

    const backend::CollectionReference users = documents().collection(collections::kUsers);
    // The stub holds only the phone number. It exists to get an id for the storage path and the
    // document.
    stub = co_await users.add(singleField(fields::kUserPhoneNumber, form.phoneNumber));
    const std::string userId = stub->id();
    // photo is set before the upload starts, so a failed putFile still leads to a delete attempt
    // below.
    photo = storage().ref().child(uploadPath(upload_folders::kProfiles, userId));
    co_await photo->putFile(form.photoFile);
    const std::string photoLink = co_await photo->getDownloadUrl();

    co_await stub->set(accountDocument(form, userId, photoLink, referralCode, std::move(settings),
                                       geoPointFactory_));
    // From this point the account counts as made: a failure in the re-read that follows keeps
    // everything written.
    stored = true;
    const backend::DocumentSnapshot snapshot = co_await getUser(userId);
    // If the re-read finds no document, the current user is left as it was, and onSuccess is still
    // called.
    if (snapshot.exists()) makeCurrent(snapshot.data());
  } catch (...) {
    failure = std::current_exception();
  }

  if (failure) {
    // A half-made account would be found by every later phone lookup and could never be
    // completed, so the stub and the photo go before the failure is shown.
    if (!stored) {
      std::exception_ptr cleanup;
      try {
        // The photo goes before the stub. If deleting the photo throws, the stub delete does not
        // run, and only that cleanup error is reported.
        if (photo) co_await photo->deleteObject();
        if (stub) co_await stub->deleteDocument();
      } catch (...) {
        cleanup = std::current_exception();
      }
      if (cleanup) report(cleanup, "sign_up");
    }
    setBusy(false, true);
    toolkit::debugLog("signUp() -> error");
    co_return;
  }
  setBusy(false, true);
  toolkit::debugLog("signUp() -> success");
  call(onSuccess);
}

std::string UserModel::createReferralCode(const std::string& phoneNumber) {
  const std::u16string units = toolkit::utf8ToUtf16(phoneNumber);
  // n counts UTF-16 units, not bytes, so one non-ASCII character counts once.
  const std::size_t n = units.size();
  if (n < kReferralSourceLength) {
    throw Error(ErrorKind::argument, "a referral code needs a phone number of at least " +
                                         std::to_string(kReferralSourceLength) + " characters");
  }
  std::string code;
  // This visits i = n-1 down to n-kReferralSourceLength, so the first character of the code comes
  // from the last unit. For "+123" at i = 3, '3' is unit 51, giving index (3 + 51) % 62 = 54.
  for (std::size_t i = n; i-- > n - kReferralSourceLength;) {
    code += kReferralAlphabet[(i + static_cast<std::size_t>(units[i])) % 62];
  }
  return code;
}

std::string UserModel::getPinHash(const std::string& pin) {
  // Returns the MD5 digest of the PIN text as a hex string, the form stored in the document's PIN
  // field.
  return packages::os::md5Hex(pin);
}

// --- PIN and sign-out -------------------------------------------------------------------------

Future<void> UserModel::signInWithPIN(std::string enteredPin,
                                      std::optional<std::string> storedDigest,
                                      PinCallbacks callbacks) {
  const std::string entered = getPinHash(enteredPin);
  // The entered digest is hidden from crash reports even when it turns out to be wrong.
  addCrashSecret(entered);
  // A missing stored digest always fails, so a document without a PIN cannot be entered through
  // this path.
  if (!storedDigest || *storedDigest != entered) {
    call(callbacks.onFailure);
    co_return;
  }
  const User& current = user();
  const std::string userId = current.userId;
  // The session is marked active only when the settings do not ask for the PIN every time.
  if (!PinSessionHelper::isAlwaysAskEnabled(current.settings)) {
    co_await PinSessionHelper::markSessionActive(userId);
  }
  linkPendingEmail();
  call(callbacks.onSuccess);
}

Future<void> UserModel::setPIN(std::string newPin, PinCallbacks callbacks) {
  setBusy(true, false);
  std::exception_ptr failure;
  try {
    const std::string userId = user().userId;
    const std::string digest = getPinHash(newPin);
    addCrashSecret(digest);
    // The old session is cleared before the new digest is written; if either step throws,
    // onFailure runs and no e-mail is linked.
    co_await PinSessionHelper::clearSession(userId);
    co_await updateUserData(singleField(fields::kUserPin, digest), userId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    report(failure, "set_pin");
    setBusy(false, true);
    toolkit::debugLog("setPIN() -> error");
    call(callbacks.onFailure);
    co_return;
  }
  setBusy(false, true);
  toolkit::debugLog("setPIN() -> success");
  linkPendingEmail();
  call(callbacks.onSuccess);
}

Future<void> UserModel::signOut() {
  // Each step has its own try, so a failure is logged and reported and the next step still runs.
  // failed only suppresses the success log.
  bool failed = false;
  const auto fail = [&failed](std::exception_ptr error) {
    failed = true;
    toolkit::debugLog(toolkit::describeException(error));
    report(error, "sign_out");
  };
  std::exception_ptr error;

  // The PIN session is cleared only when a user is current. user_ itself is kept after sign-out.
  if (user_) {
    try {
      co_await PinSessionHelper::clearSession(user_->userId);
    } catch (...) {
      error = std::current_exception();
    }
    if (error) fail(std::exchange(error, nullptr));
  }
  disposeUserStream();
  pendingEmail_.reset();
  // Set before the preference is removed, so any snapshot applied afterwards cannot write the
  // login back.
  signedOut_ = true;
  try {
    const std::shared_ptr<SharedPreferences> prefs = co_await SharedPreferences::getInstance();
    co_await prefs->remove(kUserLoginPreference);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) fail(std::exchange(error, nullptr));
  try {
    co_await auth().signOut();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) fail(std::exchange(error, nullptr));

  // Listeners are notified even when some steps failed.
  notifyListeners();
  if (!failed) toolkit::debugLog("signOut() -> success");
}

Future<void> UserModel::flagUserProfile(std::string flaggedUserId, std::string reason) {
  const std::string byUserId = user().userId;
  // The flag record is added before the status change. If the transaction then fails, the record
  // stays.
  co_await documents()
      .collection(collections::kFlaggedUsers)
      .add(flagDocument(flaggedUserId, reason, byUserId));
  const backend::DocumentReference flagged =
      documents().collection(collections::kUsers).doc(flaggedUserId);
  // Read and write are one transaction: an administrator's block landing between them would
  // otherwise be overwritten by the flag.
  // Named before the await: GCC mishandles temporaries that live across a suspension.
  std::function<Future<void>(backend::Transaction&)> attempt =
      [flagged](backend::Transaction& transaction) { return flagIfOpen(transaction, flagged); };
  co_await documents().runTransaction(std::move(attempt));
}

Future<void> UserModel::checkUserMaxDistance() {
  const User& current = user();
  const std::string userId = current.userId;
  // Settings are required, and the distance must be a double or an integer; anything else throws
  // typeError.
  if (!current.settings) {
    throw Error(ErrorKind::typeError, std::string(fields::kUserSettings) + " is missing");
  }
  const backend::Value* value = current.settings->find(fields::kUserMaxDistance);
  double own = 0;
  if (const auto* d = value == nullptr ? nullptr : value->getIf<double>()) {
    own = *d;
  } else if (const auto* i = value == nullptr ? nullptr : value->getIf<std::int64_t>()) {
    own = static_cast<double>(*i);
  } else {
    throw Error(ErrorKind::typeError, std::string(fields::kUserMaxDistance) + " is not a number");
  }
  // The fallback of 50 is used only while the remote settings are uninitialised, and that case is
  // reported. Any other error is rethrown. For example, an own distance of 80 against a limit of
  // 50 writes 50, while 30 writes nothing.
  double maximum = kFallbackMaxDistance;
  try {
    maximum = AppModel::instance().appInfo().freeAccountMaxDistance;
  } catch (const Error& error) {
    if (error.kind() != ErrorKind::uninitialised) throw;
    report(std::current_exception(), "check_user_max_distance");
  }
  if (own > maximum) {
    co_await updateUserData(singleField(fields::kSettingsMaxDistancePath, maximum), userId);
  }
}

int UserModel::calculateUserAge(std::chrono::year_month_day birthDate) {
  return calculateUserAge(birthDate, localToday());
}

int UserModel::calculateUserAge(std::chrono::year_month_day birthDate,
                                std::chrono::year_month_day today) {
  // Someone born on month 5, day 20 is counted one year younger on month 5, day 19 of the year 24
  // later: 24 - 1 = 23.
  int age = static_cast<int>(today.year()) - static_cast<int>(birthDate.year());
  const unsigned todayMonth = static_cast<unsigned>(today.month());
  const unsigned birthMonth = static_cast<unsigned>(birthDate.month());
  if (todayMonth < birthMonth ||
      (todayMonth == birthMonth &&
       static_cast<unsigned>(today.day()) < static_cast<unsigned>(birthDate.day()))) {
    --age;
  }
  return age;
}

std::chrono::year_month_day UserModel::localToday() {
  // tm_year counts years from 1900 and tm_mon starts at 0, hence the two offsets.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

backend::Query UserModel::filterUserGender(backend::Query query) const {
  const User& current = user();
  // No settings, a missing or non-text choice, or any choice other than the three below leaves the
  // query unfiltered.
  if (!current.settings) return query;
  const backend::Value* showMe = current.settings->find(fields::kUserShowMe);
  if (showMe == nullptr || !showMe->is<std::string>()) return query;
  const std::string& choice = *showMe->getIf<std::string>();
  if (choice == values::kShowMeMale) return query.where(fields::kUserGender, values::kGenderMale);
  if (choice == values::kShowMeFemale) {
    return query.where(fields::kUserGender, values::kGenderFemale);
  }
  if (choice == values::kShowMeTransgender) {
    return query.where(fields::kUserGender, values::kGenderTransgender);
  }
  return query;
}

// --- The user's own data ----------------------------------------------------------------------

Future<void> UserModel::updateUserData(backend::Map data, std::string userId) const {
  // Updates only the named fields of one user's document.
  return documents().collection(collections::kUsers).doc(userId).update(std::move(data));
}

std::string UserModel::uploadPath(const std::string& folder, const std::string& userId) const {
  // A set wall clock lets tests fix the time. For folder "f", user "u1" and 1700 ms, the path is
  // "f/u1/u11700", with no separator before the time.
  const auto now = wallClock_ ? wallClock_() : std::chrono::system_clock::now();
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return folder + "/" + userId + "/" + userId + std::to_string(millis);
}

Future<std::string> UserModel::uploadFile(std::filesystem::path file, std::string folder,
                                          std::string userId) const {
  const backend::StorageReference target = storage().ref().child(uploadPath(folder, userId));
  co_await target.putFile(file);
  co_return co_await target.getDownloadUrl();
}

Future<void> UserModel::deleteFileByLink(std::string link) const {
  // The stock photo is shared by many accounts; an empty link names nothing.
  if (link.empty() || (!defaultPhotoLink_.empty() && link == defaultPhotoLink_)) {
    // Returns an already completed future without touching storage.
    return Future<void>::value();
  }
  // deleteObject treats a file already gone as deleted, so a retry after a partial failure
  // can still empty what points at it.
  return storage().refFromUrl(link).deleteObject();
}

Future<void> UserModel::updateProfileImage(std::filesystem::path file, std::string replacedLink,
                                           std::string kind, int index) {
  const std::string userId = user().userId;
  // Only the profile kind writes the photo link field; every other kind writes the gallery slot
  // index.
  const bool profile = kind == kProfileKind;
  const std::string folder = profile ? upload_folders::kProfiles : upload_folders::kGallery;
  const std::string link = co_await uploadFile(file, folder, userId);
  const std::string field = profile ? std::string(fields::kUserPhotoLink) : galleryPath(index);
  backend::Map update = singleField(field, link);
  co_await updateUserData(std::move(update), userId);
  // The old file goes last, so a failed upload or write never leaves a link to nothing; a
  // failed delete only leaves an unused file.
  std::exception_ptr leftover;
  try {
    co_await deleteFileByLink(replacedLink);
  } catch (...) {
    leftover = std::current_exception();
  }
  if (leftover) report(leftover, "update_profile_image");
}

Future<void> UserModel::deleteGalleryImage(std::string link, int index) {
  const std::string userId = user().userId;
  // The file goes before the field, so if the delete throws, the gallery entry still holds the
  // link.
  co_await deleteFileByLink(link);
  co_await updateUserData(singleField(galleryPath(index), backend::FieldValue::deleteField()),
                          userId);
}

std::vector<std::string> UserModel::getUserProfileImages(const User& user) const {
  // The profile photo comes first, followed by the gallery's text values in slot order as built by
  // User::fromDocument. Non-text entries are skipped.
  std::vector<std::string> links{user.photoLink};
  for (const auto& [slot, value] : user.gallery) {
    if (const std::string* link = value.getIf<std::string>()) links.push_back(*link);
  }
  toolkit::debugLog("Profile Gallery list: " + std::to_string(links.size()));
  return links;
}

void UserModel::updateProfile(std::function<void()> onSuccess, std::string bio, std::string gender,
                              std::string jobTitle, std::string school) {
  // The task is started and not awaited, so this returns before the write completes; onSuccess
  // runs only after the write.
  runProfileUpdate(
      backend::Map{
          {fields::kUserSchool, std::move(school)},
          {fields::kUserJobTitle, std::move(jobTitle)},
          {fields::kUserBio, std::move(bio)},
          {fields::kUserGender, std::move(gender)},
      },
      user().userId, std::move(onSuccess));
}

toolkit::Task UserModel::runProfileUpdate(backend::Map fields, std::string userId,
                                          std::function<void()> onSuccess) {
  std::exception_ptr failure;
  try {
    co_await updateUserData(std::move(fields), std::move(userId));
  } catch (...) {
    failure = std::current_exception();
  }
  // A failure is reported and busy is cleared with a notification, but onSuccess is not called.
  if (failure) {
    report(failure, "update_profile");
    setBusy(false, true);
    toolkit::debugLog("updateProfile() -> error");
    co_return;
  }
  setBusy(false, true);
  toolkit::debugLog("updateProfile() -> success");
  call(onSuccess);
}

Future<void> UserModel::updateUserLocation(bool /*refresh*/, std::function<void()> /*onFailure*/,
                                           std::function<void()> onSuccess) {
  // The refresh flag and onFailure are unused. A failed write throws to the caller and skips
  // onSuccess.
  co_await updateUserData(unknownPlaceFields(geoPointFactory_), user().userId);
  call(onSuccess);
  toolkit::debugLog("updateUserLocation() -> success");
}

Future<void> UserModel::updateUserDeviceInfo() {
  // A fixed device model and platform are written, and the returned future is the write itself.
  return updateUserData(
      backend::Map{
          {fields::kUserDeviceModel, kUnknownDeviceModel},
          {fields::kUserPlatform, kPlatform},
      },
      user().userId);
}

toolkit::Stream<backend::DocumentSnapshot> UserModel::getUserStream() {
  toolkit::Stream<backend::DocumentSnapshot> stream =
      documents().collection(collections::kUsers).doc(user().userId).snapshots();
  // The previous subscription is cancelled first, so the model holds only one listener of its own
  // at a time. That listener ignores both data and errors.
  userStream_.cancel();
  // The model's own listener keeps the live query open between the screens that come and go.
  userStream_ = stream.listen(
      {.onData = [](const backend::DocumentSnapshot&) {}, .onError = [](std::exception_ptr) {}});
  return stream;
}

void UserModel::disposeUserStream() {
  // Reset to an empty subscription after cancelling, so a later cancel acts on nothing.
  userStream_.cancel();
  userStream_ = toolkit::StreamSubscription();
}

}  // namespace app
