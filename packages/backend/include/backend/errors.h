#pragma once

#include <exception>
#include <string>

#include "toolkit/async/error.h"

namespace backend {

// A failure answered by the backend, with its channel code ("not-found", "object-not-found",
// "invalid-argument", "bad-request", "not-implemented", ...). Its toolkit kind follows the code,
// so generic handlers can still tell "not found" from the rest.
class BackendError : public toolkit::Error {
 public:
  BackendError(std::string code, std::string message);
  const std::string& code() const noexcept { return code_; }
  // A stored file that does not exist (storage).
  bool isObjectNotFound() const noexcept;

 private:
  std::string code_;
};

// The code of a captured BackendError, or empty for any other failure.
std::string backendErrorCode(const std::exception_ptr& error);

}  // namespace backend
