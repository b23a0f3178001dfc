#pragma once

// Helpers shared by the data-access classes: the signed-in user's details, user-document
// updates, id checks for paths and the shared shapes of lists and bulk deletes.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "api/page_request.h"
#include "backend/documents.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"

namespace app {

class UserModel;
class AppModel;

namespace api_support {

// The signed-in user's id, full name and photo link; fail with toolkit::Error(uninitialised)
// while no user is held.
std::string ownId(UserModel& userModel);
std::string ownFullname(UserModel& userModel);
std::string ownPhotoLink(UserModel& userModel);

// One partial update of "Users"/userId (dotted paths and transforms allowed).
toolkit::Future<void> updateUser(UserModel& userModel, backend::Map fields, std::string userId);

// {field: increment(by)}, built outside coroutine frames (a brace-built map of literal keys
// inside a coroutine does not compile with every compiler we support).
backend::Map counterChange(const char* field, int by);

// A relation document ("Likes", "Dislikes", ...): target, actor and the server time.
backend::Map relation(const char* targetField, std::string targetId, const char* actorField,
                      std::string actorId);

// The push server key the app currently holds; fails while the settings are not loaded.
std::string pushServerKey(AppModel& appModel);

// `id` when it can name one path segment; an empty id or one with a '/' would address another
// document or collection, so it is refused with toolkit::Error(argument).
const std::string& checkedId(const std::string& id);

// `prefix` followed by the text of `error`, to the debug log.
void logError(std::string_view prefix, const std::exception_ptr& error);

// One newest-first page of `base` ("timestamp" descending), `limit` documents when given, after
// page.userLastDoc when page.loadMore. A failed read is logged with `errorPrefix` and fails.
toolkit::Future<backend::QuerySnapshot> readPage(backend::Query base, PageRequest page,
                                                 std::optional<std::int64_t> limit,
                                                 std::string errorPrefix);

// The future `start` gives; when `start` throws before it has one (no user held, an id that
// cannot name a document), a future failed with that error, so that callers meet every
// failure of an operation in the same place.
template <class Start>
auto startedFuture(Start&& start) -> decltype(start()) {
  try {
    return start();
  } catch (...) {
    return decltype(start())::error(std::current_exception());
  }
}

// The stream `start` gives; when `start` throws, a stream that delivers that error and ends.
template <class Start>
auto startedStream(Start&& start) -> decltype(start()) {
  using Value = typename decltype(start())::ValueType;
  try {
    return start();
  } catch (...) {
    toolkit::StreamController<Value> failed;
    failed.addError(std::current_exception());
    failed.close();
    return failed.stream();
  }
}

// Reads `query` and deletes its documents one after the other, then logs `doneText` when there
// was at least one. Completes once every document is deleted; fails with the first failure.
toolkit::Future<void> deleteAll(backend::Query query, std::string doneText);

// The first document of a relation query (the document-id order), if any.
toolkit::Future<std::optional<backend::DocumentSnapshot>> firstMatch(backend::Query query);

}  // namespace api_support
}  // namespace app
