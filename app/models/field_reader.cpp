/*
 * Reads typed fields out of one document map and turns every bad value into a typeError naming the
 * record and the field. Every reader first calls find, which counts a missing key and a null value
 * alike. Optional readers then return their fallback, and required readers treat that absence as a
 * failure. A present value of another type always ends in fail, which throws and never returns, so
 * the dereference after each check only runs on a value of the right type.
 */
#include "models/field_reader.h"

#include "toolkit/async/error.h"

namespace app {

const backend::Value* FieldReader::find(std::string_view key) const {
  // Null is folded into absence here, so no reader has to test for it separately.
  const backend::Value* value = data_.find(key);
  return value == nullptr || value->isNull() ? nullptr : value;
}

void FieldReader::fail(std::string_view key, std::string_view expected) const {
  // For record "User", key "bio" and expected "text", the message reads: User: field "bio" is not
  // text.
  throw toolkit::Error(toolkit::ErrorKind::typeError, std::string(record_) + ": field \"" +
                                                          std::string(key) + "\" is not " +
                                                          std::string(expected));
}

std::string FieldReader::requiredText(std::string_view key) const {
  const backend::Value* value = find(key);
  if (value == nullptr || !value->is<std::string>()) fail(key, "text");
  return *value->getIf<std::string>();
}

std::string FieldReader::text(std::string_view key, std::string fallback) const {
  const backend::Value* value = find(key);
  if (value == nullptr) return fallback;
  if (!value->is<std::string>()) fail(key, "text");
  return *value->getIf<std::string>();
}

std::int64_t FieldReader::requiredInteger(std::string_view key) const {
  const backend::Value* value = find(key);
  if (value == nullptr || !value->is<std::int64_t>()) fail(key, "an integer");
  return *value->getIf<std::int64_t>();
}

std::int64_t FieldReader::integer(std::string_view key, std::int64_t fallback) const {
  const backend::Value* value = find(key);
  if (value == nullptr) return fallback;
  if (!value->is<std::int64_t>()) fail(key, "an integer");
  return *value->getIf<std::int64_t>();
}

double FieldReader::requiredNumber(std::string_view key) const {
  const backend::Value* value = find(key);
  // Only absence is checked here. The type test and the widening of integers are left to number,
  // whose fallback of 0 is never reached because the value is known to be present.
  if (value == nullptr) fail(key, "a number");
  return number(key, 0);
}

double FieldReader::number(std::string_view key, double fallback) const {
  const backend::Value* value = find(key);
  if (value == nullptr) return fallback;
  // Integers are tried first and widened, so a stored 3 reads as 3.0. Any other type falls through
  // to fail.
  if (const auto* i = value->getIf<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* d = value->getIf<double>()) return *d;
  fail(key, "a number");
}

bool FieldReader::boolean(std::string_view key, bool fallback) const {
  const backend::Value* value = find(key);
  if (value == nullptr) return fallback;
  if (!value->is<bool>()) fail(key, "a boolean");
  return *value->getIf<bool>();
}

std::chrono::system_clock::time_point FieldReader::time(
    std::string_view key, std::chrono::system_clock::time_point now) const {
  const backend::Value* value = find(key);
  if (value == nullptr) return now;
  const auto* stamp = value->getIf<backend::Timestamp>();
  if (stamp == nullptr) fail(key, "a timestamp");
  // Seconds and nanoseconds are added and then cast to the clock's own duration, truncating any
  // finer part: 10 s plus 500000000 ns gives a point 10.5 s after the epoch.
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(stamp->seconds) + std::chrono::nanoseconds(stamp->nanoseconds)));
}

const backend::Map& FieldReader::requiredMap(std::string_view key) const {
  const backend::Value* value = find(key);
  if (value == nullptr || !value->is<backend::Map>()) fail(key, "a map");
  // The reference points into data_, so it is only valid while the map given to the constructor
  // lives.
  return *value->getIf<backend::Map>();
}

std::optional<backend::Map> FieldReader::map(std::string_view key) const {
  const backend::Value* value = find(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is<backend::Map>()) fail(key, "a map");
  // Unlike requiredMap, this returns a copy, which can outlive the source map.
  return *value->getIf<backend::Map>();
}

backend::GeoPoint FieldReader::requiredGeoPoint(std::string_view key) const {
  const backend::Value* value = find(key);
  if (value == nullptr || !value->is<backend::GeoPoint>()) fail(key, "a geo point");
  return *value->getIf<backend::GeoPoint>();
}

}  // namespace app
