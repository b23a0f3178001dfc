// Localisations: resources per locale loaded by delegates, provided to the subtree once loaded,
// and the choice of a locale from the platform's list. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "toolkit/async/future.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

// The language code with deprecated codes replaced by their current ones (iw → he, in → id,
// ji → yi, jw → jv, mo → ro); other codes unchanged.
std::string canonicalLanguageCode(const std::string& code);
Locale canonicalLocale(const Locale& locale);

// Chooses among `supported` (non-empty) for the platform's locales, most preferred first:
// the first exact match of language and country, else the first language match, else the
// first supported locale. Deprecated codes are replaced on both sides first.
Locale basicLocaleResolution(const std::vector<Locale>& preferred,
                             const std::vector<Locale>& supported);

// The untyped side of a delegate; derive from LocalizationsDelegate<T>.
class LocalizationsDelegateBase {
 public:
  virtual ~LocalizationsDelegateBase() = default;
  virtual std::type_index type() const = 0;
  virtual bool isSupported(const Locale& locale) const = 0;
  virtual Future<std::shared_ptr<const void>> loadErased(const Locale& locale) const = 0;
  // Whether the resources must be loaded again when this delegate replaces `old` (same type).
  virtual bool shouldReload(const LocalizationsDelegateBase& old) const = 0;
};
using LocalizationsDelegatePtr = std::shared_ptr<const LocalizationsDelegateBase>;

// Loads resources of type T for a locale; Localizations::of<T> finds them.
template <class T>
class LocalizationsDelegate : public LocalizationsDelegateBase {
 public:
  virtual Future<std::shared_ptr<const T>> load(const Locale& locale) const = 0;
  std::type_index type() const final { return typeid(T); }
  Future<std::shared_ptr<const void>> loadErased(const Locale& locale) const final {
    return load(locale).then(
        [](std::shared_ptr<const T> r) { return std::shared_ptr<const void>(std::move(r)); });
  }
  bool shouldReload(const LocalizationsDelegateBase&) const override { return false; }
};

namespace detail {
class LocalizationsScope final : public InheritedWidget {
 public:
  LocalizationsScope(Locale locale, std::map<std::type_index, std::shared_ptr<const void>> r,
                     WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)),
        locale(std::move(locale)),
        resources(std::move(r)) {}
  const Locale locale;
  const std::map<std::type_index, std::shared_ptr<const void>> resources;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    const auto& o = static_cast<const LocalizationsScope&>(old);
    return o.locale != locale || o.resources != resources;
  }
};
}  // namespace detail

// Loads the resources of every delegate that supports `locale` and builds the child only once
// all loads completed (until then it shows nothing). A new locale, or a delegate whose
// shouldReload says so, loads again while the previous resources stay shown. A failed load is
// reported to the framework error hook and the child is built without those resources.
class Localizations final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key;
    Locale locale;
    std::vector<LocalizationsDelegatePtr> delegates;
    WidgetPtr child;
  };
  explicit Localizations(Props p)
      : StatefulWidget(p.key),
        locale(std::move(p.locale)),
        delegates(std::move(p.delegates)),
        child(std::move(p.child)) {}
  const Locale locale;
  const std::vector<LocalizationsDelegatePtr> delegates;
  const WidgetPtr child;

  // The loaded resources of type T for the nearest localisations (the caller rebuilds when
  // they change); null when none are loaded for T.
  template <class T>
  static const T* of(BuildContext& context) {
    auto* scope = context.dependOnInherited<detail::LocalizationsScope>();
    if (!scope) return nullptr;
    auto it = scope->resources.find(typeid(T));
    return it == scope->resources.end() ? nullptr : static_cast<const T*>(it->second.get());
  }
  // The locale of the nearest localisations, if any.
  static std::optional<Locale> localeOf(BuildContext& context);

  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
