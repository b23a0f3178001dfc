/*
 * Turns one write of a batch into the document it leaves behind. applyWrite dispatches on the kind
 * of write; resolveMap and resolveValue walk set data and update values to resolve write markers;
 * applyIncrement combines an increment with the field it lands on. refuseDeletesInSets and
 * hasServerTimestamps only read the batch, and checkSize judges the encoded result. The walk
 * shares one vector of path segments, pushed and popped for each key, so errors and pending
 * server-timestamp paths name the field being resolved. Where a marker sits matters: at the top of
 * an update an increment reads the stored field, while nested in a value it becomes its own
 * amount.
 */
#include "write_transforms.h"

#include <cstdint>
#include <string>

#include "codec.h"
#include "store/sqlite_document_store.h"

namespace store::detail {

namespace {

// Recurses into nested maps only and does not search arrays, because resolveValue refuses any
// marker placed directly in an array.
bool hasServerTimestamp(const Value& v) {
  if (v.type() == Value::Type::kServerTimestamp) return true;
  if (v.type() == Value::Type::kMap) {
    for (const auto& [k, e] : v.asMap())
      if (hasServerTimestamp(e)) return true;
  }
  return false;
}

// Declared ahead because resolveValue and resolveMap call each other for every nested map.
Map resolveMap(const Map& m, const std::optional<Timestamp>& now, std::vector<std::string>& at,
               std::vector<FieldPath>* pending);

// Resolves the markers nested in a written value. Server timestamps become `now`, or are
// recorded in `pending` (under `at`, the field path of v) when now is not given. Linear in
// the size of v: `at` grows and shrinks as the walk goes, and a FieldPath is only made for a
// marker or an error.
Value resolveValue(const Value& v, const std::optional<Timestamp>& now,
                   std::vector<std::string>& at, std::vector<FieldPath>* pending) {
  auto dotted = [&] { return FieldPath(at).str(); };
  switch (v.type()) {
    case Value::Type::kServerTimestamp:
      if (now) return Value(*now);
      // With no `now`, the field is written as null. Its path goes to `pending` when one is given;
      // otherwise the path is not kept.
      if (pending) pending->emplace_back(at);
      return Value();
    case Value::Type::kIncrement: {
      const auto& by = v.asIncrement().by;
      // A nested increment has no stored field to add to, so it becomes its own amount with its
      // own type: {n: increment(3)} stores the integer 3, and increment(0.5) stores the double
      // 0.5.
      if (auto* i = std::get_if<int64_t>(&by)) return Value(*i);
      return Value(std::get<double>(by));
    }
    case Value::Type::kFieldDelete:
      throw StoreError(
          ErrorCode::kInvalidArgument,
          "field delete is only allowed as a top-level value of an update (\"" + dotted() + "\")");
    case Value::Type::kArray:
      for (const auto& e : v.asArray()) {
        // Only the array's own elements are checked. When none is a marker, the array is kept
        // unchanged.
        if (e.isSentinel()) {
          throw StoreError(ErrorCode::kInvalidArgument,
                           "write markers cannot be placed inside an array (\"" + dotted() + "\")");
        }
      }
      return v;
    case Value::Type::kMap:
      return Value(resolveMap(v.asMap(), now, at, pending));
    default:
      return v;
  }
}

Map resolveMap(const Map& m, const std::optional<Timestamp>& now, std::vector<std::string>& at,
               std::vector<FieldPath>* pending) {
  std::vector<Map::Entry> out;
  out.reserve(m.size());
  for (const auto& [k, e] : m) {
    FieldPath({k});  // refuses an empty or malformed field name
    // `at` holds the path to e during the recursive call, and popping it restores the parent path
    // for the next key. A marker under {a: {b: ...}} is therefore recorded as a.b.
    at.push_back(k);
    out.emplace_back(k, resolveValue(e, now, at, pending));
    at.pop_back();
  }
  return std::move(*Map::fromEntries(std::move(out)));  // the keys of a Map differ
}

// Entry point for an update value: the update's field path, such as m.t, seeds the segment stack,
// so nested markers and errors are named from that path.
Value resolveValue(const Value& v, const std::optional<Timestamp>& now, const FieldPath& at,
                   std::vector<FieldPath>* pending) {
  std::vector<std::string> segs = at.segments();
  return resolveValue(v, now, segs, pending);
}

Value applyIncrement(const Value* current, const IncrementMarker& inc) {
  const int64_t* byInt = std::get_if<int64_t>(&inc.by);
  // Integer plus integer stays an integer, clamped to the int64 range: a stored INT64_MAX - 1
  // incremented by 5 becomes INT64_MAX, and INT64_MIN + 1 incremented by -5 becomes INT64_MIN.
  if (current && current->type() == Value::Type::kInteger && byInt) {
    int64_t r;
    if (__builtin_add_overflow(current->asInteger(), *byInt, &r)) {
      r = *byInt > 0 ? INT64_MAX : INT64_MIN;  // saturate, as the cloud database does
    }
    return Value(r);
  }
  // Any other numeric pair is added in doubles: a stored 1.5 incremented by the integer 2 gives
  // the double 3.5.
  double by = byInt ? static_cast<double>(*byInt) : std::get<double>(inc.by);
  if (current && current->isNumber()) return Value(current->asNumber() + by);
  // A missing or non-numeric field starts from 0 and takes the increment's type.
  return byInt ? Value(*byInt) : Value(by);
}

}  // namespace

// Looks only at the top-level keys of each set. A field delete nested deeper in set data is
// refused later by resolveValue, with its own message.
void refuseDeletesInSets(const std::vector<Write>& writes) {
  for (const auto& w : writes) {
    if (w.kind == Write::Kind::kSet) {
      for (const auto& [k, v] : w.data) {
        if (v.type() == Value::Type::kFieldDelete) {
          throw StoreError(ErrorCode::kInvalidArgument,
                           "field delete cannot be used in a set (\"" + k + "\")");
        }
      }
    }
  }
}

// Scans both the data and the updates of every write, whatever its kind, and keeps scanning after
// a hit.
bool hasServerTimestamps(const std::vector<Write>& writes) {
  bool found = false;
  for (const auto& w : writes) {
    for (const auto& [k, v] : w.data)
      found |= hasServerTimestamp(v);
    for (const auto& [f, v] : w.updates)
      found |= hasServerTimestamp(v);
  }
  return found;
}

// A delete returns no document and a set replaces the old one entirely, so only an update reads
// `old`.
std::optional<Map> applyWrite(const Write& w, const std::optional<Map>& old,
                              const std::optional<Timestamp>& now,
                              std::vector<FieldPath>* pending) {
  switch (w.kind) {
    case Write::Kind::kDelete:
      return std::nullopt;
    case Write::Kind::kSet: {
      std::vector<std::string> at;
      return resolveMap(w.data, now, at, pending);
    }
    case Write::Kind::kUpdate: {
      if (!old) {
        throw StoreError(ErrorCode::kNotFound,
                         "cannot update " + w.path.str() + ": the document does not exist");
      }
      if (w.updates.empty()) {
        throw StoreError(ErrorCode::kInvalidArgument, "an update needs at least one field");
      }
      // Updates are applied in order to a copy of the stored map, so an error thrown partway
      // leaves `old` untouched.
      Map out = *old;
      for (const auto& [field, v] : w.updates) {
        switch (v.type()) {
          case Value::Type::kFieldDelete:
            erase(out, field);
            break;
          case Value::Type::kIncrement:
            // A top-level increment adds to the field as it stands in `out`. For example, {n: 5}
            // updated with n = increment(2) gives n = 7, while m = {n: increment(2)} goes through
            // resolveValue and stores m.n = 2.
            assign(out, field, applyIncrement(lookup(out, field), v.asIncrement()));
            break;
          default:
            // Any other value, maps included, is resolved from the update's field path and then
            // assigned at that path.
            assign(out, field, resolveValue(v, now, field, pending));
        }
      }
      return out;
    }
  }
  // Reached only for a kind outside the three handled above.
  return std::nullopt;
}

void checkSize(const DocumentPath& path, const std::string& encoded) {
  // The path's length counts together with the encoding, and only a size strictly above the limit
  // is refused. A document whose encoding alone fits can still fail when its path is long.
  size_t size = encoded.size() + path.str().size();
  if (size > kMaxDocumentBytes) {
    throw StoreError(ErrorCode::kInvalidArgument, "document " + path.str() + " is " +
                                                      std::to_string(size) +
                                                      " bytes; the limit is 1 MiB (1048576 bytes)");
  }
}

}  // namespace store::detail
