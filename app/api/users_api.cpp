#include "api/users_api.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <set>
#include <unordered_set>
#include <utility>

#include "api/api_support.h"
#include "api/blocked_users_api.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "models/field_reader.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

using Documents = UsersApi::Documents;

constexpr std::int64_t kFirstPageSize = 50;
constexpr std::int64_t kNextPageSize = 200;

const std::string* textField(const backend::DocumentSnapshot& doc, std::string_view field) {
  const backend::Value* value = doc.get(field);
  return value == nullptr ? nullptr : value->getIf<std::string>();
}

// One field of many maps of one shape, looked up first where the previous map had it: the
// documents of a page come with their fields in one order, so a lookup is one comparison
// instead of a scan of some forty keys. Keys in a map are unique, so the answer is find()'s.
class FieldProbe {
 public:
  explicit FieldProbe(std::string_view key) : key_(key) {}

  const backend::Value* in(const backend::Map& map) {
    if (hint_ < map.size()) {
      const auto at = std::next(map.begin(), static_cast<std::ptrdiff_t>(hint_));
      if (at->first == key_) return &at->second;
    }
    std::size_t index = 0;
    for (const auto& [key, value] : map) {
      if (key == key_) {
        hint_ = index;
        return &value;
      }
      ++index;
    }
    return nullptr;
  }

  // Starts fetching where in() will look first.
  void prefetch(const backend::Map& map) const { map.prefetch(hint_); }
  // Starts fetching the text of the key there, for a key too long to be kept in its entry:
  // the second step after prefetch().
  void prefetchKey(const backend::Map& map) const {
    if (hint_ < map.size())
      __builtin_prefetch(std::next(map.begin(), static_cast<std::ptrdiff_t>(hint_))->first.data());
  }

 private:
  std::string_view key_;
  std::size_t hint_ = 0;
};

// The candidate fields the filter and the sort read, each through its own probe.
class CandidateReader {
 public:
  // The stored position, or nullptr when there is none.
  const backend::GeoPoint* position(const backend::Map& doc) {
    const backend::Value* geo = geo_.in(doc);
    const backend::Map* geoMap = geo == nullptr ? nullptr : geo->getIf<backend::Map>();
    const backend::Value* value = geoMap == nullptr ? nullptr : geopoint_.in(*geoMap);
    return value == nullptr ? nullptr : value->getIf<backend::GeoPoint>();
  }

  // Starts fetching what position() reads in two steps, the second once the first is in: the
  // documents lie far apart, and each waits on memory unless fetched well before it is read.
  void prefetchPosition(const backend::Map& doc) const { geo_.prefetch(doc); }
  void prefetchNestedPosition(const backend::Map& doc) {
    const backend::Value* geo = geo_.in(doc);
    const backend::Map* geoMap = geo == nullptr ? nullptr : geo->getIf<backend::Map>();
    if (geoMap != nullptr) geopoint_.prefetch(*geoMap);
  }

  // Starts fetching what userId() and birthDate() read in two steps, the second once the
  // first is in: the entries, then the texts of their keys.
  void prefetchIdentity(const backend::Map& doc) const {
    for (const FieldProbe* probe : {&id_, &year_, &month_, &day_})
      probe->prefetch(doc);
  }
  void prefetchIdentityKeys(const backend::Map& doc) const {
    for (const FieldProbe* probe : {&id_, &year_, &month_, &day_})
      probe->prefetchKey(doc);
  }

  const std::string* userId(const backend::Map& doc) {
    const backend::Value* value = id_.in(doc);
    return value == nullptr ? nullptr : value->getIf<std::string>();
  }

  // The birth date of integer fields in range, or nothing: such a candidate has no age.
  std::optional<std::chrono::year_month_day> birthDate(const backend::Map& doc) {
    const auto integer = [&](FieldProbe& probe) -> std::optional<std::int64_t> {
      const backend::Value* value = probe.in(doc);
      const std::int64_t* number = value == nullptr ? nullptr : value->getIf<std::int64_t>();
      return number == nullptr ? std::nullopt : std::optional<std::int64_t>(*number);
    };
    const auto year = integer(year_);
    const auto month = integer(month_);
    const auto day = integer(day_);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31 ||
        *year < -30000 || *year > 30000) {
      return std::nullopt;
    }
    return std::chrono::year_month_day{std::chrono::year(static_cast<int>(*year)),
                                       std::chrono::month(static_cast<unsigned>(*month)),
                                       std::chrono::day(static_cast<unsigned>(*day))};
  }

 private:
  FieldProbe geo_{fields::kUserGeoPoint};
  FieldProbe geopoint_{fields::kGeopoint};
  FieldProbe id_{fields::kUserId};
  FieldProbe year_{fields::kUserBirthYear};
  FieldProbe month_{fields::kUserBirthMonth};
  FieldProbe day_{fields::kUserBirthDay};
};

