/*
 * Chooses and loads localised resources: canonical language codes let basicLocaleResolution match
 * preferred against supported locales, and LocalizationsState loads one resource per delegate type
 * for its widget's locale, then publishes them with that locale in a LocalizationsScope, which
 * localeOf reads. Loading is asynchronous: the child is not built before the first load completes,
 * and a generation counter drops the results of a load overtaken by a newer one.
 */
#include "toolkit/shell/localizations.h"

#include <array>
#include <utility>

#include "toolkit/async/error.h"
#include "toolkit/widgets/framework/errors.h"

namespace toolkit {

std::string canonicalLanguageCode(const std::string& code) {
  static constexpr std::array<std::pair<const char*, const char*>, 5> kReplaced{{
      {"in", "id"},
      {"iw", "he"},
      {"ji", "yi"},
      {"jw", "jv"},
      {"mo", "ro"},
  }};
  // A code in the table is replaced and any other returned as it is, so both spellings compare
  // equal once canonical.
  for (const auto& [from, to] : kReplaced) {
    if (code == from) return to;
  }
  return code;
}

Locale canonicalLocale(const Locale& locale) {
  return {canonicalLanguageCode(locale.languageCode), locale.countryCode};
}

Locale basicLocaleResolution(const std::vector<Locale>& preferred,
                             const std::vector<Locale>& supported) {
  if (supported.empty()) throw Error(ErrorKind::argument, "no supported locales");
  // Preferred locales are tried in order, each first for an exact match, then for a language
  // match. Example: preferred {"iw","IL"} with supported {"en","US"} and {"he","IL"} matches the
  // second exactly. The supported entry is returned as given.
  for (const Locale& p0 : preferred) {
    const Locale p = canonicalLocale(p0);
    for (const Locale& s : supported) {
      if (canonicalLocale(s) == p) return s;
    }
    for (const Locale& s : supported) {
      if (canonicalLanguageCode(s.languageCode) == p.languageCode) return s;
    }
  }
  // With no match, or no preferred locales, the first supported locale wins.
  return supported.front();
}

namespace {

class LocalizationsState final : public State<Localizations> {
 public:
  void initState() override { load(); }

  void didUpdateWidget(const Localizations& old) override {
    // Reloads when the locale or delegate count changes, or when a delegate at the same position
    // changes type or asks to reload.
    bool reload =
        old.locale != widget().locale || old.delegates.size() != widget().delegates.size();
    for (size_t i = 0; !reload && i < widget().delegates.size(); ++i) {
      const auto& now = *widget().delegates[i];
      const auto& before = *old.delegates[i];
      reload = now.type() != before.type() || now.shouldReload(before);
    }
    if (reload) load();
  }

  WidgetPtr build(BuildContext&) override {
    // Only the first load leaves the child unbuilt; later reloads keep showing the old resources
    // and locale until the new ones arrive.
    if (!loaded_) return nullptr;
    return std::make_shared<detail::LocalizationsScope>(shownLocale_, resources_, widget().child);
  }

 private:
  void load() {
    const int generation = ++generation_;
    const Locale locale = widget().locale;
    std::vector<Future<std::shared_ptr<const void>>> loads;
    std::vector<std::type_index> types;
    for (const auto& d : widget().delegates) {
      // Null delegates and those that do not support the locale are skipped.
      if (!d || !d->isSupported(locale)) continue;
      // A delegate of a type already loaded is shadowed by the first one, as lookups find it.
      bool seen = false;
      for (const auto& t : types)
        seen = seen || t == d->type();
      if (seen) continue;
      // types and loads stay index-aligned: each type gets one load, either the delegate's future
      // or, when loadErased throws, a null value.
      types.push_back(d->type());
      try {
        // A failed load is reported and yields null instead of failing the whole wait.
        loads.push_back(d->loadErased(locale).catchError([](std::exception_ptr e) {
          FrameworkErrors::report({.error = e,
                                   .phase = FrameworkPhase::callback,
                                   .message = FrameworkErrors::describe(e),
                                   .context = "loading localisations"});
          return std::shared_ptr<const void>();
        }));
      } catch (...) {
        FrameworkErrors::reportCurrent(FrameworkPhase::callback, "loading localisations");
        loads.push_back(Future<std::shared_ptr<const void>>::value(nullptr));
      }
    }
    Future<std::shared_ptr<const void>>::wait(std::move(loads))
        .then(whenMounted([this, generation, locale,
                           types](const std::vector<std::shared_ptr<const void>>& results) {
          // A newer load supersedes this one.
          if (generation != generation_) return;
          std::map<std::type_index, std::shared_ptr<const void>> loaded;
          for (size_t i = 0; i < results.size(); ++i) {
            // A null result leaves no entry, so lookups for that type find nothing.
            if (results[i]) loaded.emplace(types[i], results[i]);
          }
          setState([&] {
            resources_ = std::move(loaded);
            shownLocale_ = locale;
            loaded_ = true;
          });
        }));
  }

  int generation_ = 0;
  bool loaded_ = false;
  Locale shownLocale_;
  std::map<std::type_index, std::shared_ptr<const void>> resources_;
};

}  // namespace

std::unique_ptr<StateBase> Localizations::createState() const {
  return std::make_unique<LocalizationsState>();
}

std::optional<Locale> Localizations::localeOf(BuildContext& context) {
  auto* scope = context.dependOnInherited<detail::LocalizationsScope>();
  // Outside any Localizations scope there is no locale.
  if (!scope) return std::nullopt;
  return scope->locale;
}

}  // namespace toolkit
