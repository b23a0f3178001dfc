#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct EncodableValue;

// A list of values; order is the wire order.
using EncodableList = std::vector<EncodableValue>;
// A map that keeps the order in which its entries were written (no sorting, no deduplication).
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;
// Raw bytes.
using EncodableBytes = std::vector<std::uint8_t>;

// A value the standard codec can carry across a channel. int32 and int64 stay apart so that a
// round trip keeps the width the sender chose.
struct EncodableValue {
  using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double,
                               std::string, EncodableBytes, EncodableList, EncodableMap>;

  Variant value;

  EncodableValue() = default;
  EncodableValue(std::monostate) {}
  EncodableValue(bool v) : value(v) {}
  EncodableValue(std::int32_t v) : value(v) {}
  EncodableValue(std::int64_t v) : value(v) {}
  EncodableValue(double v) : value(v) {}
  EncodableValue(std::string v) : value(std::move(v)) {}
  EncodableValue(std::string_view v) : value(std::string(v)) {}
  EncodableValue(const char* v) : value(std::string(v)) {}
  EncodableValue(EncodableBytes v) : value(std::move(v)) {}
  EncodableValue(EncodableList v) : value(std::move(v)) {}
  EncodableValue(EncodableMap v) : value(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  // Throws std::bad_variant_access when the value holds another type.
  template <typename T>
  const T& get() const {
    return std::get<T>(value);
  }
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(&value);
  }

  // Either integer width as int64; nullptr-free convenience for readers that accept both.
  bool isInteger() const { return is<std::int32_t>() || is<std::int64_t>(); }
  std::int64_t asInt64() const {
    return is<std::int32_t>() ? get<std::int32_t>() : get<std::int64_t>();
  }

  friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
    return a.value == b.value;
  }
};

// The value stored under a string key in a map, or nullptr; the first match wins.
const EncodableValue* findInMap(const EncodableMap& map, std::string_view key);

}  // namespace engine
