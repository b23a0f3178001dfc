#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/value.h"

namespace app {

// Strict, typed reads of one document map for the record builders. A value of the wrong type
// always fails with toolkit::Error(typeError) naming the record and the field (never the
// value: documents carry personal data). Null counts as missing.
class FieldReader {
 public:
  FieldReader(const backend::Map& data, std::string_view record) : data_(data), record_(record) {}

  std::string requiredText(std::string_view key) const;
  std::string text(std::string_view key, std::string fallback = {}) const;
  std::int64_t requiredInteger(std::string_view key) const;
  std::int64_t integer(std::string_view key, std::int64_t fallback) const;
  // An integer or a double, as a double.
  double requiredNumber(std::string_view key) const;
  double number(std::string_view key, double fallback) const;
  bool boolean(std::string_view key, bool fallback) const;
  // A backend timestamp as a time point; missing or null (a pending server time) is `now`.
  std::chrono::system_clock::time_point time(std::string_view key,
                                             std::chrono::system_clock::time_point now) const;
  const backend::Map& requiredMap(std::string_view key) const;
  std::optional<backend::Map> map(std::string_view key) const;
  backend::GeoPoint requiredGeoPoint(std::string_view key) const;

 private:
  // The present, non-null value, or nullptr.
  const backend::Value* find(std::string_view key) const;
  [[noreturn]] void fail(std::string_view key, std::string_view expected) const;

  const backend::Map& data_;
  std::string_view record_;
};

}  // namespace app
