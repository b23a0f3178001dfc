/*
 * Keeps the last known signed-in user in a shared State that also owns the auth method channel.
 * The constructor asks for the current user once without waiting, reloadCurrentUser asks again and
 * returns the answer, and signOut clears the user. Every reply callback holds only a weak pointer
 * to the State, so a reply arriving after the Auth is destroyed changes nothing.
 */
#include "backend/auth.h"

#include "contract/backend_core.h"
#include "wire.h"

namespace backend {

using engine::EncodableValue;

struct Auth::State {
  explicit State(engine::BinaryMessenger& m) : channel(m, contract::auth::kChannel) {}
  engine::MethodChannel channel;
  std::optional<AuthUser> current;
};

namespace {

// A null reply means nobody is signed in; email and phone may be absent.
std::optional<AuthUser> decodeUser(const EncodableValue& reply) {
  if (reply.isNull()) return std::nullopt;
  return AuthUser{wire::stringMember(reply, contract::auth::key::kUid),
                  wire::optionalStringMember(reply, contract::auth::key::kEmail),
                  wire::optionalStringMember(reply, contract::auth::key::kPhoneNumber)};
}

}  // namespace

Auth::Auth(engine::BinaryMessenger& messenger) : state_(std::make_shared<State>(messenger)) {
  // Not knowing yet is the same as nobody signed in; a failure here only leaves it so.
  std::weak_ptr<State> weak = state_;
  state_->channel.invokeMethod(
      contract::auth::method::kCurrentUser, {},
      engine::MethodResponse{.onSuccess = [weak](const EncodableValue& reply) {
        // The Auth may already be gone when the reply arrives; its reply is then dropped.
        auto state = weak.lock();
        if (!state) return;
        try {
          state->current = decodeUser(reply);
        } catch (const BackendError&) {
          state->current.reset();
        }
      }});
}

const std::optional<AuthUser>& Auth::currentUser() const {
  return state_->current;
}

toolkit::Future<std::optional<AuthUser>> Auth::reloadCurrentUser() const {
  std::weak_ptr<State> weak = state_;
  return wire::call<std::optional<AuthUser>>(state_->channel, contract::auth::method::kCurrentUser,
                                             {}, [weak](const EncodableValue& reply) {
                                               // Decoding comes first, so current changes only on a
                                               // well-formed reply, and the caller still gets the
                                               // user if the Auth is gone.
                                               auto user = decodeUser(reply);
                                               if (auto state = weak.lock()) state->current = user;
                                               return user;
                                             });
}

toolkit::Future<void> Auth::signOut() const {
  std::weak_ptr<State> weak = state_;
  return wire::call<void>(state_->channel, contract::auth::method::kSignOut, {},
                          [weak](const EncodableValue&) {
                            // Runs only on a successful reply, so a failed sign-out keeps the
                            // current user.
                            if (auto state = weak.lock()) state->current.reset();
                          });
}

}  // namespace backend
