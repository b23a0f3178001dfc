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
// refused with bad-request.

namespace backend_wire::documents {

inline constexpr const char* kChannel = "orvella/backend/documents";
inline constexpr const char* kEventsChannel = "orvella/backend/documents/events";

}  // namespace backend_wire::documents
