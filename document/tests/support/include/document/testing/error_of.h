// For tests of code that throws the document error (the document module itself, the store).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "document/error.h"

namespace document::testing {

// Runs fn and answers the code of the document::Error it throws; fails the test (and answers
// kIo) when it throws none.
inline ErrorCode errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.code();
  }
  ADD_FAILURE() << "no document::Error thrown";
  return ErrorCode::kIo;
}

}  // namespace document::testing
