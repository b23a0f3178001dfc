/*
 * Gives the text an element's widget shows: a Text gives its plain text, a RichText gives its runs
 * joined, unless its parent's widget is a Text; anything else gives nullopt.
 */
#include "toolkit/driving/text_of.h"

#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

std::optional<std::string> textOf(const Element& element) {
  const Widget& w = element.widget();
  if (auto* text = dynamic_cast<const Text*>(&w)) return text->plainText();
  if (auto* rich = dynamic_cast<const RichText*>(&w)) {
    if (element.parent() && dynamic_cast<const Text*>(&element.parent()->widget())) {
      return std::nullopt;
    }
    std::string all;
    for (const auto& run : rich->props.runs)
      all += run.text;
    return all;
  }
  return std::nullopt;
}

}  // namespace toolkit
