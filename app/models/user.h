#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "backend/value.h"

namespace app {

// The app's view of one "Users" document: a snapshot that never changes once built; holders
// replace it with a new one.
struct User {
  std::string userId;
  std::string photoLink;
  std::string fullname;
  std::string gender;
  std::int64_t birthDay = 0;
  std::int64_t birthMonth = 0;
  std::int64_t birthYear = 0;
  std::string school;
  std::string jobTitle;
  std::string bio;
  std::string country;
  std::string locality;
  backend::GeoPoint geoPoint;
  std::string referralCode;
  std::string status;
  bool isVerified = false;
  // The registration time; shown in local time.
  std::chrono::system_clock::time_point regDate;
  std::string deviceToken;
  std::int64_t totalVisits = 0;
  std::int64_t totalDisliked = 0;
  std::int64_t totalBlocked = 0;
  // "image_<slot>" -> link, ordered by slot number.
  backend::Map gallery;
  // Absent when the document has no "user_settings" map (distinct from an empty one).
  std::optional<backend::Map> settings;
  bool isAdmin = false;

  // Builds the record from a document's data. Throws toolkit::Error(typeError) naming the
  // first field that is missing while required, or present with the wrong type. A missing or
  // pending registration time becomes the time of the build.
  static User fromDocument(const backend::Map& data);
};

}  // namespace app