// How many documents ahead of its read a fetch starts: enough to cover a wait on memory.
constexpr std::size_t kFetchAhead = 8;

// The stored positions, NaN where there is none. A loop of lookups alone: the documents are
// far apart in memory, and a short loop lets the processor wait for many of them at once
// instead of one per haversine.
std::vector<backend::GeoPoint> positionsOf(const Documents& candidates) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<backend::GeoPoint> points;
  points.reserve(candidates.size());
  constexpr std::size_t ahead = kFetchAhead;
  CandidateReader read;
  CandidateReader early;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i + 2 * ahead < candidates.size()) early.prefetchPosition(candidates[i + 2 * ahead].data());
    if (i + ahead < candidates.size()) early.prefetchNestedPosition(candidates[i + ahead].data());
    const backend::GeoPoint* point = read.position(candidates[i].data());
    // A NaN coordinate measures as NaN, as a missing position does.
    points.push_back(point == nullptr ? backend::GeoPoint{nan, nan} : *point);
  }
  return points;
}

// Whole kilometres toward zero; positions that cannot be measured sort after every other.
std::int64_t wholeKilometres(double km) {
  if (std::isnan(km) || km >= 9.0e15) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(km);
}

// Exactly the same position, bit for bit: such positions measure the same from the same point.
bool samePosition(const backend::GeoPoint& a, const backend::GeoPoint& b) {
  return std::bit_cast<std::uint64_t>(a.latitude) == std::bit_cast<std::uint64_t>(b.latitude) &&
         std::bit_cast<std::uint64_t>(a.longitude) == std::bit_cast<std::uint64_t>(b.longitude);
}

// Moves the documents at `order` out of `docs`, in that order.
Documents takeInOrder(Documents& docs, const std::vector<std::size_t>& order) {
  Documents out;
  out.reserve(order.size());
  for (const std::size_t index : order)
    out.push_back(std::move(docs[index]));
  return out;
}

}  // namespace

// The result of the last filter to finish: the own position it measured from and, in result
// order, each candidate's position and whole kilometres. The sort takes a key from here only
// for the same own position and the same candidate position at the same place in the list, so
// a stale or foreign list is measured afresh, never misplaced.
struct FilteredDistances {
  backend::GeoPoint own;
  std::vector<backend::GeoPoint> positions;
  std::vector<std::int64_t> kilometres;
};

namespace {

void sortNearestFirst(const backend::GeoPoint& own, const FilteredDistances& filtered,
                      Documents& candidates) {
  // Each distance once, and none for a candidate the last filter measured: the haversine
  // and its rounding cost far more than the comparisons.
  const std::vector<backend::GeoPoint> points = positionsOf(candidates);
  const GeoFirePoint from(own.latitude, own.longitude);
  const std::size_t known = samePosition(filtered.own, own) ? filtered.positions.size() : 0;
  std::vector<std::int64_t> keys;
  keys.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    keys.push_back(i < known && samePosition(points[i], filtered.positions[i])
                       ? filtered.kilometres[i]
                       : wholeKilometres(from.kmDistance(points[i].latitude, points[i].longitude)));
  }
  // A list already nearest first (the filter's result, or pages of it appended in order) stays
  // as it is: a stable sort would not move anything.
  if (std::is_sorted(keys.begin(), keys.end())) return;
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  candidates = takeInOrder(candidates, order);
}

// What the filter needs of the signed-in user, copied at the call so that later changes of
// the held user (or the caller dropping its UsersApi) cannot reach a run in progress.
struct FilterSettings {
  std::string ownId;
  backend::GeoPoint ownPosition;
  GeoFirePoint ownPoint;
  double maxDistance;
  std::int64_t minAge;
  std::int64_t maxAge;
};

FilterSettings filterSettingsOf(const User& user) {
  if (!user.settings) {
    throw toolkit::Error(toolkit::ErrorKind::typeError,
                         "User: field \"user_settings\" is not a map");
  }
  const FieldReader read(*user.settings, "User.user_settings");
  return FilterSettings{
      .ownId = user.userId,
      .ownPosition = user.geoPoint,
      .ownPoint = GeoFirePoint(user.geoPoint.latitude, user.geoPoint.longitude),
      .maxDistance = read.requiredNumber(fields::kUserMaxDistance),
      .minAge = read.requiredInteger(fields::kUserMinAge),
      .maxAge = read.requiredInteger(fields::kUserMaxAge),
  };
}

// A candidate within the distance, with all the later steps need of its document.
struct InReach {
  std::size_t index;                    // in the given list
  std::int64_t kilometres;              // the sort key
  const std::string* userId = nullptr;  // nullptr without a text "user_id": no id step removes it
  std::optional<std::chrono::year_month_day> birth;  // nothing: no age, removed
};

