#pragma once

#include <string>

#include "backend/value.h"

namespace app {

// The app's view of the remote settings document. Holds the push server key: never log it.
struct AppInfo {
  std::string androidPackageName;
  std::string iosAppId;
  std::string appEmail;
  std::string privacyPolicyUrl;
  std::string termsOfServiceUrl;
  std::string firebaseServerKey;
  double freeAccountMaxDistance = 50;  // kilometres
  bool enaAppleAuth = true;
  bool enaGoogleAuth = true;

  // Every key has a default, so an empty map gives a complete record. Throws
  // toolkit::Error(typeError) naming a present value of the wrong type.
  static AppInfo fromDocument(const backend::Map& data);
};

}  // namespace app
