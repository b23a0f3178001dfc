#pragma once

// The storage channel pair. A file is named either by {path} (slash path in the bucket) or by
// {url} (a download URL this backend handed out); exactly one of the two is given. A URL that
// is not this backend's is refused with invalid-argument, as is a path with "..", "." or empty
// segments.
//
// Calls, app -> plugin, on kChannel:
//   "putFile"        {upload: int64, path, localFile: string} -> {path}
//                    progress events follow until the reply
//   "downloadUrl"    {path} or {url}                          -> string
//   "delete"         {path} or {url}                          -> null (a missing file counts
//                                                                      as deleted)
//   "resolve"        {url}                                    -> string (the path it names)
//   "localFile"      {path} or {url}                          -> string (the local file that
//                                                                      holds the bytes, inside
//                                                                      the store's folder)
//
// Events, plugin -> app, as method calls on kEventsChannel:
//   "progress"       {upload: int64, transferred: int64, total: int64}
//
// A missing object answers object-not-found; error codes are those of errors.h.

namespace contract::storage {

inline constexpr const char* kChannel = "orvella/backend/storage";
inline constexpr const char* kEventsChannel = "orvella/backend/storage/events";

namespace method {
inline constexpr const char* kPutFile = "putFile";
inline constexpr const char* kDownloadUrl = "downloadUrl";
inline constexpr const char* kDelete = "delete";
inline constexpr const char* kResolve = "resolve";
inline constexpr const char* kLocalFile = "localFile";
}  // namespace method

namespace event {
inline constexpr const char* kProgress = "progress";
}  // namespace event

namespace key {
inline constexpr const char* kPath = "path";
inline constexpr const char* kUrl = "url";
inline constexpr const char* kUpload = "upload";
inline constexpr const char* kLocalFile = "localFile";
inline constexpr const char* kTransferred = "transferred";
inline constexpr const char* kTotal = "total";
}  // namespace key

}  // namespace contract::storage
