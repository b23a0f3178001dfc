#include "backend/auth.h"

#include "backend_wire/core.h"
#include "wire.h"

namespace backend {

using engine::EncodableValue;

struct Auth::State {
  explicit State(engine::BinaryMessenger& m) : channel(m, backend_wire::kAuthChannel) {}
  engine::MethodChannel channel;
  std::optional<AuthUser> current;
};

namespace {

std::optional<std::string> optionalMember(const EncodableValue& reply, std::string_view key) {
  const auto* map = reply.getIf<engine::EncodableMap>();
  const EncodableValue* value = map ? engine::findInMap(*map, key) : nullptr;
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (const auto* s = value->getIf<std::string>()) return *s;
  throw BackendError("bad-response", std::string(key) + " is not a string");
}

std::optional<AuthUser> decodeUser(const EncodableValue& reply) {
  if (reply.isNull()) return std::nullopt;
  return AuthUser{wire::stringMember(reply, "uid"), optionalMember(reply, "email"),
                  optionalMember(reply, "phoneNumber")};
}

}  // namespace

Auth::Auth(engine::BinaryMessenger& messenger) : state_(std::make_shared<State>(messenger)) {
  // Not knowing yet is the same as nobody signed in; a failure here only leaves it so.
  std::weak_ptr<State> weak = state_;
  state_->channel.invokeMethod(
      "currentUser", {}, engine::MethodResponse{.onSuccess = [weak](const EncodableValue& reply) {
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
  return wire::call<std::optional<AuthUser>>(state_->channel, "currentUser", {},
                                             [weak](const EncodableValue& reply) {
                                               auto user = decodeUser(reply);
                                               if (auto state = weak.lock()) state->current = user;
                                               return user;
                                             });
}

toolkit::Future<void> Auth::signOut() const {
  std::weak_ptr<State> weak = state_;
  return wire::call<void>(state_->channel, "signOut", {}, [weak](const EncodableValue&) {
    if (auto state = weak.lock()) state->current.reset();
  });
}

}  // namespace backend