// Stable by kilometres. The kept keys lie between 0 and the maximum distance, a few hundred
// values as a rule, so counting them is linear; a wider spread is merge sorted.
void sortByKilometres(std::vector<InReach>& kept) {
  if (kept.size() < 2) return;
  const auto [low, high] = std::minmax_element(
      kept.begin(), kept.end(),
      [](const InReach& a, const InReach& b) { return a.kilometres < b.kilometres; });
  const std::int64_t first = low->kilometres;
  const std::uint64_t span =
      static_cast<std::uint64_t>(high->kilometres) - static_cast<std::uint64_t>(first);
  if (span > 4 * kept.size() + 1024) {
    std::stable_sort(kept.begin(), kept.end(), [](const InReach& a, const InReach& b) {
      return a.kilometres < b.kilometres;
    });
    return;
  }
  const auto bucket = [&](const InReach& c) {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(c.kilometres) -
                                    static_cast<std::uint64_t>(first));
  };
  // starts[k + 1] counts key k, then becomes where key k goes.
  std::vector<std::size_t> starts(static_cast<std::size_t>(span) + 2, 0);
  for (const InReach& c : kept)
    ++starts[bucket(c) + 1];
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  std::vector<InReach> sorted(kept.size());
  for (const InReach& c : kept)
    sorted[starts[bucket(c)]++] = c;
  kept = std::move(sorted);
}

toolkit::Future<Documents> runFilter(FilterSettings settings, BlockedUsersApi blocked,
                                     std::shared_ptr<FilteredDistances> lastFiltered,
                                     Documents dislikes, Documents candidates) {
  // Every step only removes, so the steps narrow a list of small records and the documents are
  // moved once, in distance order, at the end. The fields are read before the block read, in
  // short loops over the documents: the positions of all, then the rest of those in reach
  // (their entries are in the cache by then).
  const std::vector<backend::GeoPoint> positions = positionsOf(candidates);
  std::vector<InReach> kept;
  kept.reserve(candidates.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const double km = settings.ownPoint.kmDistance(positions[i].latitude, positions[i].longitude);
    // NaN fails `<=` and is dropped with the rest.
    if (km <= settings.maxDistance) kept.push_back({i, wholeKilometres(km)});
  }
  CandidateReader read;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k + 2 * kFetchAhead < kept.size())
      read.prefetchIdentity(candidates[kept[k + 2 * kFetchAhead].index].data());
    if (k + kFetchAhead < kept.size())
      read.prefetchIdentityKeys(candidates[kept[k + kFetchAhead].index].data());
    InReach& c = kept[k];
    const backend::Map& doc = candidates[c.index].data();
    c.userId = read.userId(doc);
    c.birth = read.birthDate(doc);
  }

  // One read of the own blocks; the documents stay here, so a failed read loses nothing.
  std::set<std::string> blockedIds;
  std::exception_ptr blockError;
  try {
    blockedIds = co_await blocked.blockedUserIds();
  } catch (...) {
    blockError = std::current_exception();
  }
  if (blockError) {
    toolkit::debugLog("removeBlockedUsers() -> error: " + toolkit::describeException(blockError));
  }

  // The own, the disliked and the blocked users go by id, in one pass with the age range.
  std::unordered_set<std::string_view> removedIds;
  removedIds.reserve(1 + dislikes.size() + blockedIds.size());
  removedIds.insert(settings.ownId);
  for (const auto& dislike : dislikes) {
    if (const std::string* id = textField(dislike, fields::kDislikedUserId)) removedIds.insert(*id);
  }
  removedIds.insert(blockedIds.begin(), blockedIds.end());
  const auto today = UserModel::localToday();
  std::erase_if(kept, [&](const InReach& c) {
    // The age first: it needs no hashing.
    if (!c.birth) return true;
    const int age = UserModel::calculateUserAge(*c.birth, today);
    if (age < settings.minAge || age > settings.maxAge) return true;
    return c.userId != nullptr && removedIds.contains(*c.userId);
  });

  sortByKilometres(kept);
  Documents out;
  out.reserve(kept.size());
  FilteredDistances measured{.own = settings.ownPosition, .positions = {}, .kilometres = {}};
  measured.positions.reserve(kept.size());
  measured.kilometres.reserve(kept.size());
  for (const InReach& c : kept) {
    out.push_back(std::move(candidates[c.index]));
    measured.positions.push_back(positions[c.index]);
    measured.kilometres.push_back(c.kilometres);
  }
  *lastFiltered = std::move(measured);
  co_return out;
}

