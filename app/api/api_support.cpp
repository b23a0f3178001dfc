/*
 * Implements the helpers shared by the data-access classes: checks that an id can be one path
 * segment, small document-map builders, error logging and three query shapes. readPage builds a
 * newest-first page query through pageQuery. A refused page request and a failed read both reach
 * the caller as the same logged failure. deleteAll and firstMatch each read their query once and
 * then act on the documents found.
 */
#include "api/api_support.h"

#include <utility>

#include "constants/fields.h"
#include "toolkit/async/error.h"
#include "toolkit/async/log_and_rethrow.h"
#include "toolkit/foundation/debug_log.h"

namespace app::api_support {

const std::string& checkedId(const std::string& id) {
  // For example "abc" passes, while "a/b" would reach into a nested path and "" names no segment
  // at all, so both throw.
  if (id.empty() || id.find('/') != std::string::npos) {
    throw toolkit::Error(toolkit::ErrorKind::argument,
                         "not a document id: \"" + id + "\" (empty or contains '/')");
  }
  return id;
}

backend::Map counterChange(const char* field, int by) {
  return backend::Map{{field, backend::FieldValue::increment(by)}};
}

backend::Map relation(const char* targetField, std::string targetId, const char* actorField,
                      std::string actorId) {
  return backend::Map{{targetField, std::move(targetId)},
                      {actorField, std::move(actorId)},
                      {fields::kTimestamp, backend::FieldValue::serverTimestamp()}};
}

void logError(std::string_view prefix, const std::exception_ptr& error) {
  toolkit::debugLog(std::string(prefix) + toolkit::describeException(error));
}

namespace {

// The query of one newest-first page; a request for more without the last shown document is
// refused with toolkit::Error(argument).
backend::Query pageQuery(const backend::Query& base, const PageRequest& page,
                         std::optional<std::int64_t> limit) {
  backend::Query query = base.orderBy(fields::kTimestamp, /*descending=*/true);
  // With loadMore, a last document and a limit of 20, the query becomes orderBy(timestamp
  // desc).startAfterDocument(last).limit(20); without loadMore the first page is read.
  if (page.loadMore) {
    if (!page.userLastDoc) {
      throw toolkit::Error(toolkit::ErrorKind::argument,
                           "loading more needs the last document of the shown page");
    }
    query = query.startAfterDocument(*page.userLastDoc);
  }
  if (limit) query = query.limit(*limit);
  return query;
}

}  // namespace

toolkit::Future<backend::QuerySnapshot> readPage(backend::Query base, PageRequest page,
                                                 std::optional<std::int64_t> limit,
                                                 std::string errorPrefix) {
  // A refused request fails the same way, and is logged the same way, as a failed read.
  toolkit::Future<backend::QuerySnapshot> reading =
      startedFuture([&] { return pageQuery(base, page, limit).get(); });
  // The failed future from startedFuture goes through the same logAndRethrow as a failed read, so
  // both are logged with errorPrefix and still fail for the caller.
  co_return co_await toolkit::logAndRethrow(errorPrefix, std::move(reading));
}

toolkit::Future<void> deleteAll(backend::Query query, std::string doneText) {
  const backend::QuerySnapshot found = co_await query.get();
  // Deletes run one at a time; a failed delete throws out of the loop, and the later documents
  // stay in place.
  for (const backend::DocumentSnapshot& doc : found.docs()) {
    co_await doc.reference().deleteDocument();
  }
  if (!found.empty()) toolkit::debugLog(doneText);
}

toolkit::Future<std::optional<backend::DocumentSnapshot>> firstMatch(backend::Query query) {
  const backend::QuerySnapshot found = co_await query.get();
  if (found.empty()) co_return std::nullopt;
  // Only the first document in the query's order is returned; any further matches are ignored.
  co_return found.docs().front();
}

}  // namespace app::api_support
