#include "backend/errors.h"

namespace backend {

namespace {

toolkit::ErrorKind kindOf(const std::string& code) {
  using toolkit::ErrorKind;
  if (code == "not-found" || code == "object-not-found") return ErrorKind::notFound;
  if (code == "invalid-argument" || code == "bad-request") return ErrorKind::argument;
  if (code == "not-implemented") return ErrorKind::unsupported;
  if (code == "io") return ErrorKind::io;
  if (code == "corrupt" || code == "bad-response") return ErrorKind::format;
  if (code == "newer-schema") return ErrorKind::state;
  return ErrorKind::unknown;
}

}  // namespace

BackendError::BackendError(std::string code, std::string message)
    : toolkit::Error(kindOf(code), code + ": " + message), code_(std::move(code)) {}

std::string backendErrorCode(const std::exception_ptr& error) {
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
