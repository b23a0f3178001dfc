#pragma once

// The app's string tables: one JSON object per language in the asset bundle
// ("assets/lang/<code>.json"), chosen by the "language" preference rather than the device's
// locale, and provided to every screen through the toolkit's localisations.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/future.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/shell/localizations.h"

namespace app {

// The languages the app has tables for, in the order it offers them.
inline const std::vector<std::string>& supportedLanguageCodes() {
  static const std::vector<std::string> codes{"en", "th", "kh"};
  return codes;
}

// One language's table. Copies share the table, so a change through setlang is seen by every
// copy (and by the screens holding it). Main thread only.
class AppLocalizations {
 public:
  using Table = std::map<std::string, std::string, std::less<>>;

  // Reads tables from `bundle` (the app's default bundle when null, looked up at each load).
  explicit AppLocalizations(std::shared_ptr<const toolkit::AssetBundle> bundle = nullptr);

  // The table the localisations above `context` provide. Throws std::logic_error when there is
  // none (every screen under the app's root has one).
  static const AppLocalizations& of(toolkit::BuildContext& context);

  // The text under `key`; empty when the key is missing or nothing was loaded yet.
  std::string translate(std::string_view key) const;
  // Loads the table of the "language" preference ("en" when unset) and makes it current.
  // Completes with true; fails (keeping the previous table) when the table cannot be read or
  // is not a JSON object, or the preferences cannot be opened.
  toolkit::Future<bool> load() const;
  // Loads the table of `code` and makes it current, without touching the preference. Errors as
  // load().
  toolkit::Future<bool> setlang(std::string code) const;

  bool isLoaded() const;

  // Decodes a table file: a JSON object whose string values are kept as they are and whose
  // other values become their JSON text (5 -> "5", true -> "true"). Throws toolkit::Error(format)
  // for text that is not JSON or not an object.
  static Table parseTable(std::string_view json);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// Plugs AppLocalizations into the toolkit: loads a fresh table from the preference for each
// root build, and never reloads on its own (a language change restarts the root).
class _AppLocalizationsDelegate final : public toolkit::LocalizationsDelegate<AppLocalizations> {
 public:
  explicit _AppLocalizationsDelegate(std::shared_ptr<const toolkit::AssetBundle> bundle = nullptr)
      : bundle_(std::move(bundle)) {}

  // True exactly for "en", "th" and "kh" with no country.
  bool isSupported(const toolkit::Locale& locale) const override;
  // A new table on which load() completed; the locale itself is not used.
  toolkit::Future<std::shared_ptr<const AppLocalizations>> load(
      const toolkit::Locale& locale) const override;
  bool shouldReload(const toolkit::LocalizationsDelegateBase&) const override { return false; }

 private:
  std::shared_ptr<const toolkit::AssetBundle> bundle_;
};

}  // namespace app
