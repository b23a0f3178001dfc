#pragma once

// The two sign-in channels. No plugin of this desktop client answers them, so every call ends
// "not implemented" and the sign-in screen reports the provider as unavailable; the names are
// kept so that a platform that has the providers can answer.
//
// Google, on google_sign_in::kChannel:
//   "signIn"                {scopes: list of string} -> null (cancelled) or
//                                                       {email, id, displayName}
// Apple, on apple_sign_in::kChannel:
//   "getAppleIDCredential"  {scopes: list of "email" | "fullName"} ->
//                           {userIdentifier, email, givenName, familyName} (null members allowed)

namespace contract::google_sign_in {
inline constexpr const char* kChannel = "orvella/google_sign_in";
inline constexpr const char* kSignIn = "signIn";
namespace key {
inline constexpr const char* kScopes = "scopes";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kId = "id";
inline constexpr const char* kDisplayName = "displayName";
}  // namespace key
}  // namespace contract::google_sign_in

namespace contract::apple_sign_in {
inline constexpr const char* kChannel = "orvella/apple_sign_in";
inline constexpr const char* kGetAppleIdCredential = "getAppleIDCredential";
namespace key {
inline constexpr const char* kScopes = "scopes";
inline constexpr const char* kUserIdentifier = "userIdentifier";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kGivenName = "givenName";
inline constexpr const char* kFamilyName = "familyName";
}  // namespace key
}  // namespace contract::apple_sign_in