toolkit::Future<std::optional<backend::DocumentSnapshot>> firstWithUserId(backend::Query users,
                                                                          std::string userId) {
  const backend::QuerySnapshot result =
      co_await users.where(fields::kUserId, std::move(userId)).get();
  if (result.empty()) co_return std::nullopt;
  co_return result.docs().front();
}

toolkit::Future<Documents> firstPage(backend::Query users, backend::Query candidates,
                                     std::string ownId, bool descending) {
  const std::optional<backend::DocumentSnapshot> own =
      co_await firstWithUserId(std::move(users), std::move(ownId));
  backend::Query page =
      candidates.orderBy(fields::kUserGeohashPath, descending).limit(kFirstPageSize);
  if (own) page = page.startAfterDocument(*own);
  const backend::QuerySnapshot result = co_await page.get();
  co_return result.docs();
}

toolkit::Future<Documents> readPage(backend::Query page) {
  const backend::QuerySnapshot result = co_await page.get();
  co_return result.docs();
}

toolkit::Future<std::int64_t> countCandidates(backend::Query candidates) {
  const std::optional<std::int64_t> counted =
      co_await candidates.orderBy(fields::kUserGeohashPath).count();
  const std::int64_t count = counted.value_or(-1);
  toolkit::debugLog("all user count " + std::to_string(count));
  co_return count;
}

toolkit::Future<std::string> photoLinkOf(backend::Query users, std::string userId) {
  const std::optional<backend::DocumentSnapshot> doc =
      co_await firstWithUserId(std::move(users), std::move(userId));
  if (!doc) co_return std::string();
  const backend::Value* link = doc->get(fields::kUserPhotoLink);
  if (link == nullptr || link->isNull()) co_return std::string();
  co_return link->asString();
}

}  // namespace

UsersApi::UsersApi(backend::Documents& db, UserModel& userModel)
    : db_(&db), userModel_(&userModel), lastFiltered_(std::make_shared<FilteredDistances>()) {}

backend::Query UsersApi::candidates() const {
  const backend::Query active = db_->collection(collections::kUsers)
                                    .where(fields::kUserStatus, values::kStatusActive)
                                    .where(fields::kUserLevel, values::kLevelUser);
  return userModel_->filterUserGender(active);
}

toolkit::Future<std::optional<backend::DocumentSnapshot>> UsersApi::getCurrentUsers() {
  return api_support::startedFuture([this] {
    return firstWithUserId(db_->collection(collections::kUsers), userModel_->user().userId);
  });
}

toolkit::Future<Documents> UsersApi::getAscUsers() {
  return api_support::startedFuture([this] {
    return firstPage(db_->collection(collections::kUsers), candidates(), userModel_->user().userId,
                     false);
  });
}

toolkit::Future<Documents> UsersApi::getDescUsers() {
  return api_support::startedFuture([this] {
    return firstPage(db_->collection(collections::kUsers), candidates(), userModel_->user().userId,
                     true);
  });
}

toolkit::Future<Documents> UsersApi::getAscUsersNext(const Documents& previousPage) {
  if (previousPage.empty()) {
    return toolkit::Future<Documents>::error(
        toolkit::Error(toolkit::ErrorKind::argument, "getAscUsersNext needs a non-empty page"));
  }
  return api_support::startedFuture([&] {
    return readPage(candidates()
                        .orderBy(fields::kUserGeohashPath)
                        .startAfterDocument(previousPage.back())
                        .limit(kNextPageSize));
  });
}

toolkit::Future<Documents> UsersApi::getDescUsersNext(const Documents& previousPage) {
  if (previousPage.empty()) {
    return toolkit::Future<Documents>::error(
        toolkit::Error(toolkit::ErrorKind::argument, "getDescUsersNext needs a non-empty page"));
  }
  return api_support::startedFuture([&] {
    return readPage(candidates()
                        .orderBy(fields::kUserGeohashPath, true)
                        .startAfterDocument(previousPage.back())
                        .limit(kNextPageSize));
  });
}

toolkit::Future<std::int64_t> UsersApi::countUsers() {
  return api_support::startedFuture([this] { return countCandidates(candidates()); });
}

toolkit::Future<Documents> UsersApi::filter(Documents dislikes, Documents candidates) {
  return api_support::startedFuture([&] {
    return runFilter(filterSettingsOf(userModel_->user()), BlockedUsersApi(*db_, *userModel_),
                     lastFiltered_, std::move(dislikes), std::move(candidates));
  });
}

void UsersApi::sortByDistance(Documents& candidates) const {
  const backend::GeoPoint own = userModel_->user().geoPoint;
  sortNearestFirst(own, *lastFiltered_, candidates);
}

toolkit::Future<std::string> UsersApi::getUserProfileImage(std::string userId) {
  return photoLinkOf(db_->collection(collections::kUsers), std::move(userId));
}

}  // namespace app
