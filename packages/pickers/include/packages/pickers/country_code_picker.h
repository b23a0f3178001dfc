// The country dialling-code picker: a text-field prefix showing the chosen country's flag and
// dialling code, which opens a dialog to search every country (by name in English, Thai or Khmer,
// by code or by dialling code). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "packages/pickers/countries.h"
#include "toolkit/shell/localizations.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/widgets/text.h"

namespace packages::pickers {

// The picker's localisations: country names in the language of the app's locale (Thai for "th",
// Khmer for "kh" or "km", English otherwise). Register delegate() with the application widget.
class CountryLocalizations {
 public:
  explicit CountryLocalizations(std::string languageCode) : language_(std::move(languageCode)) {}
  const std::string& languageCode() const { return language_; }
  const std::string& countryName(const Country& country) const { return country.name(language_); }

  // The loaded localisations of the nearest localisations scope, or null when the delegate is
  // not registered (the picker then names countries in English).
  static const CountryLocalizations* of(toolkit::BuildContext& context);
  // Supports every locale; loads at once.
  static toolkit::LocalizationsDelegatePtr delegate();

 private:
  std::string language_;
};

class CountryCodePicker final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    // An alpha-2 code; an unknown one shows the first country of the table.
    std::string initialSelection = "US";
    // The country chosen in the dialog (not called for the initial selection).
    std::function<void(const Country&)> onChanged{};
    std::string headerText = "Select Country";
    std::string searchHint = "Search";
    std::string emptySearchText = "No country found";
    bool showFlag = true;
    toolkit::TextStyleOverride textStyle{};
    // The table to choose from; null: CountryTable::system(). Must outlive the picker.
    const CountryTable* table = nullptr;
  };
  explicit CountryCodePicker(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// The dialog's content on its own (the picker opens it): a header, a search field and the
// matching countries. Closes its route with the chosen country's alpha-2 code (std::string).
class CountrySelectDialog final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    const CountryTable* table = nullptr;  // required
    std::string headerText = "Select Country";
    std::string searchHint = "Search";
    std::string emptySearchText = "No country found";
    bool showFlag = true;
  };
  explicit CountrySelectDialog(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

}  // namespace packages::pickers
