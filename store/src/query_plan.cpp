/*
 * Turns a Query into a Plan: the composite index that serves it, the key prefix formed from its
 * equality-filter values, and an exclusive cursor bound. indexKey builds the same key layout for
 * one document, so stored index rows and in-memory pending documents sort alike, and inRange
 * applies a plan's bounds to a single key and id. declaredSpec normalises an index declaration
 * into the same spec shape that makePlan produces, so the two match by equality. serialise gives
 * the text stored for an index definition.
 */
#include "query_plan.h"

#include <algorithm>

#include "codec.h"

namespace store::detail {
namespace {

// Writes the segment count, then each segment prefixed by its length, so segments containing ':'
// or ';' cannot run together. For example, the field a.bc is written as "2:1:a:2:bc;".
void putPath(std::string& s, const FieldPath& p) {
  s += std::to_string(p.segments().size());
  for (const auto& seg : p.segments()) {
    s += ':' + std::to_string(seg.size()) + ':' + seg;
  }
  s += ';';
}

// Later than every real timestamp, earlier than every string.
const std::string& pendingTimeKey() {
  static const std::string k = std::string(1, '\x30') + std::string(12, '\xff');
  return k;
}

// A linear search over the listed fields.
bool isPending(const std::vector<FieldPath>& pending, const FieldPath& f) {
  return std::find(pending.begin(), pending.end(), f) != pending.end();
}

}  // namespace

std::string indexGroup(const CollectionPath& collection) {
  return collection.segments().front() + "/" + std::to_string(collection.segments().size());
}

// The group is not part of the text: it is stored in its own column beside it. For example,
// filters {a} with order b give "F1;1:1:a;O1;1:1:b;", and with no order the text ends in "O0;".
std::string IndexSpec::serialise() const {
  std::string s = "F";  // (not "F" + ...: that trips a false -Wrestrict in g++ 12)
  s += std::to_string(filters.size());
  s += ';';
  for (const auto& f : filters)
    putPath(s, f);
  s += order ? "O1;" : "O0;";
  if (order) putPath(s, *order);
  return s;
}

IndexSpec declaredSpec(const IndexDeclaration& declaration) {
  const CollectionPath collection = CollectionPath::parse(declaration.collection);
  if (collection.segments().front() == "*") {
    throw StoreError(ErrorCode::kInvalidArgument, "index declaration \"" + declaration.collection +
                                                      "\": the root collection must be named");
  }
  IndexSpec spec;
  spec.group = indexGroup(collection);
  for (const auto& f : declaration.filters)
    spec.filters.push_back(FieldPath::parse(f));
  // The order queries give them (makePlan): sorted, each field once.
  std::sort(spec.filters.begin(), spec.filters.end());
  // Duplicates collapse, so declaring filters "a" and "a" gives the same index as declaring "a"
  // once.
  spec.filters.erase(std::unique(spec.filters.begin(), spec.filters.end()), spec.filters.end());
  if (!declaration.orderBy.empty()) spec.order = FieldPath::parse(declaration.orderBy);
  if (spec.filters.empty() && !spec.order) {
    throw StoreError(ErrorCode::kInvalidArgument,
                     "index declaration \"" + declaration.collection +
                         "\" has neither filters nor an order: no index serves it");
  }
  return spec;
}

Plan makePlan(const Query& q) {
  Plan plan;
  plan.collection = q.collection.str();
  plan.spec.group = indexGroup(q.collection);
  if (q.limit) {
    // Zero and negative limits are refused. Without a limit, plan.limit stays -1, which means
    // unlimited.
    if (*q.limit <= 0)
      throw StoreError(ErrorCode::kInvalidArgument, "query limit must be positive");
    plan.limit = *q.limit;
  }

  std::vector<std::pair<FieldPath, std::string>> filters;
  for (const auto& f : q.filters)
    filters.emplace_back(f.field, keyOf(f.value));
  // Sorting by field makes the spec and the prefix independent of the order the query lists its
  // filters in.
  std::sort(filters.begin(), filters.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < filters.size(); ++i) {
    // A repeated field with the same value is dropped, and one with a different value marks the
    // plan empty. The first value's key stays in the prefix either way.
    if (i > 0 && filters[i].first == filters[i - 1].first) {
      if (filters[i].second != filters[i - 1].second) plan.noMatch = true;
      continue;
    }
    plan.spec.filters.push_back(filters[i].first);
    plan.filterKeys.push_back(filters[i].second);
    plan.prefix += filters[i].second;
  }
  if (q.orderBy) {
    plan.spec.order = q.orderBy->field;
    plan.descending = q.orderBy->direction == Direction::kDescending;
  }
  plan.useIndex = !plan.spec.filters.empty() || plan.spec.order.has_value();

  if (q.startAfter) {
    const DocumentSnapshot& c = *q.startAfter;
    // The cursor is compared with the full collection path, so a document from another collection
    // in the same group is refused.
    if (c.path.parent().str() != plan.collection) {
      throw StoreError(ErrorCode::kInvalidArgument,
                       "start-after document " + c.path.str() + " is not in " + plan.collection);
    }
    plan.boundId = c.id();
    // Without an order field the bound key is just the prefix, so the position within the range
    // falls to the document id.
    plan.boundKey = plan.prefix;
    if (plan.spec.order) {
      // Without the ordered field, a missing document or a missing field gives no position to
      // resume from.
      const Value* v = c.exists ? lookup(c.data, *plan.spec.order) : nullptr;
      if (!v) {
        throw StoreError(ErrorCode::kInvalidArgument,
                         "start-after document " + c.path.str() + " has no field \"" +
                             plan.spec.order->str() + "\" to continue the order from");
      }
      appendKey(plan.boundKey, *v);
    }
    // A cursor outside the prefix range clamps to the range's edge.
    if (plan.boundKey.compare(0, plan.prefix.size(), plan.prefix) != 0) {
      bool before = plan.boundKey < plan.prefix;
      if (before != plan.descending) {
        plan.boundKey = plan.descending ? plan.prefix + '\xff' : plan.prefix;
        plan.boundId.clear();
      } else {
        plan.noMatch = true;
      }
    }
  } else {
    // Without a cursor, an ascending plan starts at the prefix with an empty id, below every row
    // in the range. A descending plan starts at prefix + '\xff', the same upper edge the SQL uses.
    plan.boundKey = plan.descending ? plan.prefix + '\xff' : plan.prefix;
    plan.boundId.clear();
  }
  return plan;
}

// Returns nothing when any field is missing, so the document has no index row, just as
// createIndexes and storeDoc leave one out.
std::optional<std::string> indexKey(const IndexSpec& spec, const Map& data,
                                    const std::vector<FieldPath>& pendingFields) {
  std::string key;
  for (const auto& f : spec.filters) {
    if (isPending(pendingFields, f)) {
      appendKey(key, Value());
      continue;
    }
    const Value* v = lookup(data, f);
    if (!v) return std::nullopt;
    appendKey(key, *v);
  }
  if (spec.order) {
    if (isPending(pendingFields, *spec.order)) {
      key += pendingTimeKey();
    } else {
      const Value* v = lookup(data, *spec.order);
      if (!v) return std::nullopt;
      appendKey(key, *v);
    }
  }
  return key;
}

bool inRange(const Plan& plan, const std::string& key, const std::string& id) {
  if (plan.noMatch) return false;
  // Rows whose key does not begin with the prefix fall outside the filters' equality range.
  if (key.compare(0, plan.prefix.size(), plan.prefix) != 0) return false;
  int c = key.compare(plan.boundKey);
  // Equal keys are ordered by id, as in the SQL row-value comparison (key, id).
  if (c == 0) c = id.compare(plan.boundId);
  return plan.descending ? c < 0 : c > 0;
}

}  // namespace store::detail
