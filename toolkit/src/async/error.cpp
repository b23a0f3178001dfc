/*
 * Maps error kinds to their names and turns any captured exception into a message or a kind. The
 * Error constructor builds its combined text once. describeException and errorKindOf rethrow the
 * stored exception and inspect its type, so they accept anything captured with
 * std::current_exception.
 */
#include "toolkit/async/error.h"

namespace toolkit {

std::string_view errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::typeError:
      return "typeError";
    case ErrorKind::uninitialised:
      return "uninitialised";
    case ErrorKind::notFound:
      return "notFound";
    case ErrorKind::state:
      return "state";
    case ErrorKind::argument:
      return "argument";
    case ErrorKind::range:
      return "range";
    case ErrorKind::format:
      return "format";
    case ErrorKind::timeout:
      return "timeout";
    case ErrorKind::cancelled:
      return "cancelled";
    case ErrorKind::unsupported:
      return "unsupported";
    case ErrorKind::platform:
      return "platform";
    case ErrorKind::io:
      return "io";
    case ErrorKind::permission:
      return "permission";
    case ErrorKind::unknown:
      return "unknown";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer.
  return "unknown";
}

Error::Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {
  // Composed once at construction. For example, kind notFound with message "key x" gives
  // "notFound: key x".
  what_ = std::string(errorKindName(kind_)) + ": " + message_;
}

std::string describeException(const std::exception_ptr& error) {
  if (!error) return "no exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    // A thrown null C-string pointer lands here, so it is checked before becoming a std::string.
    return s ? s : "unknown exception";
  } catch (...) {
    return "unknown exception";
  }
}

ErrorKind errorKindOf(const std::exception_ptr& error) {
  if (!error) return ErrorKind::unknown;
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return e.kind();
  } catch (...) {
    return ErrorKind::unknown;
  }
}

std::exception_ptr makeError(ErrorKind kind, std::string message) {
  return std::make_exception_ptr(Error(kind, std::move(message)));
}

}  // namespace toolkit
