/*
 * Builds an immutable User from one document's data, reading every field through a FieldReader
 * labelled "User". The first required field that is missing, or any field of the wrong type,
 * throws, so no partial record is ever returned. Some fields are read only so that their types are
 * checked and are then discarded. The gallery map is rebuilt so that numbered slot keys come first
 * in ascending order, and other keys follow in their stored order.
 */
#include "models/user.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "constants/fields.h"
#include "models/field_reader.h"

namespace app {

namespace {

// Slot number of a gallery key "image_<n>", or -1 for any other key.
int gallerySlot(const std::string& key) {
  const std::string_view prefix = fields::kGalleryImagePrefix;
  // The key must be longer than the prefix, so the bare prefix and unrelated keys give -1.
  if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return -1;
  int slot = -1;
  const char* begin = key.data() + prefix.size();
  const char* end = key.data() + key.size();
  // from_chars must consume the whole remainder: "image_3" gives 3, while "image_3a" and "image_"
  // give -1. A leading minus still parses, and the negative slot it yields sorts like a non-slot.
  const auto [ptr, ec] = std::from_chars(begin, end, slot);
  return ec == std::errc() && ptr == end ? slot : -1;
}

// The gallery in slot order, so that every screen lists the images the same way; keys that
// are not slots keep their stored order after the slots.
backend::Map gallerySortedBySlot(const backend::Map& gallery) {
  std::vector<backend::Map::Entry> entries(gallery.begin(), gallery.end());
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const int sa = gallerySlot(a.first);
    const int sb = gallerySlot(b.first);
    // If exactly one of the two keys is a slot, that one comes first. Two slots compare by number,
    // and two non-slots compare equal, so stable_sort keeps their order. For example, image_10, x,
    // image_2 becomes image_2, image_10, x.
    if ((sa < 0) != (sb < 0)) return sb < 0;
    return sa >= 0 && sa < sb;
  });
  backend::Map sorted;
  for (auto& entry : entries)
    sorted.set(std::move(entry.first), std::move(entry.second));
  return sorted;
}

}  // namespace

User User::fromDocument(const backend::Map& data) {
  // The clock is read once, so a missing last-login time and a missing registration time both
  // resolve to the same instant.
  const auto now = std::chrono::system_clock::now();
  const FieldReader read(data, "User");
  User user;
  user.userId = read.requiredText(fields::kUserId);
  user.photoLink = read.requiredText(fields::kUserPhotoLink);
  user.fullname = read.requiredText(fields::kUserFullname);
  user.gender = read.requiredText(fields::kUserGender);
  user.birthDay = read.requiredInteger(fields::kUserBirthDay);
  user.birthMonth = read.requiredInteger(fields::kUserBirthMonth);
  user.birthYear = read.requiredInteger(fields::kUserBirthYear);
  user.school = read.text(fields::kUserSchool);
  user.jobTitle = read.text(fields::kUserJobTitle);
  user.bio = read.text(fields::kUserBio);
  (void)read.text(fields::kUserPhoneNumber);
  (void)read.text(fields::kUserEmail);
  // The phone and e-mail reads just above keep no value, but they still throw if either field is
  // present with a non-text type.
  user.country = read.text(fields::kUserCountry);
  user.locality = read.text(fields::kUserLocality);

  // The location is a required nested map. Its point is required and kept, and its hash must be
  // text but is dropped. Errors from it name the record "User.user_geo_point".
  const backend::Map& geo = read.requiredMap(fields::kUserGeoPoint);
  const FieldReader readGeo(geo, "User.user_geo_point");
  user.geoPoint = readGeo.requiredGeoPoint(fields::kGeopoint);
  (void)readGeo.requiredText(fields::kGeohash);

  user.referralCode = read.text(fields::kUserReferralCode);
  (void)read.requiredText(fields::kUserLevel);
  user.status = read.requiredText(fields::kUserStatus);
  user.isVerified = read.boolean(fields::kUserIsVerified, false);
  (void)read.time(fields::kUserLastLogin, now);
  user.regDate = read.time(fields::kUserRegDate, now);
  user.deviceToken = read.requiredText(fields::kUserDeviceToken);
  (void)read.integer(fields::kUserTotalLikes, 0);
  user.totalVisits = read.integer(fields::kUserTotalVisits, 0);
  user.totalDisliked = read.integer(fields::kUserTotalDisliked, 0);
  user.totalBlocked = read.integer(fields::kUserTotalBlocked, 0);
  // A missing gallery becomes an empty map, while missing settings stay nullopt, so callers can
  // tell "no settings" apart from "empty settings".
  user.gallery = gallerySortedBySlot(read.map(fields::kUserGallery).value_or(backend::Map{}));
  user.settings = read.map(fields::kUserSettings);
  user.isAdmin = read.boolean(fields::kIsAdmin, false);
  return user;
}

}  // namespace app
