#include "packages/signin/apple_sign_in.h"

#include "packages/os/channel_call.h"
#include "reply_fields.h"
#include "toolkit/async/error.h"

namespace packages::signin {

toolkit::Future<AppleIdCredential> AppleSignIn::getAppleIDCredential(
    std::vector<AppleIdScope> scopes) const {
  engine::EncodableList names;
  for (AppleIdScope scope : scopes)
    names.emplace_back(std::string(scope == AppleIdScope::email ? "email" : "fullName"));
  engine::EncodableMap arguments{{"scopes", std::move(names)}};
  return os::detail::invokeChannel(*messenger_, "orvella/apple_sign_in", "getAppleIDCredential",
                                   arguments)
      .then([](const engine::EncodableValue& reply) {
        const auto* credential = reply.getIf<engine::EncodableMap>();
        if (credential == nullptr) {
          throw toolkit::Error(toolkit::ErrorKind::typeError, "sign-in answer is not a credential");
        }
        return AppleIdCredential{
            .userIdentifier = detail::optionalText(*credential, "userIdentifier"),
            .email = detail::optionalText(*credential, "email"),
            .givenName = detail::optionalText(*credential, "givenName"),
            .familyName = detail::optionalText(*credential, "familyName"),
        };
      });
}

}  // namespace packages::signin
