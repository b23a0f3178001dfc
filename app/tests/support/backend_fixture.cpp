#include "tests/support/backend_fixture.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "toolkit/async/error.h"

namespace app::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvella-app-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TestBackend::TestBackend()
    : loop_(std::make_unique<toolkit::FakeClock>()),
      scope_(loop_),
      pair_(loop_),
      host_{.messenger = pair_.pluginSide(),
            .postToMainThread =
                [loop = &loop_](std::function<void()> task) {
                  loop->postFromAnyThread(std::move(task));
                },
            .backendDir = dir_.path()},
      stores_(std::make_shared<plugins::BackendStores>(dir_.path())),
      documentsPlugin_(host_, stores_),
      authPlugin_(host_),
      corePlugin_(host_, stores_),
      storagePlugin_(host_, stores_),
      db(pair_.appSide()),
      storage(pair_.appSide()),
      auth(pair_.appSide()) {
  loop_.setUncaughtErrorHandler([this](std::exception_ptr error) { uncaught_.push_back(error); });
  // The single models outlive every test: each test starts from them as the app creates them.
  UserModel::resetForTesting();
  AppModel::resetForTesting();
  UserModel::instance().init(auth, db, storage);
}

TestBackend::~TestBackend() {
  // Let replies still on their way arrive before the plugins and the store go.
  pumpUntil([this] { return pair_.pendingCount() == 0; }, std::chrono::seconds(2));
}

bool TestBackend::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    loop_.runUntilIdle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void TestBackend::settle() {
  // Idle twice in a row: a reply can start the next write of a chain in the same turn.
  int quietTurns = 0;
  const bool settled = pumpUntil([&] {
    if (pair_.pendingCount() == 0 && !loop_.hasReadyWork()) {
      ++quietTurns;
    } else {
      quietTurns = 0;
    }
    return quietTurns >= 3;
  });
  if (!settled) throw std::runtime_error("backend traffic did not settle");
}

void TestBackend::advance(toolkit::Duration span) {
  loop_.advance(span);
  settle();
}

std::vector<std::string> TestBackend::uncaughtErrorTexts() const {
  std::vector<std::string> texts;
  for (const auto& error : uncaught_)
    texts.push_back(toolkit::describeException(error));
  return texts;
}

void TestBackend::write(const std::string& path, backend::Map data) {
  await(db.doc(path).set(std::move(data)));
}

std::optional<backend::Map> TestBackend::read(const std::string& path) {
  const backend::DocumentSnapshot snap = snapshot(path);
  if (!snap.exists()) return std::nullopt;
  return snap.data();
}

backend::DocumentSnapshot TestBackend::snapshot(const std::string& path) {
  return await(db.doc(path).get());
}

std::vector<std::string> TestBackend::ids(const backend::Query& query) {
  const backend::QuerySnapshot result = await(query.get());
  std::vector<std::string> out;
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
  const backend::Value* value = snap.get(field);
  if (value == nullptr) return std::nullopt;
  return value->asInt();
}

backend::Map TestBackend::userDocument(const std::string& id, const backend::Map& overrides) {
  const GeoFirePoint origin(0, 0);
  backend::Map doc{
      {fields::kUserId, id},
      {fields::kUserPhotoLink, "https://photos.test/" + id},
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
  for (const auto& [key, value] : overrides)
    doc.set(key, value);
  return doc;
}

void TestBackend::addUser(const std::string& id, const backend::Map& overrides) {
  write(std::string(collections::kUsers) + "/" + id, userDocument(id, overrides));
}

User TestBackend::signIn(const std::string& id, const backend::Map& overrides) {
  addUser(id, overrides);
  User user = User::fromDocument(userDocument(id, overrides));
  UserModel::instance().replaceUser(user);
  return user;
}

}  // namespace app::testing
