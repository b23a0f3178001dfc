/*
 * Implements TestBackend, the test harness around one event loop, one messenger pair and the real
 * backend clients. The public constructors choose between an owned loop on a fake clock with its
 * own messenger pair and an engine's borrowed loop and messengers, then hand off to one private
 * constructor. That constructor builds the members, sets the push endpoint, resets both single
 * models and binds UserModel to the clients. Each document, file and user helper goes through
 * await, which pumps the loop until the backend's future completes and rethrows its error. The
 * destructor closes the user stream and drains pending channel messages before the members go.
 */
#include "tests/support/backend_fixture.h"

#include <cstdlib>
#include <stdexcept>

#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "toolkit/async/error.h"
#include "toolkit/painting/bitmap.h"

namespace app::testing {

// --- TestBackend -------------------------------------------------------------------------------

TestBackend::TestBackend()
    : TestBackend(std::make_unique<toolkit::EventLoop>(std::make_unique<toolkit::FakeClock>()),
                  nullptr, nullptr, nullptr) {}

// Borrows the engine's loop and messengers: ownLoop is null, so loop_ points at engine.loop(),
// pair_ at engine.messengers(), and no uncaught-error handler is installed.
TestBackend::TestBackend(engine::HeadlessEngine& engine, std::function<bool()> turn)
    : TestBackend(nullptr, &engine.loop(), &engine.messengers(), std::move(turn)) {}

// Members are built in their declaration order in the header (ownLoop_, loop_, scope_, dir_,
// uncaught_, photos_, ownPair_, pair_, pump_, client_), so loop_ is chosen before the scope makes
// it current, ownPair_ exists before pair_ reads it, and client_ comes last and gets an existing
// dir_. Reordering those fields would make these initialisers read members not yet built.
TestBackend::TestBackend(std::unique_ptr<toolkit::EventLoop> ownLoop, toolkit::EventLoop* loop,
                         engine::HeadlessMessengerPair* pair, std::function<bool()> turn)
    : ownLoop_(std::move(ownLoop)),
      loop_(ownLoop_ ? ownLoop_.get() : loop),
      scope_(std::in_place, *loop_),
      ownPair_(pair ? nullptr : std::make_unique<engine::HeadlessMessengerPair>(*loop_)),
      pair_(pair ? pair : ownPair_.get()),
      // Without a turn of its own, a round runs the loop's ready work: time stands still until
      // advance().
      pump_(*loop_, std::move(turn)),
      client_(*loop_, *pair_, dir_.path()) {
  // The handler keeps each error in uncaught_ instead of letting it end the run, so a failure
  // nobody awaited can be inspected after the step that caused it.
  if (ownLoop_) {
    loop_->setUncaughtErrorHandler(
        [this](std::exception_ptr error) { uncaught_.push_back(error); });
  }
  // Tests never reach outside this machine: pushes go to a closed loopback port, and the
  // seeded photo links (see userDocument) name one too.
  ::setenv("ORVELLA_PUSH_ENDPOINT", "http://127.0.0.1:9/fcm/send", 1);
  // The single models outlive every test: each test starts from them as the app creates them.
  UserModel::resetForTesting();
  // Both resets come before init, so init binds a fresh UserModel to this backend's auth, db and
  // storage rather than to a previous test's clients.
  AppModel::resetForTesting();
  UserModel::instance().init(auth, db, storage);
}

// The stream goes first so that no listener keeps posting while the final pump drains. The pump
// gives up after two seconds of real time and its result is ignored, so a reply that never comes
// does not fail the destructor.
TestBackend::~TestBackend() {
  UserModel::instance().disposeUserStream();
  // Let replies still on their way arrive before the plugins and the store go.
  pumpUntil([this] { return pair_->pendingCount() == 0; }, std::chrono::seconds(2));
}

bool TestBackend::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return pump_.pumpUntil(done, limit);
}

void TestBackend::settle() {
  pump_.settle(*pair_);
}

// Firing a timer may start backend work; the settle after it lets that work and its channel
// messages finish before the caller checks anything.
void TestBackend::advance(toolkit::Duration span) {
  loop_->advance(span);
  settle();
}

// Texts come out in the order the handler received the errors.
std::vector<std::string> TestBackend::uncaughtErrorTexts() const {
  std::vector<std::string> texts;
  for (const auto& error : uncaught_)
    texts.push_back(toolkit::describeException(error));
  return texts;
}

