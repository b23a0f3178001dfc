/*
 * Orders two values by comparing their encoded keys as bytes, with the result clamped to -1, 0 or
 * 1.
 */
#include "store/value.h"

#include <string>

#include "codec.h"

namespace store {

int compareValues(const Value& a, const Value& b) {
  std::string ka = detail::keyOf(a);
  std::string kb = detail::keyOf(b);
  int c = ka.compare(kb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace store
