#pragma once

// What a phone build would ask of the device and the app stores. This desktop client has no
// position service and no store: the permission is granted at once, position and address are
// fixed, and the store link is empty.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/documents.h"
#include "packages/os/image_picker.h"
#include "packages/os/share.h"
#include "packages/os/url_launcher.h"
#include "packages/signin/apple_sign_in.h"
#include "packages/signin/google_sign_in.h"
#include "toolkit/async/future.h"

namespace app {

// A device position as a position service reports it.
struct Position {
  double latitude = 0;
  double longitude = 0;
  std::chrono::system_clock::time_point timestamp{};
  double accuracy = 0;
  double altitude = 0;
  double altitudeAccuracy = 0;
  double heading = 0;
  double headingAccuracy = 0;
  double speed = 0;
  double speedAccuracy = 0;
  std::optional<int> floor;
  bool isMocked = false;
};

// An address as a reverse geocoder reports it.
struct Placemark {
  std::string name;
  std::string street;
  std::string isoCountryCode;
  std::string country;
  std::string postalCode;
  std::string administrativeArea;
  std::string subAdministrativeArea;
  std::string locality;
  std::string subLocality;
  std::string thoroughfare;
  std::string subThoroughfare;
  bool operator==(const Placemark&) const = default;
};

// The system services links, sharing, picking images and the sign-in providers go through;
// bound once at start by the app's entry.
struct AppHelperPlatform {
  std::shared_ptr<const packages::os::UrlLauncher> urlLauncher;
  std::shared_ptr<const packages::os::Share> share;
  std::shared_ptr<const packages::os::ImagePicker> imagePicker;
  std::shared_ptr<const packages::signin::GoogleSignIn> googleSignIn;  // standard scopes
  std::shared_ptr<const packages::signin::AppleSignIn> appleSignIn;
};

// Cheap to make: screens create their own. Main thread only. Operations that need the remote
// settings fail with toolkit::Error(uninitialised) until AppModel holds them.
class AppHelper {
 public:
  // Uses the document client UserModel is bound to, looked up at each use (so a helper made
  // before start-up binding works once the binding happened).
  AppHelper() = default;
  // Uses `db`, which must outlive the helper.
  explicit AppHelper(backend::Documents& db) : db_(&db) {}

  // The link, share and picker services every helper uses (process-wide; the services are
  // shared).
  static void bindPlatform(AppHelperPlatform platform);
  // The image picker every screen uses. Throws toolkit::Error(uninitialised) before
  // bindPlatform gave one.
  static const packages::os::ImagePicker& imagePicker();
  // The sign-in providers' clients; throw toolkit::Error(uninitialised) before they are bound.
  static const packages::signin::GoogleSignIn& googleSignIn();
  static const packages::signin::AppleSignIn& appleSignIn();

  // Reads "AppInfo"/"settings" once (a missing document counts as empty), hands it to
  // AppModel::setAppInfo and gives this client's store version, 1. A failed read or a malformed
  // document fails it and leaves AppModel as it was.
  toolkit::Future<int> getAppStoreVersion() const;
  // The permission is always granted here: calls `onGranted` at once.
  toolkit::Future<void> checkLocationPermission(std::function<void()> onGranted) const;
  // Calls `onPosition` with the fixed position, stamped now.
  toolkit::Future<void> getUserCurrentLocation(std::function<void(Position)> onPosition) const;
  // The fixed address, whatever the coordinates.
  toolkit::Future<Placemark> getUserAddress(double latitude, double longitude) const;
  // One partial update of the user's document: geo point (stored form), country and locality.
  // Fails with the update's error.
  toolkit::Future<void> updateUserLocation(std::string countryName, std::string locality,
                                           std::string userId, double latitude,
                                           double longitude) const;
  // Whole kilometres from the held user's position to the given one, halves away from zero.
  // Throws toolkit::Error(uninitialised) without a held user and Error(argument) for a
  // coordinate that is not a number.
  std::int64_t getDistanceBetweenUsers(double latitude, double longitude) const;

  // Hands the store link to the share service; the outcome is not awaited (a failure goes to
  // the uncaught-error handler).
  toolkit::Future<void> shareApp() const;
  // Open the store page, the review page, the terms and the privacy policy in the system's
  // handler. A link that cannot be opened fails with "Could not launch url: <link>".
  toolkit::Future<void> openAppStore() const;
  toolkit::Future<void> reviewApp() const;
  toolkit::Future<void> openTermsPage() const;
  toolkit::Future<void> openPrivacyPage() const;

  // The store link: empty on this client. Needs the remote settings.
  std::string _appStoreUrl() const;

  // The values this client reports in place of a position service and a geocoder.
  static Position fixedPosition();
  static Placemark fixedAddress();

 private:
  backend::Documents& documents() const;
  static toolkit::Future<void> launch(std::string url);

  backend::Documents* db_ = nullptr;
};

}  // namespace app
