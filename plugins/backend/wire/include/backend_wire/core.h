#pragma once

// The backend-core, auth and crash-reporting channels.
//
// Core, app -> plugin, on kCoreChannel:
//   "initializeApp"  {name: string, options: {apiKey, appId, messagingSenderId, projectId,
//                    storageBucket, iosClientId, iosBundleId, defaultPhotoLink}}  -> {name}
//                    opens the embedded backend; fails with corrupt, newer-schema or io
//
// Auth, app -> plugin, on kAuthChannel:
//   "currentUser"    null -> null, or {uid, email, phoneNumber} (null members allowed)
//   "signOut"        null -> null
//
// Crash reporting, app -> native, on kCrashChannel (nothing answers on this client, so the
// app keeps the report itself):
//   "recordError"    {message, stack, reason, fatal: bool, information: list of string}

namespace backend_wire {

inline constexpr const char* kCoreChannel = "orvella/backend/core";
inline constexpr const char* kAuthChannel = "orvella/backend/auth";
inline constexpr const char* kCrashChannel = "orvella/backend/crash";

}  // namespace backend_wire
