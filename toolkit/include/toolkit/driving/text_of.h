// What text an element shows, for the text finders and for reading a screen's texts.
#pragma once

#include <optional>
#include <string>

#include "toolkit/widgets/framework/element.h"

namespace toolkit {

// The plain text of a Text widget, or of a RichText that no Text built (a Text's own RichText
// would otherwise make every text match twice); nothing for any other element.
std::optional<std::string> textOf(const Element& element);

}  // namespace toolkit
