#include "reply_fields.h"

#include "toolkit/async/error.h"

namespace packages::signin::detail {

std::optional<std::string> optionalText(const engine::EncodableMap& reply, const char* key) {
  const engine::EncodableValue* value = engine::findInMap(reply, key);
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (!value->is<std::string>()) {
    throw toolkit::Error(toolkit::ErrorKind::typeError,
                         std::string("sign-in answer: \"") + key + "\" is not a text");
  }
  return value->get<std::string>();
}

}  // namespace packages::signin::detail
