/*
 * Checks which values of an environment variable turn a flag on.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "toolkit/foundation/environment.h"

namespace toolkit {
namespace {

// Only unset, empty and "0" are off. "00" being on shows the value is compared as text, not read
// as a number.
TEST(EnvironmentFlag, IsOnForAnyValueButEmptyAndZero) {
  constexpr const char* kName = "ORVELLA_ENVIRONMENT_FLAG_TEST";
  struct Case {
    const char* value;  // nullptr: unset
    bool on;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"1", true},
                        Case{"yes", true}, Case{"00", true}}) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) {
      ::setenv(kName, c.value, 1);
    } else {
      ::unsetenv(kName);
    }
    EXPECT_EQ(environmentFlag(kName), c.on);
  }
  ::unsetenv(kName);
}

}  // namespace
}  // namespace toolkit
