#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace packages::signin {

// The Google account a sign-in chose.
struct GoogleSignInAccount {
  std::string email;
  std::string id;           // the provider's account id; may be empty
  std::string displayName;  // may be empty
  friend bool operator==(const GoogleSignInAccount&, const GoogleSignInAccount&) = default;
};

// The Google sign-in client, over the "orvella/google_sign_in" channel. This client has no
// native side for it, so signIn() fails as unsupported. Main thread only; the messenger must
// outlive every call.
class GoogleSignIn {
 public:
  // "email", "profile" and the provider's user-info scopes for the e-mail and the profile.
  static const std::vector<std::string>& standardScopes();

  explicit GoogleSignIn(engine::BinaryMessenger& messenger,
                        std::vector<std::string> scopes = standardScopes())
      : messenger_(&messenger), scopes_(std::move(scopes)) {}

  const std::vector<std::string>& scopes() const { return scopes_; }

  // The account the user chose, or nothing when the user cancelled. Fails with
  // toolkit::Error(unsupported) when the provider is not available (always, here),
  // Error(platform) when it refuses, Error(typeError) for an answer of another shape.
  toolkit::Future<std::optional<GoogleSignInAccount>> signIn() const;

 private:
  engine::BinaryMessenger* messenger_;
  std::vector<std::string> scopes_;
};

}  // namespace packages::signin
