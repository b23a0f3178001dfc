/*
 * Holds one language's string table in a shared state block that every copy of AppLocalizations
 * points to, so replacing the table through one copy shows in all of them. load reads the language
 * code from preferences, while setlang takes a code directly. Both read "assets/lang/<code>.json",
 * decode it with parseTable, and swap the new table in only after decoding succeeds. The delegate
 * builds a fresh instance for each load and hands it over once its table is in place.
 */
#include "localization/app_localizations.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "packages/os/preferences.h"
#include "toolkit/async/error.h"

namespace app {

// The bundle may be null. The table is null until the first successful load, and it is replaced
// whole rather than edited, so a reader holding the old pointer keeps a complete table.
struct AppLocalizations::Shared {
  std::shared_ptr<const toolkit::AssetBundle> bundle;
  std::shared_ptr<const Table> table;
};

namespace {

constexpr const char* kLanguagePreference = "language";
constexpr const char* kDefaultLanguage = "en";

// Reads and decodes the table of `code`, then makes it current. The state is held by value so
// the load finishes safely even when every copy of the localisations is gone.
toolkit::Future<bool> loadInto(std::shared_ptr<AppLocalizations::Shared> shared, std::string code) {
  // A null bundle is resolved here on every load, not stored, so the default bundle in use at load
  // time is the one read.
  const auto bundle = shared->bundle ? shared->bundle : toolkit::AssetBundle::defaultBundle();
  const std::string text = bundle->loadString("assets/lang/" + code + ".json");
  // Assigned only after loadString and parseTable both return, so a missing file or bad JSON
  // throws before the current table is touched.
  shared->table =
      std::make_shared<const AppLocalizations::Table>(AppLocalizations::parseTable(text));
  // The work above is synchronous, so the future is already complete. Any failure has escaped as
  // an exception before this point.
  return toolkit::Future<bool>::value(true);
}

toolkit::Future<bool> loadFromPreference(std::shared_ptr<AppLocalizations::Shared> shared) {
  auto prefs = co_await packages::os::SharedPreferences::getInstance();
  // An unset preference falls back to "en". A set code is used even if no table file exists for
  // it.
  std::string code = prefs->getString(kLanguagePreference).value_or(kDefaultLanguage);
  co_return co_await loadInto(std::move(shared), std::move(code));
}

}  // namespace

AppLocalizations::AppLocalizations(std::shared_ptr<const toolkit::AssetBundle> bundle)
    : shared_(std::make_shared<Shared>(Shared{.bundle = std::move(bundle), .table = nullptr})) {}

const AppLocalizations& AppLocalizations::of(toolkit::BuildContext& context) {
  const AppLocalizations* found = toolkit::Localizations::of<AppLocalizations>(context);
  if (found == nullptr) throw std::logic_error("no AppLocalizations above this widget");
  return *found;
}

std::string AppLocalizations::translate(std::string_view key) const {
  // Before any successful load, every key translates to an empty string.
  if (!shared_->table) return {};
  auto it = shared_->table->find(key);
  return it == shared_->table->end() ? std::string() : it->second;
}

bool AppLocalizations::isLoaded() const {
  return shared_->table != nullptr;
}

toolkit::Future<bool> AppLocalizations::load() const {
  try {
    // Anything thrown while starting the load becomes a failed future rather than an exception out
    // of load().
    return loadFromPreference(shared_);
  } catch (...) {
    return toolkit::Future<bool>::error(std::current_exception());
  }
}

toolkit::Future<bool> AppLocalizations::setlang(std::string code) const {
  try {
    // loadInto throws synchronously on a missing file or bad JSON. The catch turns that into the
    // failed future callers receive.
    return loadInto(shared_, std::move(code));
  } catch (...) {
    return toolkit::Future<bool>::error(std::current_exception());
  }
}

AppLocalizations::Table AppLocalizations::parseTable(std::string_view json) {
  nlohmann::json decoded;
  try {
    decoded = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    // Parse errors are rewrapped as format errors that keep the library's own message text.
    throw toolkit::Error(toolkit::ErrorKind::format, std::string("string table: ") + e.what());
  }
  if (!decoded.is_object()) {
    throw toolkit::Error(toolkit::ErrorKind::format, "string table: not a JSON object");
  }
  Table table;
  for (const auto& [key, value] : decoded.items()) {
    // Non-string values keep their JSON text, so 5 becomes "5", true becomes "true", and an array
    // stays in its serialised form.
    table.emplace(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  return table;
}

bool _AppLocalizationsDelegate::isSupported(const toolkit::Locale& locale) const {
  const auto& codes = supportedLanguageCodes();
  // A locale with any country, such as en with country US, is rejected even though its language is
  // supported.
  return locale.countryCode.empty() &&
         std::find(codes.begin(), codes.end(), locale.languageCode) != codes.end();
}

toolkit::Future<std::shared_ptr<const AppLocalizations>> _AppLocalizationsDelegate::load(
    const toolkit::Locale&) const {
  auto localizations = std::make_shared<const AppLocalizations>(bundle_);
  // The lambda holds a shared pointer to the instance, keeping it alive until the load completes,
  // then returns that same instance.
  return localizations->load().then(
      [localizations](bool) -> std::shared_ptr<const AppLocalizations> { return localizations; });
}

}  // namespace app
