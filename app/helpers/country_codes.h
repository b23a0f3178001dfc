#pragma once

// English country names to two-letter codes, for finding the chat room of a user's country.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// The known countries as (code, English name), in lookup order: earlier entries win a loose
// match, so the order is part of the behaviour.
const std::vector<std::pair<std::string, std::string>>& countryCodeTable();

// The code for `countryName`: an exact name first, then the same name ignoring ASCII case, then
// the first entry whose name contains the given one or is contained in it (ignoring case).
// Nothing for an empty name or no match.
std::optional<std::string> countryNameToCode(std::string_view countryName);

}  // namespace app
