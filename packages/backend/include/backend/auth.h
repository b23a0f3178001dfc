#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace backend {

// A signed-in user of the authentication service.
struct AuthUser {
  std::string uid;
  std::optional<std::string> email;
  std::optional<std::string> phoneNumber;
};

// The authentication client. Main thread only; the messenger must outlive it. Nobody signs in
// on this client, so the current user stays none; the type keeps the app's checks honest.
class Auth {
 public:
  // Asks the plugin for the current user at once; currentUser() reflects the answer when it
  // arrives (none until then).
  explicit Auth(engine::BinaryMessenger& messenger);

  // The last known current user.
  const std::optional<AuthUser>& currentUser() const;
  // Asks again and updates currentUser(); fails with BackendError.
  toolkit::Future<std::optional<AuthUser>> reloadCurrentUser() const;
  // Clears the current user once the plugin has signed out; fails with BackendError.
  toolkit::Future<void> signOut() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace backend
