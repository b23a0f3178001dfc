#pragma once

// Point reads and queries against the docs table and the composite indexes, with pending local
// writes laid over a query's result for the listeners. Every function needs the database's
// lock held; indexes a plan needs are made on first use. Errors are StoreError.

#include <optional>
#include <string>
#include <vector>

#include "database.h"
#include "document_rows.h"
#include "query_plan.h"
#include "store/document_store.h"

namespace store::detail {

// The stored document, or nothing when there is none.
std::optional<Map> readDocument(Connection& db, const std::string& coll, const std::string& id);

// Rows of the plan from the database, at most `limit` (-1: all); their index keys only when
// `withKeys` (to merge pending documents in).
std::vector<Row> runPlan(Database& db, const Plan& plan, int64_t limit, bool withKeys = false);

// How many documents the plan's query matches (up to its limit).
int64_t countPlan(Database& db, const Plan& plan);

// The query result with pending local documents (`overlay`, may be null) laid over the stored
// ones, in query order and within its limit.
std::vector<Row> evaluate(Database& db, const Plan& plan, const Overlay* overlay);

// A snapshot of an existing document.
DocumentSnapshot makeSnapshot(DocumentPath path, Map data, bool pending);

}  // namespace store::detail
