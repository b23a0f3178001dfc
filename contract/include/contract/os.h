#pragma once

// Channel and method names shared by the outside plugins and their app-side clients. Arguments
// and replies use the standard codec; every argument record is a map with string keys.
namespace contract::os {

// "openFile" {"typeGroups": [{"label": str, "extensions": [str...]}...], "title"?: str}
//   -> the chosen file's path (str), or null when the user cancelled.
inline constexpr const char* kFileSelector = "orvella/file_selector";
inline constexpr const char* kOpenFile = "openFile";

// Registered so that calls are answered, but every method answers "not implemented".
inline constexpr const char* kGeolocation = "orvella/geolocation";

// "share" {"text": str, "subject"?: str} -> null once the text is on the clipboard.
inline constexpr const char* kShare = "orvella/share";
inline constexpr const char* kShareText = "share";

// "canLaunch" {"url": str} -> bool. "launch" {"url": str} -> true once the system handler runs.
inline constexpr const char* kUrlLauncher = "orvella/url_launcher";
inline constexpr const char* kCanLaunch = "canLaunch";
inline constexpr const char* kLaunch = "launch";

// Argument names.
namespace key {
inline constexpr const char* kTypeGroups = "typeGroups";
inline constexpr const char* kLabel = "label";
inline constexpr const char* kExtensions = "extensions";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kText = "text";
inline constexpr const char* kSubject = "subject";
inline constexpr const char* kUrl = "url";
}  // namespace key

// Error codes are those of errors.h: bad-request, unsupported-url, platform-error and
// already-active.

}  // namespace contract::os
