#pragma once

// The error codes every plugin answers with (MethodError::code), one vocabulary for all
// channels. A client maps them to its own error kinds; none of them is ever shown to a user.
namespace contract::errors {

// The message or its arguments have the wrong shape: a caller's bug, never worth retrying.
inline constexpr const char* kBadRequest = "bad-request";
// Well formed, but refused by what runs the call (a bad path, a value the store does not keep).
inline constexpr const char* kInvalidArgument = "invalid-argument";
inline constexpr const char* kNotFound = "not-found";               // document missing
inline constexpr const char* kObjectNotFound = "object-not-found";  // stored file missing
inline constexpr const char* kCorrupt = "corrupt";
inline constexpr const char* kNewerSchema = "newer-schema";
inline constexpr const char* kIo = "io";
// A transaction's read has changed since; nothing was written and the caller may try again.
inline constexpr const char* kAborted = "aborted";
inline constexpr const char* kInternal = "internal";
inline constexpr const char* kUnavailable = "unavailable";  // the backend could not be opened
// A URL the launcher will not open (only http, https and mailto are).
inline constexpr const char* kUnsupportedUrl = "unsupported-url";
// A system call failed; the message says which.
inline constexpr const char* kPlatformError = "platform-error";
// Only one at a time (a modal dialog), and one is showing.
inline constexpr const char* kAlreadyActive = "already-active";
// The channel itself could not decode the message (answered by the messenger, not a plugin).
inline constexpr const char* kDecodeError = "decode-error";

// Client-side codes: never sent by a plugin, made by the client for what it received.
inline constexpr const char* kBadResponse = "bad-response";        // a reply of the wrong shape
inline constexpr const char* kNotImplemented = "not-implemented";  // nothing answers the method

}  // namespace contract::errors
