/*
 * Generates a reproducible synthetic population in the document store: users, then likes with
 * notifications, then like totals, then matches with short chats, conversation summaries and
 * message notifications. One std::mt19937_64 seeded from options.seed drives every random choice
 * in a fixed order, while user ids come from seededUserId's own generator and depend only on the
 * seed and the user number. All writes go through a Batch that commits in groups of
 * options.batchSize, flushed at the end of each phase. Ids, names and photo links are kept per
 * user index so later phases can refer to users by number.
 */
#include "synthetic.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "geohash.h"
#include "png_avatar.h"

namespace seed {
namespace {

using store::CollectionPath;
using store::DocumentPath;
using store::GeoPoint;
using store::Map;
using store::Timestamp;
using store::Value;
using store::Write;

constexpr const char* kFirstNames[] = {"Anong", "Somchai", "Malee", "Niran", "Ploy", "Kai",
                                       "Lina",  "Tomas",   "Aiko",  "Ravi",  "Mina", "Jon",
                                       "Sara",  "Omar",    "Yuki",  "Elena", "Noah", "Priya"};
constexpr const char* kLastNames[] = {"Srisuk", "Chaiyo", "Berg",   "Tanaka", "Okafor", "Silva",
                                      "Novak",  "Kim",    "Haddad", "Moreau", "Lund",   "Rossi"};
constexpr const char* kSchools[] = {"", "City College", "State University", "Art Institute"};
constexpr const char* kJobs[] = {"", "Designer", "Engineer", "Teacher", "Nurse", "Chef"};

// A city centre that users are scattered around; country and locality go into their documents.
struct Place {
  double lat, lon;
  const char* country;
  const char* locality;
};
constexpr Place kPlaces[] = {
    {13.7563, 100.5018, "Thailand", "Bangkok"},  {18.7883, 98.9853, "Thailand", "Chiang Mai"},
    {35.6762, 139.6503, "Japan", "Tokyo"},       {52.5200, 13.4050, "Germany", "Berlin"},
    {-23.5505, -46.6333, "Brazil", "Sao Paulo"}, {40.7128, -74.0060, "United States", "New York"}};

const std::string kReferralAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Buffers writes and commits them as one group once the count reaches size_; a size of 1 or less
// commits each write alone. The destructor does not commit, so callers flush at the end of each
// phase.
class Batch {
 public:
  Batch(store::DocumentStore& db, int size) : db_(db), size_(size) {}
  ~Batch() = default;
  void set(const DocumentPath& path, Map data) {
    Write w;
    w.path = path;
    w.data = std::move(data);
    writes_.push_back(std::move(w));
    if (static_cast<int>(writes_.size()) >= size_) flush();
  }
  void update(const DocumentPath& path, store::FieldUpdates updates) {
    Write w;
    w.kind = Write::Kind::kUpdate;
    w.path = path;
    w.updates = std::move(updates);
    writes_.push_back(std::move(w));
    if (static_cast<int>(writes_.size()) >= size_) flush();
  }
  void flush() {
    if (!writes_.empty()) db_.commit(writes_);
    // Not reached when commit throws, so a failed group stays buffered.
    writes_.clear();
  }

 private:
  store::DocumentStore& db_;
  int size_;
  std::vector<Write> writes_;
};

// Whole seconds are subtracted and the fraction truncated: 1.5 days gives 129600 seconds earlier,
// with nanoseconds set to 0.
Timestamp daysAgo(Timestamp now, double days) {
  int64_t s = now.seconds - static_cast<int64_t>(days * 86400);
  return Timestamp{s, 0};
}

// Twenty characters, one generator draw each, from a 62-character alphabet.
std::string autoId(std::mt19937_64& rng) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  for (int i = 0; i < 20; ++i)
    id.push_back(kAlphabet[rng() % 62]);
  return id;
}

}  // namespace

std::string seededUserId(uint64_t seed, int n) {
  // Each id gets its own generator seeded with seed*1000003+n (seed 1, user 0: 1000003), so an id
  // can be recomputed without rerunning seedBackend; the product wraps as unsigned arithmetic.
  std::mt19937_64 rng(seed * 1'000'003 + static_cast<uint64_t>(n));
  return autoId(rng);
}