// await pumps until the write completes and rethrows its failure, so a failed write fails the test
// at this call.
void TestBackend::write(const std::string& path, backend::Map data) {
  await(db.doc(path).set(std::move(data)));
}

std::optional<backend::Map> TestBackend::read(const std::string& path) {
  const backend::DocumentSnapshot snap = snapshot(path);
  // An absent document yields nullopt, not an empty map, so a test can tell a missing document
  // from one with no fields.
  if (!snap.exists()) return std::nullopt;
  return snap.data();
}

backend::DocumentSnapshot TestBackend::snapshot(const std::string& path) {
  return await(db.doc(path).get());
}

std::vector<std::string> TestBackend::ids(const backend::Query& query) {
  const backend::QuerySnapshot result = await(query.get());
  std::vector<std::string> out;
  // Ids are appended in docs() order, so the query's ordering is kept.
  for (const auto& doc : result.docs())
    out.push_back(doc.id());
  return out;
}

std::vector<std::string> TestBackend::idsIn(const std::string& collectionPath) {
  return ids(db.collection(collectionPath));
}

std::optional<std::int64_t> TestBackend::integerField(const std::string& path,
                                                      const std::string& field) {
  const backend::DocumentSnapshot snap = snapshot(path);
  // A field that is absent at the dotted path gives nullptr and so nullopt.
  const backend::Value* value = snap.get(field);
  if (value == nullptr) return std::nullopt;
  return value->asInteger();
}

std::string TestBackend::storePhoto(const std::string& storePath, toolkit::Color colour, int width,
                                    int height) {
  toolkit::Bitmap picture(width, height);
  picture.fill(colour);
  // The counter gives each local file its own name (photo-1.png, photo-2.png, ...) in the
  // temporary folder; the local copy is removed after the upload, leaving only the stored one.
  const std::filesystem::path local = dir() / ("photo-" + std::to_string(++photos_) + ".png");
  picture.writePng(local.string());
  const backend::StorageReference ref = storage.ref(storePath);
  await(ref.putFile(local));
  std::filesystem::remove(local);
  return await(ref.getDownloadUrl());
}

backend::Map TestBackend::userDocument(const std::string& id, const backend::Map& overrides) {
  const GeoFirePoint origin(0, 0);
  backend::Map doc{
      {fields::kUserId, id},
      {fields::kUserPhotoLink, std::string(kUnreachablePhotoBase) + id},
      {fields::kUserFullname, "User " + id},
      {fields::kUserGender, values::kGenderFemale},
      {fields::kUserBirthDay, 15},
      {fields::kUserBirthMonth, 6},
      {fields::kUserBirthYear, 1995},
      {fields::kUserSchool, ""},
      {fields::kUserJobTitle, ""},
      {fields::kUserBio, ""},
      {fields::kUserPhoneNumber, "+66800000000"},
      {fields::kUserEmail, ""},
      {fields::kUserStatus, values::kStatusActive},
      {fields::kUserLevel, values::kLevelUser},
      {fields::kUserGeoPoint, origin.data()},
      {fields::kUserCountry, ""},
      {fields::kUserLocality, ""},
      {fields::kUserReferralCode, "ABCDEFGHI"},
      {fields::kUserLastLogin, backend::Timestamp{1700000000, 0}},
      {fields::kUserRegDate, backend::Timestamp{1700000000, 0}},
      {fields::kUserDeviceToken, ""},
      {fields::kUserSettings, backend::Map{{fields::kUserMinAge, 18},
                                           {fields::kUserMaxAge, 100},
                                           {fields::kUserShowMe, values::kShowMeEveryone},
                                           {fields::kUserMaxDistance, 50.0},
                                           {fields::kUserAlwaysAskPin, false}}},
  };
  // Overrides replace whole top-level values: overriding kUserSettings replaces the entire
  // settings map, not the single settings named in it.
  for (const auto& [key, value] : overrides)
    doc.set(key, value);
  return doc;
}

void TestBackend::addUser(const std::string& id, const backend::Map& overrides) {
  write(std::string(collections::kUsers) + "/" + id, userDocument(id, overrides));
}

User TestBackend::signIn(const std::string& id, const backend::Map& overrides) {
  addUser(id, overrides);
  // The held User is built from the same map that was written, not read back, so it matches the
  // stored document without another round trip.
  User user = User::fromDocument(userDocument(id, overrides));
  UserModel::instance().replaceUser(user);
  return user;
}

}  // namespace app::testing
