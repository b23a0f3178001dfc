// The error type of the system: an exception with a kind and a message.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace toolkit {

enum class ErrorKind {
  typeError,      // a value of the wrong type (e.g. a decoded field that is not a string)
  uninitialised,  // a late value read before it was set, an empty handle used
  notFound,       // a looked-up thing does not exist
  state,          // an operation not allowed in the current state (completed twice, ...)
  argument,       // an argument out of its allowed set
  range,          // an index or number out of range
  format,         // text or bytes that do not parse
  timeout,        // an operation did not finish in time
  cancelled,      // an operation was cancelled
  unsupported,    // not implemented on this platform
  platform,       // a platform call failed (carries the platform's own message)
  io,             // file or network I/O failed
  permission,     // the user or the system refused access
  unknown,        // anything else
};

// The kind's name as used in messages ("typeError", "notFound", ...).
std::string_view errorKindName(ErrorKind kind);

class Error : public std::exception {
 public:
  Error(ErrorKind kind, std::string message);

  ErrorKind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return message_; }
  // "kind: message", e.g. "notFound: no user with id 42".
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorKind kind_;
  std::string message_;
  std::string what_;
};

// Readable text for any captured exception: Error::what(), std::exception::what() (prefixed
// with nothing), a thrown string, or "unknown exception". Null gives "no exception".
std::string describeException(const std::exception_ptr& error);

// The kind of a captured exception: Error's own kind, `unknown` for anything else.
ErrorKind errorKindOf(const std::exception_ptr& error);

// Shorthand for std::make_exception_ptr(Error(kind, message)).
std::exception_ptr makeError(ErrorKind kind, std::string message);

}  // namespace toolkit
