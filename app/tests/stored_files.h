#pragma once

// Reading the file store back in screen tests: whether a download link still names a file.

#include <exception>
#include <string>

#include "tests/support/screen_fixture.h"

namespace app::testing {

// True while the test backend's file store holds the file `link` names.
inline bool storedFileExists(ScreenHarness& screen, const std::string& link) {
  try {
    const std::string path = screen.await(screen.backend().storage.refFromUrl(link).resolvedPath());
    screen.await(screen.backend().storage.ref(path).getDownloadUrl());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace app::testing
