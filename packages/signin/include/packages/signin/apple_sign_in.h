#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace packages::signin {

enum class AppleIdScope { email, fullName };

// What an Apple ID credential request gives.
struct AppleIdCredential {
  std::optional<std::string> userIdentifier;  // may be absent
  std::optional<std::string> email;
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;
  friend bool operator==(const AppleIdCredential&, const AppleIdCredential&) = default;
};

// The Apple sign-in client, over the "orvella/apple_sign_in" channel. This client has no native
// side for it, so every request fails as unsupported. Main thread only; the messenger must
// outlive every call.
class AppleSignIn {
 public:
  explicit AppleSignIn(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}

  // The credential for the given scopes. Fails with toolkit::Error(unsupported) when the
  // provider is not available (always, here), Error(platform) when it refuses or the user
  // cancels, Error(typeError) for an answer of another shape.
  toolkit::Future<AppleIdCredential> getAppleIDCredential(std::vector<AppleIdScope> scopes) const;

 private:
  engine::BinaryMessenger* messenger_;
};

}  // namespace packages::signin
