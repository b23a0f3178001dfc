/*
 * Requests an Apple ID credential over the sign-in channel, sending the scopes as a list of names
 * under the scopes key. The reply map is read field by field into an AppleIdCredential, where any
 * field may be absent.
 */
#include "packages/signin/apple_sign_in.h"

#include "contract/sign_in.h"
#include "packages/os/channel_call.h"
#include "reply_fields.h"
#include "toolkit/async/error.h"

namespace packages::signin {

namespace apple = contract::apple_sign_in;

toolkit::Future<AppleIdCredential> AppleSignIn::getAppleIDCredential(
    std::vector<AppleIdScope> scopes) const {
  engine::EncodableList names;
  for (AppleIdScope scope : scopes)
    names.emplace_back(std::string(scope == AppleIdScope::email ? "email" : "fullName"));
  engine::EncodableMap arguments{{apple::key::kScopes, std::move(names)}};
  return os::detail::invokeChannel(*messenger_, apple::kChannel, apple::kGetAppleIdCredential,
                                   arguments)
      .then([](const engine::EncodableValue& reply) {
        // A reply that is not a map fails the future with typeError; a map field of the wrong type
        // fails inside optionalText instead.
        const auto* credential = reply.getIf<engine::EncodableMap>();
        if (credential == nullptr) {
          throw toolkit::Error(toolkit::ErrorKind::typeError, "sign-in answer is not a credential");
        }
        return AppleIdCredential{
            .userIdentifier = detail::optionalText(*credential, apple::key::kUserIdentifier),
            .email = detail::optionalText(*credential, apple::key::kEmail),
            .givenName = detail::optionalText(*credential, apple::key::kGivenName),
            .familyName = detail::optionalText(*credential, apple::key::kFamilyName),
        };
      });
}

}  // namespace packages::signin
