/*
 * A flag is on when set, non-empty and not exactly "0"; "00" or "false" count as on.
 */
#include "toolkit/foundation/environment.h"

#include <cstdlib>
#include <string_view>

namespace toolkit {

bool environmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace toolkit