SeedReport seedBackend(store::DocumentStore& db, store::FileStore* files,
                       const SeedOptions& options, const SeedProgress& progress) {
  SeedReport report;
  std::mt19937_64 rng(options.seed);
  // In the chained ternaries below a second chance is drawn only when the first fails, so the
  // number of draws per user varies and later values depend on it.
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto pick = [&](auto& array) { return array[rng() % std::size(array)]; };
  auto report_ = [&](const char* stage, int done, int total) {
    if (progress.onProgress) progress.onProgress(stage, done, total);
  };
  Timestamp now = Timestamp::now();
  CollectionPath users = CollectionPath::parse("Users");

  std::filesystem::path photoFile;
  // One temporary PNG, named with the process id, is rewritten and uploaded for each user and
  // removed after the user loop.
  if (files) {
    photoFile = std::filesystem::temp_directory_path() /
                ("seed-photo-" + std::to_string(::getpid()) + ".png");
  }

  std::vector<std::string> ids(options.users);
  std::vector<std::string> names(options.users);
  std::vector<std::string> photos(options.users);
  Batch batch(db, options.batchSize);
  for (int n = 0; n < options.users; ++n) {
    const std::string id = seededUserId(options.seed, n);
    ids[n] = id;
    // Male 0.45, Female 0.55*0.82 (about 0.45), Transgender about 0.10.
    std::string gender = chance(0.45) ? "Male" : (chance(0.82) ? "Female" : "Transgender");
    std::string first = pick(kFirstNames);
    names[n] = first + " " + pick(kLastNames);

    std::string photoLink;
    if (files) {
      // Drawn only with a file store, so seeding with and without files consumes the generator
      // differently and gives different data.
      writeAvatarPng(photoFile, rng());
      // now minus n milliseconds gives each user's upload path a different ending.
      int64_t ms = now.toMillis() - n;
      std::string path = "uploads/users/profiles/" + id + "/" + id + std::to_string(ms);
      files->upload(photoFile, path);
      photoLink = files->downloadUrl(path);
      ++report.photos;
    }
    photos[n] = photoLink;

    double lat = 0, lon = 0;
    std::string country = "Unknown", locality = "Unknown";
    // With probability shareAtOrigin the user stays at 0,0 with Unknown country and locality;
    // otherwise a picked place is moved by up to 0.2 degrees each way.
    if (!chance(options.shareAtOrigin)) {
      const Place& p = pick(kPlaces);
      lat = p.lat + std::uniform_real_distribution<double>(-0.2, 0.2)(rng);
      lon = p.lon + std::uniform_real_distribution<double>(-0.2, 0.2)(rng);
      country = p.country;
      locality = p.locality;
    }
    std::string status = "active";
    // About 8% are not active: hidden 4.8%, flagged 1.6%, blocked 1.6%.
    if (chance(0.08)) status = chance(0.6) ? "hidden" : (chance(0.5) ? "flagged" : "blocked");
    // 20% want everyone; otherwise Male users want female, and other users want male 80% of the
    // time.
    std::string showMe = chance(0.2)
                             ? "everyone"
                             : (gender == "Male" ? "female" : (chance(0.8) ? "male" : "female"));
    std::string referral;
    for (int i = 0; i < 9; ++i)
      referral.push_back(kReferralAlphabet[rng() % kReferralAlphabet.size()]);
    // Nine digits from 800000000 to 899999999 after the prefix: a draw of 1234 gives +66800001234.
    std::string phone = "+66" + std::to_string(800000000 + (rng() % 100000000));
    // 32 lowercase hex characters, the length and alphabet of the MD5 hex digest prepareStartState
    // stores, but drawn at random.
    std::string pin;
    for (int i = 0; i < 32; ++i)
      pin.push_back("0123456789abcdef"[rng() % 16]);

    // Birth years span 1960 to 2005 and days 1 to 28; last login is 0 to 29.99 days ago,
    // registration 30 to 389.99 days ago.
    Map doc{{"user_id", Value(id)},
            {"user_photo_link", Value(photoLink)},
            {"user_fullname", Value(names[n])},
            {"user_gender", Value(gender)},
            {"user_birth_day", Value(static_cast<int64_t>(1 + rng() % 28))},
            {"user_birth_month", Value(static_cast<int64_t>(1 + rng() % 12))},
            {"user_birth_year", Value(static_cast<int64_t>(1960 + rng() % 46))},
            {"user_school", Value(pick(kSchools))},
            {"user_job_title", Value(pick(kJobs))},
            {"user_bio", Value("Hello, I am " + first + ".")},
            {"user_phone_number", Value(phone)},
            {"user_email", Value("")},
            {"user_status", Value(status)},
            {"user_level", Value(chance(0.01) ? "admin" : "user")},
            {"user_geo_point", Value(Map{{"geopoint", Value(GeoPoint{lat, lon})},
                                         {"geohash", Value(geohash(lat, lon))}})},
            {"user_country", Value(country)},
            {"user_locality", Value(locality)},
            {"user_referral_code", Value(referral)},
            {"user_last_login", Value(daysAgo(now, static_cast<double>(rng() % 3000) / 100))},
            {"user_reg_date", Value(daysAgo(now, 30 + static_cast<double>(rng() % 36000) / 100))},
            {"user_device_token", Value("")},
            {"user_settings", Value(Map{{"user_min_age", Value(18)},
                                        {"user_max_age", Value(100)},
                                        {"user_show_me", Value(showMe)},
                                        {"user_max_distance", Value(50.0)},
                                        {"user_always_ask_pin", Value(false)},
                                        {"user_hide_location", Value(false)}})},
            {"user_pin", Value(pin)},
            {"user_device_model", Value("Unknown")},
            {"user_platform", Value("windows")}};
    batch.set(users.doc(id), std::move(doc));
    ++report.users;
    // Progress every 1000 users and once more after the last.
    if ((n + 1) % 1000 == 0 || n + 1 == options.users) report_("users", n + 1, options.users);
  }
  batch.flush();
  if (files) std::filesystem::remove(photoFile);
  // Likes need two distinct users, so fewer returns the report with only users and photos counted.
  if (options.users < 2) return report;

  // Likes; a like answered by a like is a match, as the client makes it.
  std::set<std::pair<int, int>> liked;
  std::vector<int> likesOf(options.users, 0);
  CollectionPath likes = CollectionPath::parse("Likes");
  CollectionPath notifications = CollectionPath::parse("Notifications");
  for (int a = 0; a < options.users; ++a) {
    for (int k = 0; k < options.likesPerUser; ++k) {
      // Likes go mostly to near neighbours in id order, so that some are answered.
      int offset = 1 + static_cast<int>(rng() % 3);
      // Adding users - offset keeps the value non-negative before the modulo: with 60 users, a=0
      // and a backward offset 2 gives 58. With 2 users an offset of 2 lands on a itself and is
      // skipped.
      int b = (a + (chance(0.5) ? offset : options.users - offset)) % options.users;
      // Each directed pair is kept once; skipped attempts have already used draws, so a user may
      // make fewer than likesPerUser likes.
      if (b == a || !liked.insert({a, b}).second) continue;
      Timestamp at = daysAgo(now, static_cast<double>(rng() % 1000) / 100);
      batch.set(likes.doc(autoId(rng)), Map{{"liked_user_id", Value(ids[b])},
                                            {"liked_by_user_id", Value(ids[a])},
                                            {"timestamp", Value(at)}});
      ++likesOf[b];
      ++report.likes;
      // The notification text uses the sender's name up to its first space.
      batch.set(notifications.doc(autoId(rng)),
                Map{{"n_sender_id", Value(ids[a])},
                    {"n_sender_fullname", Value(names[a])},
                    {"n_sender_photo_link", Value(photos[a])},
                    {"n_receiver_id", Value(ids[b])},
                    {"n_type", Value("like")},
                    {"n_message", Value(names[a].substr(0, names[a].find(' ')) +
                                        ", liked your profile, click and see")},
                    {"n_read", Value(chance(0.5))},
                    {"timestamp", Value(at)}});
      ++report.notifications;
    }
    if ((a + 1) % 1000 == 0 || a + 1 == options.users) report_("likes", a + 1, options.users);
  }
  batch.flush();
  // Only users who received likes get user_total_likes; the updates follow the commits of the
  // users and of the likes.
  for (int n = 0; n < options.users; ++n) {
    if (likesOf[n] > 0) {
      batch.update(users.doc(ids[n]), {{store::FieldPath::parse("user_total_likes"),
                                        Value(static_cast<int64_t>(likesOf[n]))}});
    }
  }
  batch.flush();

  int pairs = 0;
  // The ordered set fixes the order of matches; each mutual pair is counted once, at its (a,b)
  // with a<b.
  for (const auto& [a, b] : liked) {
    if (a > b || !liked.count({b, a})) continue;
    Timestamp at = daysAgo(now, static_cast<double>(rng() % 500) / 100);
    // Both users get a match document with the same timestamp.
    batch.set(DocumentPath::parse("Connections/" + ids[a] + "/Matches/" + ids[b]),
              Map{{"timestamp", Value(at)}});
    batch.set(DocumentPath::parse("Connections/" + ids[b] + "/Matches/" + ids[a]),
              Map{{"timestamp", Value(at)}});
    ++report.matches;
    // Every other match has a short chat, stored once in each user's copy.
    if (pairs++ % 2 != 0) continue;
    const char* lines[] = {"Hi!", "Hello, how are you?", "Great, thanks. Coffee sometime?"};
    Timestamp t = at;
    // Messages alternate a, b, a at 60-second steps starting 60 seconds after the match; each goes
    // under Messages/from/to and Messages/to/from with separate ids.
    for (int m = 0; m < 3; ++m) {
      int from = m % 2 == 0 ? a : b, to = m % 2 == 0 ? b : a;
      t.seconds += 60;
      Map msg{{"user_id", Value(ids[from])},
              {"message_type", Value("text")},
              {"message_text", Value(lines[m])},
              {"message_img_link", Value("")},
              {"timestamp", Value(t)}};
      std::string mid = autoId(rng);
      batch.set(DocumentPath::parse("Messages/" + ids[from] + "/" + ids[to] + "/" + mid), msg);
      batch.set(DocumentPath::parse("Messages/" + ids[to] + "/" + ids[from] + "/" + autoId(rng)),
                msg);
      report.messages += 2;
      // After the last message, sent by a to b, each side gets a summary with it as last_message,
      // read only in a's copy, and b gets an unread message notification.
      if (m == 2) {
        for (int side = 0; side < 2; ++side) {
          int owner = side == 0 ? from : to, other = side == 0 ? to : from;
          batch.set(
              DocumentPath::parse("Connections/" + ids[owner] + "/Conversations/" + ids[other]),
              Map{{"user_id", Value(ids[other])},
                  {"user_photo_link", Value(photos[other])},
                  {"user_fullname", Value(names[other])},
                  {"message_type", Value("text")},
                  {"last_message", Value(lines[m])},
                  {"message_read", Value(owner == from)},
                  {"timestamp", Value(t)}});
        }
        batch.set(notifications.doc(autoId(rng)),
                  Map{{"n_sender_id", Value(ids[from])},
                      {"n_sender_fullname", Value(names[from])},
                      {"n_sender_photo_link", Value(photos[from])},
                      {"n_receiver_id", Value(ids[to])},
                      {"n_type", Value("message")},
                      {"n_message", Value(names[from] + ", sent a message to you")},
                      {"n_read", Value(false)},
                      {"timestamp", Value(t)}});
        ++report.notifications;
      }
    }
  }
  batch.flush();
  // Reported once, with done equal to total.
  report_("matches", report.matches, report.matches);
  return report;
}

}  // namespace seed
