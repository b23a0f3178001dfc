#include "screens/gender_field.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "localization/app_localizations.h"
#include "toolkit/controls/dropdown.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::optional<std::string> knownGender(const std::string& stored) {
  for (const char* gender : kGenderChoices) {
    if (stored == gender) return stored;
  }
  return std::nullopt;
}

WidgetPtr genderDropdown(BuildContext& context, KeyPtr key, std::optional<std::string> value,
                         std::function<void(const std::optional<std::string>&)> onChanged) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const bool english = i18n.translate("lang") == "en";
  std::vector<DropdownMenuItem<std::string>> items;
  for (const char* gender : kGenderChoices) {
    const std::string label = english
                                  ? std::string(gender)
                                  : std::string(gender) + " - " + i18n.translate(lowerCase(gender));
    items.push_back({.value = gender, .child = make<Text>({.data = label})});
  }
  return make<DropdownButtonFormField<std::string>>({
      .key = std::move(key),
      .items = std::move(items),
      .value = std::move(value),
      .hint = make<Text>({.data = i18n.translate("select_gender")}),
      .onChanged = std::move(onChanged),
      .validator = [missing = i18n.translate("please_select_your_gender")](
                       const std::optional<std::string>& chosen) -> std::optional<std::string> {
        if (!chosen) return missing;
        return std::nullopt;
      },
      .dropdownColor = Theme::of(context).cardColor,
  });
}

}  // namespace app
