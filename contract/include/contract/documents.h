#pragma once

// The documents channel pair. Values inside `data`, filters and snapshots follow values.h.
//
// Calls, app -> plugin, on kChannel (each answers one reply):
//   "get"            {path}                         -> snapshot
//   "query"          {query}                        -> query snapshot
//   "count"          {query}                        -> int64, or null when the count is unknown
//   "set"            {path, data: map}              -> null   (replaces the whole document)
//   "update"         {path, data: map}              -> null   (keys are dotted field paths)
//   "delete"         {path}                         -> null
//   "add"            {collection, data: map}        -> string (path of the new document)
//   "commit"         {reads: list of snapshot,      -> null   (all writes or none; "aborted"
//                     writes: list of write}                  when a read no longer holds)
//   "listenDocument" {listener: int64, path}        -> null   (snapshots follow as events)
//   "listenQuery"    {listener: int64, query}       -> null
//   "cancel"         {listener: int64}              -> null   (unknown ids succeed)
//
// Events, plugin -> app, as method calls on kEventsChannel (no reply expected):
//   "documentSnapshot" {listener, snapshot}
//   "querySnapshot"    {listener, snapshot: query snapshot}
//   "error"            {listener, code, message}   (the listener has ended)
//
// Shapes:
//   query          {collection: string, filters: list of [field: string, value],
//                   orderBy: string or null, descending: bool, limit: int64 or null,
//                   startAfter: snapshot or null}
//   snapshot       {path: string, exists: bool, data: map (empty when missing),
//                   pending: bool}
//   query snapshot {docs: list of snapshot, pending: bool}
//   write          {kind: "set" | "update" | "delete", path: string, data: map (set: the
//                   document; update: dotted field paths; delete: empty)}
//
// Listener ids are chosen by the app and are unique per messenger; an id already listening is
// refused with bad-request. Error codes are those of errors.h.

namespace contract::documents {

inline constexpr const char* kChannel = "orvella/backend/documents";
inline constexpr const char* kEventsChannel = "orvella/backend/documents/events";

namespace method {
inline constexpr const char* kGet = "get";
inline constexpr const char* kQuery = "query";
inline constexpr const char* kCount = "count";
inline constexpr const char* kSet = "set";
inline constexpr const char* kUpdate = "update";
inline constexpr const char* kDelete = "delete";
inline constexpr const char* kAdd = "add";
inline constexpr const char* kCommit = "commit";
inline constexpr const char* kListenDocument = "listenDocument";
inline constexpr const char* kListenQuery = "listenQuery";
inline constexpr const char* kCancel = "cancel";
}  // namespace method

namespace event {
inline constexpr const char* kDocumentSnapshot = "documentSnapshot";
inline constexpr const char* kQuerySnapshot = "querySnapshot";
inline constexpr const char* kError = "error";
}  // namespace event

// Argument, event and shape member names.
namespace key {
inline constexpr const char* kPath = "path";
inline constexpr const char* kData = "data";
inline constexpr const char* kQuery = "query";
inline constexpr const char* kCollection = "collection";
inline constexpr const char* kReads = "reads";
inline constexpr const char* kWrites = "writes";
inline constexpr const char* kListener = "listener";
inline constexpr const char* kSnapshot = "snapshot";
inline constexpr const char* kCode = "code";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kFilters = "filters";
inline constexpr const char* kOrderBy = "orderBy";
inline constexpr const char* kDescending = "descending";
inline constexpr const char* kLimit = "limit";
inline constexpr const char* kStartAfter = "startAfter";
inline constexpr const char* kExists = "exists";
inline constexpr const char* kPending = "pending";
inline constexpr const char* kDocs = "docs";
inline constexpr const char* kKind = "kind";
}  // namespace key

// The values of a write's "kind".
namespace write_kind {
inline constexpr const char* kSet = "set";
inline constexpr const char* kUpdate = "update";
inline constexpr const char* kDelete = "delete";
}  // namespace write_kind

}  // namespace contract::documents
