// Text folded for "contains" searches typed by people: case and Latin accents do not matter,
// so "cote" finds "Côte d'Ivoire" and "THAI" finds "Thailand"; Thai and Khmer keep their marks.
#pragma once

#include <string>
#include <string_view>

namespace packages::pickers::detail {

std::string foldForSearch(std::string_view utf8);

}  // namespace packages::pickers::detail
