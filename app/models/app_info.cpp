/*
 * Builds an AppInfo from the remote settings map through a FieldReader labelled "AppInfo", with a
 * default for each key so an empty map still gives a complete record.
 */
#include "models/app_info.h"

#include "constants/fields.h"
#include "models/field_reader.h"

namespace app {

AppInfo AppInfo::fromDocument(const backend::Map& data) {
  const FieldReader read(data, "AppInfo");
  AppInfo info;
  (void)read.integer(fields::kAndroidAppCurrentVersion, 1);
  (void)read.integer(fields::kIosAppCurrentVersion, 1);
  info.androidPackageName = read.text(fields::kAndroidPackageName);
  info.iosAppId = read.text(fields::kIosAppId);
  info.appEmail = read.text(fields::kAppEmail);
  info.privacyPolicyUrl = read.text(fields::kPrivacyPolicyUrl);
  info.termsOfServiceUrl = read.text(fields::kTermsOfServiceUrl);
  info.firebaseServerKey = read.text(fields::kFirebaseServerKey);
  // Missing means 50. Other keys fall back to empty text or true.
  info.freeAccountMaxDistance = read.number(fields::kFreeAccountMaxDistance, 50);
  info.enaAppleAuth = read.boolean(fields::kEnaAppleAuth, true);
  info.enaGoogleAuth = read.boolean(fields::kEnaGoogleAuth, true);
  (void)read.boolean(fields::kEnaFacebookAuth, true);
  (void)read.text(fields::kAgoraAppId);
  return info;
}

}  // namespace app
