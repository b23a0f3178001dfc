#pragma once

#include <stdexcept>
#include <string>

namespace store {

// What went wrong, in the terms a caller can act on.
enum class ErrorCode {
  kInvalidArgument,  // bad path, field path, value, query or URL; nothing was written
  kNotFound,         // the document or file does not exist (update, download URL)
  kCorrupt,          // the database file is damaged or not a database
  kNewerSchema,      // the database was written by a newer version of the store
  kIo,               // the file system or SQLite failed
  kAborted,          // a transaction's read no longer holds; nothing was written, try again
};

// Every failure of the store is thrown as this exception.
class StoreError : public std::runtime_error {
 public:
  StoreError(ErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

}  // namespace store
