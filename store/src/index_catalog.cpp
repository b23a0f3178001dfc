/*
 * Keeps an in-memory copy of the definitions in index_defs, grouped by index group, and re-reads
 * it only when the meta row index_version differs from the version it last read. find consults
 * only that copy, while ensure and declare fall back to refresh and then create. create works
 * inside one BEGIN IMMEDIATE transaction: it re-reads the definitions, inserts each missing one,
 * fills index_rows from the group's stored documents and bumps index_version so other connections
 * re-read. A definition must parse back with parseSpec and serialise to the identical text.
 */
#include "index_catalog.h"

#include <algorithm>

#include "codec.h"

namespace store::detail {

namespace {

// Reads back a definition as IndexSpec::serialise wrote it.
IndexSpec parseSpec(std::string group, std::string_view text) {
  IndexSpec spec;
  spec.group = std::move(group);
  size_t pos = 0;
  // Reads the decimal digits up to `end` and steps past it; std::stoul throws on text that is not
  // a number.
  auto number = [&](char end) {
    size_t e = text.find(end, pos);
    if (e == std::string_view::npos) throw StoreError(ErrorCode::kCorrupt, "bad index definition");
    size_t n = std::stoul(std::string(text.substr(pos, e - pos)));
    pos = e + 1;
    return n;
  };
  // The segments "a" and "bc" are written as "2:1:a:2:bc;", and no segments as "0;"; the length
  // prefixes let a segment itself contain ':' or ';'.
  auto readPath = [&] {
    // "<n>:<len>:<seg>:<len>:<seg>...;"
    size_t e = text.find_first_of(":;", pos);
    size_t n = std::stoul(std::string(text.substr(pos, e - pos)));
    pos = e;
    std::vector<std::string> segs;
    for (size_t i = 0; i < n; ++i) {
      ++pos;  // ':'
      size_t len = number(':');
      segs.emplace_back(text.substr(pos, len));
      pos += len;
    }
    ++pos;  // ';'
    return FieldPath(std::move(segs));
  };
  ++pos;  // 'F'
  size_t filters = number(';');
  for (size_t i = 0; i < filters; ++i)
    spec.filters.push_back(readPath());
  ++pos;  // 'O'
  bool ordered = number(';') == 1;
  if (ordered) spec.order = readPath();
  return spec;
}

}  // namespace

void IndexCatalog::refresh() {
  auto s = db_.prepare("SELECT value FROM meta WHERE key = 'index_version'");
  // A missing meta row counts as version 0, and since version_ starts at -1 the first call always
  // reads.
  int64_t v = s.step() ? s.integer(0) : 0;
  if (v == version_) return;
  groups_.clear();
  auto d = db_.prepare("SELECT id, grp, spec FROM index_defs");
  while (d.step()) {
    IndexSpec spec;
    try {
      spec = parseSpec(std::string(d.text(1)), d.text(2));
    } catch (const std::exception&) {
      // A spec that failed to parse keeps an empty group, and one that parses but carries extra
      // text serialises differently; both are rejected by the check below.
      spec = {};  // reported below
    }
    // Only a definition this store wrote reads back to the same text.
    if (spec.group.empty() || spec.serialise() != d.text(2)) {
      throw StoreError(ErrorCode::kCorrupt, "backend database is damaged: index definition " +
                                                std::to_string(d.integer(0)) + " cannot be read");
    }
    groups_[spec.group].emplace_back(d.integer(0), std::move(spec));
  }
  version_ = v;
}

int64_t IndexCatalog::find(const IndexSpec& spec) const {
  auto it = groups_.find(spec.group);
  if (it != groups_.end())
    for (const auto& [id, s] : it->second)
      if (s == spec) return id;
  return -1;
}

int64_t IndexCatalog::ensure(const IndexSpec& spec) {
  int64_t id = find(spec);
  if (id >= 0) return id;
  refresh();
  id = find(spec);
  if (id >= 0) return id;
  // After create, find returns the id whether this call made it or another process made it first.
  create({spec});
  return find(spec);
}

void IndexCatalog::create(const std::vector<IndexSpec>& specs) {
  db_.exec("BEGIN IMMEDIATE");
  try {
    // Forcing the re-read under the write lock ensures no definition another process committed is
    // made twice.
    version_ = -1;
    refresh();  // another process may have made some meanwhile
    bool made = false;
    for (const IndexSpec& spec : specs) {
      if (find(spec) >= 0) continue;
      {
        auto ins = db_.prepare("INSERT INTO index_defs(grp, spec) VALUES (?1, ?2)");
        ins.bind(1, spec.group).bind(2, spec.serialise()).run();
      }
      // The rowid of the insert just run is the new index's id.
      const int64_t id = sqlite3_last_insert_rowid(db_.get());
      groups_[spec.group].emplace_back(id, spec);
      made = true;
      auto scan = db_.prepare("SELECT coll, id, data FROM docs WHERE grp = ?1");
      scan.bind(1, spec.group);
      // Documents stored before the index existed get rows here; a document for which indexKey
      // yields nothing gets none.
      while (scan.step()) {
        Map data = decodeDocument(scan.blob(2));
        if (auto key = indexKey(spec, data)) {
          auto ins = db_.prepare("INSERT INTO index_rows(def, coll, key, id) VALUES (?1,?2,?3,?4)");
          ins.bind(1, id).bind(2, scan.text(0)).bindBlob(3, *key).bind(4, scan.text(1)).run();
        }
      }
    }
    if (made) db_.exec("UPDATE meta SET value = value + 1 WHERE key = 'index_version'");
    db_.exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    // groups_ may hold specs that were rolled back, so the next refresh must read everything
    // again.
    version_ = -1;
    throw;
  }
  // The re-read makes groups_ match what was committed and takes the bumped version.
  version_ = -1;
  refresh();
}

void IndexCatalog::declare(const std::vector<IndexDeclaration>& declarations) {
  if (declarations.empty()) return;
  std::vector<IndexSpec> specs;
  // Every declaration is converted before any read, so a malformed one throws before a transaction
  // starts.
  for (const auto& d : declarations)
    specs.push_back(declaredSpec(d));
  refresh();
  std::erase_if(specs, [&](const IndexSpec& s) { return find(s) >= 0; });
  if (!specs.empty()) create(specs);
}

const IndexCatalog::Defs* IndexCatalog::ofGroup(const std::string& group) const {
  auto it = groups_.find(group);
  return it == groups_.end() ? nullptr : &it->second;
}

}  // namespace store::detail
