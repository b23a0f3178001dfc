/*
 * Reads an optional text field through contract::optionalString, copying the text when present,
 * and turns its MalformedMessage into a typeError whose message starts with "sign-in answer: ".
 */
#include "reply_fields.h"

#include "contract/arguments.h"
#include "toolkit/async/error.h"

namespace packages::signin::detail {

std::optional<std::string> optionalText(const engine::EncodableMap& reply, const char* key) {
  try {
    const std::string* text = contract::optionalString(reply, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
  } catch (const contract::MalformedMessage& e) {
    throw toolkit::Error(toolkit::ErrorKind::typeError, std::string("sign-in answer: ") + e.what());
  }
}

}  // namespace packages::signin::detail
