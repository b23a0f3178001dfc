/*
 * Runs the Google sign-in request, sending the client's scopes as a list. The reply is read as a
 * cancel (null), an account map with a required e-mail, or a malformed answer that fails as
 * typeError.
 */
#include "packages/signin/google_sign_in.h"

#include "contract/sign_in.h"
#include "packages/os/channel_call.h"
#include "reply_fields.h"
#include "toolkit/async/error.h"

namespace packages::signin {

namespace google = contract::google_sign_in;

const std::vector<std::string>& GoogleSignIn::standardScopes() {
  // Built once on first call; the returned reference stays valid for the rest of the program.
  static const std::vector<std::string> scopes = {
      "email", "profile", "https://www.googleapis.com/auth/userinfo.email",
      "https://www.googleapis.com/auth/userinfo.profile"};
  return scopes;
}

toolkit::Future<std::optional<GoogleSignInAccount>> GoogleSignIn::signIn() const {
  using Result = std::optional<GoogleSignInAccount>;
  engine::EncodableList scopes(scopes_.begin(), scopes_.end());
  engine::EncodableMap arguments{{google::key::kScopes, std::move(scopes)}};
  return os::detail::invokeChannel(*messenger_, google::kChannel, google::kSignIn, arguments)
      .then([](const engine::EncodableValue& reply) -> Result {
        // A cancel is a successful empty result, not an error.
        if (reply.isNull()) return std::nullopt;  // the user cancelled
        const auto* account = reply.getIf<engine::EncodableMap>();
        if (account == nullptr) {
          throw toolkit::Error(toolkit::ErrorKind::typeError, "sign-in answer is not an account");
        }
        std::optional<std::string> email = detail::optionalText(*account, google::key::kEmail);
        // An e-mail that is missing, null or empty fails the sign-in, while the id and display
        // name fall back to empty text.
        if (!email || email->empty()) {
          throw toolkit::Error(toolkit::ErrorKind::typeError, "sign-in answer has no e-mail");
        }
        return GoogleSignInAccount{
            .email = *email,
            .id = detail::optionalText(*account, google::key::kId).value_or(""),
            .displayName = detail::optionalText(*account, google::key::kDisplayName).value_or(""),
        };
      });
}

}  // namespace packages::signin
