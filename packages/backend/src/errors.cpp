/*
 * Wraps backend error codes in a toolkit error whose kind is chosen from the code and whose
 * message starts with the code.
 */
#include "backend/errors.h"

#include "contract/errors.h"

namespace backend {

namespace {

toolkit::ErrorKind kindOf(const std::string& code) {
  using toolkit::ErrorKind;
  namespace e = contract::errors;
  if (code == e::kNotFound || code == e::kObjectNotFound) return ErrorKind::notFound;
  if (code == e::kInvalidArgument || code == e::kBadRequest) return ErrorKind::argument;
  if (code == e::kNotImplemented) return ErrorKind::unsupported;
  if (code == e::kIo) return ErrorKind::io;
  if (code == e::kCorrupt || code == e::kBadResponse) return ErrorKind::format;
  if (code == e::kNewerSchema) return ErrorKind::state;
  // Any code not listed above maps to unknown.
  return ErrorKind::unknown;
}

}  // namespace

BackendError::BackendError(std::string code, std::string message)
    : toolkit::Error(kindOf(code), code + ": " + message), code_(std::move(code)) {}

bool BackendError::isObjectNotFound() const noexcept {
  // Only the exact object-not-found code counts; the plain not-found code does not.
  return code_ == contract::errors::kObjectNotFound;
}

std::string backendErrorCode(const std::exception_ptr& error) {
  // A null pointer, and any exception that is not a BackendError, both give an empty code.
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const BackendError& e) {
    return e.code();
  } catch (...) {
    return {};
  }
}

}  // namespace backend
