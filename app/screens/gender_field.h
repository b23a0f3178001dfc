#pragma once

// The gender choice of the account forms: a drop-down over "Male", "Female" and "Transgender",
// labelled with the value alone in English and with the value and its translation otherwise,
// whose check asks for a choice when there is none.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/widgets/framework/element.h"

namespace app {

// The three stored values, in the order the drop-down offers them.
inline constexpr const char* kGenderChoices[] = {"Male", "Female", "Transgender"};

// `stored` when it is one of kGenderChoices; none for an empty or unknown value.
std::optional<std::string> knownGender(const std::string& stored);

// The drop-down form field, showing `value` (none: the "select_gender" hint) and telling
// `onChanged` each choice. Main thread only.
toolkit::WidgetPtr genderDropdown(toolkit::BuildContext& context, toolkit::KeyPtr key,
                                  std::optional<std::string> value,
                                  std::function<void(const std::optional<std::string>&)> onChanged);

}  // namespace app
