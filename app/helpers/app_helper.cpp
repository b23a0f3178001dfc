#include "helpers/app_helper.h"

#include <cmath>

#include "constants/collections.h"
#include "constants/fields.h"
#include "helpers/crash_reporting.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "toolkit/async/error.h"

namespace app {

namespace {

AppHelperPlatform& platform() {
  // A function-local static, made on first use and shared by every helper; each bindPlatform call
  // replaces all of its slots at once.
  static AppHelperPlatform bound;
  return bound;
}

template <class T>
const T& service(const std::shared_ptr<const T>& bound, const char* name) {
  if (!bound) {
    throw toolkit::Error(toolkit::ErrorKind::uninitialised,
                         std::string("AppHelper: the ") + name + " service is not bound");
  }
  return *bound;
}

}  // namespace

void AppHelper::bindPlatform(AppHelperPlatform bound) {
  platform() = std::move(bound);
}

const packages::os::ImagePicker& AppHelper::imagePicker() {
  return service(platform().imagePicker, "image picker");
}

const packages::signin::GoogleSignIn& AppHelper::googleSignIn() {
  return service(platform().googleSignIn, "Google sign-in");
}

const packages::signin::AppleSignIn& AppHelper::appleSignIn() {
  return service(platform().appleSignIn, "Apple sign-in");
}

backend::Documents& AppHelper::documents() const {
  return db_ != nullptr ? *db_ : UserModel::instance().documents();
}

toolkit::Future<int> AppHelper::getAppStoreVersion() const {
  // The read is awaited before AppModel is touched, so a failed read leaves AppModel unchanged.
  backend::DocumentSnapshot snapshot = co_await documents()
                                           .collection(collections::kAppInfo)
                                           .doc(collections::kAppInfoSettingsDoc)
                                           .get();
  // A missing document has empty data, which gives the record of defaults.
  AppModel::instance().setAppInfo(snapshot.data());
  // The settings carry the push server key: keep it out of every crash report.
  addCrashSecret(AppModel::instance().appInfo().firebaseServerKey);
  co_return 1;
}

toolkit::Future<void> AppHelper::checkLocationPermission(std::function<void()> onGranted) const {
  // Runs the callback synchronously, before the already-completed future is returned; an empty
  // function is skipped.
  if (onGranted) onGranted();
  return toolkit::Future<void>::value();
}

toolkit::Future<void> AppHelper::getUserCurrentLocation(
    std::function<void(Position)> onPosition) const {
  if (onPosition) onPosition(fixedPosition());
  return toolkit::Future<void>::value();
}

toolkit::Future<Placemark> AppHelper::getUserAddress(double, double) const {
  return toolkit::Future<Placemark>::value(fixedAddress());
}

toolkit::Future<void> AppHelper::updateUserLocation(std::string countryName, std::string locality,
                                                    std::string userId, double latitude,
                                                    double longitude) const {
  // The point is built by UserModel's factory and stored in its data() form next to the country
  // and the locality.
  const GeoFirePoint point = UserModel::instance().geoPointFactory().point(latitude, longitude);
  backend::Map data{{fields::kUserGeoPoint, point.data()},
                    {fields::kUserCountry, std::move(countryName)},
                    {fields::kUserLocality, std::move(locality)}};
  return UserModel::instance().updateUserData(std::move(data), std::move(userId));
}

std::int64_t AppHelper::getDistanceBetweenUsers(double latitude, double longitude) const {
  const User& user = UserModel::instance().user();
  const double km =
      GeoFirePoint(latitude, longitude).kmDistance(user.geoPoint.latitude, user.geoPoint.longitude);
  // A non-finite distance is refused before the cast, because converting a NaN or infinite double
  // to an integer is undefined.
  if (!std::isfinite(km)) {
    throw toolkit::Error(toolkit::ErrorKind::argument,
                         "distance to a position that is not a number");
  }
  // std::round rounds halves away from zero: 12.5 km gives 13, and 12.49 km gives 12.
  return static_cast<std::int64_t>(std::round(km));
}

std::string AppHelper::_appStoreUrl() const {
  (void)AppModel::instance().appInfo();  // the link would come from the store identifiers
  // Always empty, so sharing the app and opening the store both receive an empty link.
  return "";
}

toolkit::Future<void> AppHelper::shareApp() const {
  // The try turns a throw from the settings lookup or from an unbound share service into a failed
  // future instead of letting it escape to the caller.
  try {
    const std::string link = _appStoreUrl();
    // Fire and forget: the share sheet's outcome tells the app nothing it acts on.
    (void)service(platform().share, "share").share(link);
    return toolkit::Future<void>::value();
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

toolkit::Future<void> AppHelper::launch(std::string url) {
  // canLaunchUrl is awaited first and a refusal throws, so launchUrl is never called for a link
  // the launcher rejects.
  const bool canLaunch = co_await service(platform().urlLauncher, "URL launcher").canLaunchUrl(url);
  if (!canLaunch) {
    throw toolkit::Error(toolkit::ErrorKind::unsupported, "Could not launch url: " + url);
  }
  co_await service(platform().urlLauncher, "URL launcher").launchUrl(url);
}

toolkit::Future<void> AppHelper::openAppStore() const {
  try {
    // The link is computed before launch starts, so a throw from it is caught here rather than
    // inside the coroutine.
    return launch(_appStoreUrl());
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

toolkit::Future<void> AppHelper::reviewApp() const {
  return openAppStore();
}

toolkit::Future<void> AppHelper::openTermsPage() const {
  try {
    // Reading appInfo() can throw while no settings are held; the catch turns that into a failed
    // future.
    return launch(AppModel::instance().appInfo().termsOfServiceUrl);
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

toolkit::Future<void> AppHelper::openPrivacyPage() const {
  try {
    return launch(AppModel::instance().appInfo().privacyPolicyUrl);
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

Position AppHelper::fixedPosition() {
  // Every field other than latitude, longitude and timestamp keeps its zero default.
  return Position{
      .latitude = 13.7563, .longitude = 100.5018, .timestamp = std::chrono::system_clock::now()};
}

Placemark AppHelper::fixedAddress() {
  // Street, postal code, sub-locality and the thoroughfare fields stay empty.
  return Placemark{.name = "Bangkok",
                   .isoCountryCode = "TH",
                   .country = "Thailand",
                   .administrativeArea = "Bangkok",
                   .subAdministrativeArea = "Bangkok",
                   .locality = "Bangkok"};
}

}  // namespace app
