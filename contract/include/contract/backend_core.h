#pragma once

// The backend-core, auth and crash-reporting channels.
//
// Core, app -> plugin, on core::kChannel:
//   "initializeApp"  {name: string, options: {apiKey, appId, messagingSenderId, projectId,
//                    storageBucket, iosClientId, iosBundleId, defaultPhotoLink}}  -> {name}
//                    opens the embedded backend; fails with corrupt, newer-schema or io
//
// Auth, app -> plugin, on auth::kChannel:
//   "currentUser"    null -> null, or {uid, email, phoneNumber} (null members allowed)
//   "signOut"        null -> null
//
// Crash reporting, app -> native, on crash::kChannel (nothing answers on this client, so the
// app keeps the report itself):
//   "recordError"    {message, stack, reason, fatal: bool, information: list of string}

namespace contract::core {
inline constexpr const char* kChannel = "orvella/backend/core";
namespace method {
inline constexpr const char* kInitializeApp = "initializeApp";
}  // namespace method
namespace key {
inline constexpr const char* kName = "name";
inline constexpr const char* kOptions = "options";
}  // namespace key
}  // namespace contract::core

namespace contract::auth {
inline constexpr const char* kChannel = "orvella/backend/auth";
namespace method {
inline constexpr const char* kCurrentUser = "currentUser";
inline constexpr const char* kSignOut = "signOut";
}  // namespace method
namespace key {
inline constexpr const char* kUid = "uid";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kPhoneNumber = "phoneNumber";
}  // namespace key
}  // namespace contract::auth

namespace contract::crash {
inline constexpr const char* kChannel = "orvella/backend/crash";
namespace method {
inline constexpr const char* kRecordError = "recordError";
}  // namespace method
namespace key {
inline constexpr const char* kMessage = "message";
inline constexpr const char* kStack = "stack";
inline constexpr const char* kReason = "reason";
inline constexpr const char* kFatal = "fatal";
inline constexpr const char* kInformation = "information";
}  // namespace key
}  // namespace contract::crash
