/*
 * Keeps string, bool and integer settings in one JSON object file, which is loaded once and
 * rewritten in full on every change. configure sets the process-wide path, and getInstance opens a
 * single shared instance for it on first use; changing the path drops that instance. A file that
 * cannot be read or parsed, or that holds no object, is renamed aside and the store starts empty.
 * Each setter edits the in-memory object and then persist writes it through a temporary file and a
 * rename, reporting failure through the returned future.
 */
#include "packages/os/preferences.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace packages::os {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The configured file and its instance: one per process, so that two parts of the app never
// hold diverging copies of the same file.
struct DefaultInstance {
  std::optional<fs::path> file;
  std::shared_ptr<SharedPreferences> instance;
};

// A function-local static exists on first use, whatever the order of static initialisation.
DefaultInstance& defaultInstance() {
  static DefaultInstance instance;
  return instance;
}

// A free name beside `file` for setting a damaged copy aside.
fs::path asideName(const fs::path& file) {
  // Tries .corrupt-1, .corrupt-2 and so on and returns the first that does not exist; a check that
  // itself errors counts as free.
  for (int n = 1;; ++n) {
    fs::path candidate = file;
    candidate += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate;
  }
}

void writeAtomically(const fs::path& file, const std::string& text) {
  std::error_code ec;
  // A failure here is not reported directly; opening the temporary file then fails and throws
  // instead.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temporary = file;
  temporary += ".tmp";
  {
    // Writing a sibling .tmp and then renaming it means the real file is either the old or the new
    // text, never half written.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    // The flush makes a write error such as a full disk show in the stream state before the
    // rename.
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      throw toolkit::Error(toolkit::ErrorKind::io,
                           "Cannot write preferences file " + temporary.string());
    }
  }
  // rename replaces an existing target, so each persist overwrites the previous file.
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    throw toolkit::Error(toolkit::ErrorKind::io,
                         "Cannot replace preferences file " + file.string() + ": " + ec.message());
  }
}

}  // namespace

fs::path SharedPreferences::defaultFile(const fs::path& roamingAppData) {
  return roamingAppData / "velkar" / "orvellachat" / "shared_preferences.json";
}

void SharedPreferences::configure(fs::path file) {
  DefaultInstance& state = defaultInstance();
  // The same path keeps the loaded instance; a different path discards it so the next getInstance
  // reads the new file, while holders of the old shared_ptr keep their object.
  if (state.file != file) state.instance.reset();
  state.file = std::move(file);
}

toolkit::Future<std::shared_ptr<SharedPreferences>> SharedPreferences::getInstance() {
  DefaultInstance& state = defaultInstance();
  if (!state.file) {
    return toolkit::Future<std::shared_ptr<SharedPreferences>>::error(
        toolkit::Error(toolkit::ErrorKind::state, "Preferences file not configured"));
  }
  // The file is read synchronously on the first call, and the future is returned already
  // completed.
  if (!state.instance) state.instance = open(*state.file);
  return toolkit::Future<std::shared_ptr<SharedPreferences>>::value(state.instance);
}

std::shared_ptr<SharedPreferences> SharedPreferences::open(fs::path file) {
  auto prefs = std::make_shared<SharedPreferences>(OpenToken{}, std::move(file));
  prefs->load();
  return prefs;
}

SharedPreferences::SharedPreferences(OpenToken, fs::path file) : file_(std::move(file)) {}

void SharedPreferences::load() {
  std::error_code ec;
  // A missing file is a normal first run: values_ is left as constructed and the first write
  // creates the file.
  if (!fs::exists(file_, ec)) return;
  std::string problem;
  {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Only a failure that is not end of file counts as unreadable.
    if (!in && !in.eof()) {
      problem = "cannot be read";
    } else {
      // With exceptions off, bad JSON yields a discarded value instead of throwing.
      Json parsed = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
      if (parsed.is_discarded()) {
        problem = "is not valid JSON";
      } else if (!parsed.is_object()) {
        problem = "does not hold a JSON object";
      } else {
        values_ = std::move(parsed);
        return;
      }
    }
  }
  // Keep the damaged copy for whoever wants to look at it; the next write starts a fresh file.
  const fs::path aside = asideName(file_);
  // If this rename fails the damaged file stays in place and the next persist overwrites it.
  fs::rename(file_, aside, ec);
  toolkit::debugLog(
      "Preferences file " + file_.string() + " " + problem +
      (ec ? "; could not set it aside: " + ec.message() : "; set aside as " + aside.string()) +
      "; starting with no preferences");
}

std::optional<std::string> SharedPreferences::getString(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<bool> SharedPreferences::getBool(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::int64_t> SharedPreferences::getInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // Stored floats such as 1.5 and strings such as "3" read as absent rather than converted.
  if (!it->is_number_integer()) return std::nullopt;
  // A hand-edited number beyond the signed range would otherwise wrap to a negative value.
  if (it->is_number_unsigned() &&
      it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return it->get<std::int64_t>();
}

bool SharedPreferences::containsKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::vector<std::string> SharedPreferences::getKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : values_.items())
    keys.push_back(key);
  return keys;
}

// The in-memory value changes even when persist fails, so later reads see it although the file
// does not.
toolkit::Future<bool> SharedPreferences::setString(std::string_view key, std::string value) {
  values_[std::string(key)] = std::move(value);
  return persist();
}

toolkit::Future<bool> SharedPreferences::setBool(std::string_view key, bool value) {
  values_[std::string(key)] = value;
  return persist();
}

toolkit::Future<bool> SharedPreferences::setInt(std::string_view key, std::int64_t value) {
  values_[std::string(key)] = value;
  return persist();
}

toolkit::Future<bool> SharedPreferences::remove(std::string_view key) {
  // Erasing a key that is not there still rewrites the file.
  values_.erase(std::string(key));
  return persist();
}

toolkit::Future<bool> SharedPreferences::clear() {
  values_ = Json::object();
  return persist();
}

toolkit::Future<bool> SharedPreferences::persist() {
  try {
    // error_handler_t::replace puts U+FFFD in place of invalid UTF-8 in stored strings instead of
    // throwing; the output is indented by two spaces.
    writeAtomically(file_, values_.dump(2, ' ', false, Json::error_handler_t::replace));
    return toolkit::Future<bool>::value(true);
  } catch (...) {
    // Any exception, including the io errors from writeAtomically, becomes an error future, so
    // true is returned only after a successful write.
    return toolkit::Future<bool>::error(std::current_exception());
  }
}

}  // namespace packages::os
