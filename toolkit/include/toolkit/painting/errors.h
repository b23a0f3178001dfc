// Exceptions thrown by the painting layer; both are toolkit Errors, so the uncaught-error
// handler and errorKindOf() understand them.
#pragma once

#include <string>
#include <utility>

#include "toolkit/async/error.h"

namespace toolkit {

// A painting operation failed for a reason outside the caller's control (I/O, bad font file).
class PaintingError : public Error {
 public:
  explicit PaintingError(std::string message, ErrorKind kind = ErrorKind::io)
      : Error(kind, std::move(message)) {}
};

// An image could not be decoded; the message names the source and the cause. Kind `format` for
// bad data, `notFound`/`io` when the file could not be read.
class ImageDecodeError : public PaintingError {
 public:
  explicit ImageDecodeError(std::string message, ErrorKind kind = ErrorKind::format)
      : PaintingError(std::move(message), kind) {}
};

}  // namespace toolkit
