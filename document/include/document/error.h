#pragma once

#include <stdexcept>
#include <string>

namespace document {

// What went wrong, in the terms a caller can act on.
enum class ErrorCode {
  kInvalidArgument,  // bad path, field path, value, query or URL; nothing was written
  kMalformed,        // a channel value of no known shape (see channel.h)
  kNotFound,         // the document or file does not exist (update, download URL)
  kCorrupt,          // the database file is damaged or not a database
  kNewerSchema,      // the database was written by a newer version of the store
  kIo,               // the file system, SQLite or the system random source failed
  kAborted,          // a transaction's read no longer holds; nothing was written, try again
};

// The one failure of document values, paths and ids, and of the store that keeps them: each
// side that hands it on (a plugin, an app-side client) turns it into its own channel error.
class Error : public std::runtime_error {
 public:
  Error(ErrorCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

}  // namespace document
