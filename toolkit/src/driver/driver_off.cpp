// The driver in a build without it (release builds): nothing listens, whatever the environment.
#include "toolkit/driver/test_driver.h"

namespace toolkit {

bool testDriverCompiledIn() {
  return false;
}

std::unique_ptr<TestDriver> startTestDriver(WidgetsBinding&, TestDriverSettings) {
  return nullptr;
}

}  // namespace toolkit
