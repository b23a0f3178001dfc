#include "packages/signin/google_sign_in.h"

#include "packages/os/channel_call.h"
#include "reply_fields.h"
#include "toolkit/async/error.h"

namespace packages::signin {

const std::vector<std::string>& GoogleSignIn::standardScopes() {
  static const std::vector<std::string> scopes = {
      "email", "profile", "https://www.googleapis.com/auth/userinfo.email",
      "https://www.googleapis.com/auth/userinfo.profile"};
  return scopes;
}

toolkit::Future<std::optional<GoogleSignInAccount>> GoogleSignIn::signIn() const {
  using Result = std::optional<GoogleSignInAccount>;
  engine::EncodableList scopes(scopes_.begin(), scopes_.end());
  engine::EncodableMap arguments{{"scopes", std::move(scopes)}};
  return os::detail::invokeChannel(*messenger_, "orvella/google_sign_in", "signIn", arguments)
      .then([](const engine::EncodableValue& reply) -> Result {
        if (reply.isNull()) return std::nullopt;  // the user cancelled
        const auto* account = reply.getIf<engine::EncodableMap>();
        if (account == nullptr) {
          throw toolkit::Error(toolkit::ErrorKind::typeError, "sign-in answer is not an account");
        }
        std::optional<std::string> email = detail::optionalText(*account, "email");
        if (!email || email->empty()) {
          throw toolkit::Error(toolkit::ErrorKind::typeError, "sign-in answer has no e-mail");
        }
        return GoogleSignInAccount{
            .email = *email,
            .id = detail::optionalText(*account, "id").value_or(""),
            .displayName = detail::optionalText(*account, "displayName").value_or(""),
        };
      });
}

}  // namespace packages::signin
