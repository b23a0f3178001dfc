#include "models/user_model.h"

#include <ctime>

#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "toolkit/async/error.h"

namespace app {

namespace {

template <class T>
T& bound(T* client, const char* name) {
  if (client == nullptr) {
    throw toolkit::Error(toolkit::ErrorKind::uninitialised,
                         std::string("UserModel: ") + name + " client used before init");
  }
  return *client;
}

}  // namespace

UserModel& UserModel::instance() {
  static UserModel model;
  return model;
}

void UserModel::init(backend::Auth& auth, backend::Documents& db, backend::Storage& storage) {
  auth_ = &auth;
  db_ = &db;
  storage_ = &storage;
}

backend::Auth& UserModel::auth() const {
  return bound(auth_, "auth");
}
backend::Documents& UserModel::documents() const {
  return bound(db_, "documents");
}
backend::Storage& UserModel::storage() const {
  return bound(storage_, "storage");
}

const User& UserModel::user() const {
  if (!user_)
    throw toolkit::Error(toolkit::ErrorKind::uninitialised, "UserModel.user has not been set");
  return *user_;
}

void UserModel::replaceUser(User user) {
  user_ = std::move(user);
}

toolkit::Future<backend::DocumentSnapshot> UserModel::getUser(std::string userId) const {
  return documents().collection(collections::kUsers).doc(userId).get();
}

toolkit::Future<void> UserModel::updateUserData(backend::Map data, std::string userId) const {
  return documents().collection(collections::kUsers).doc(userId).update(std::move(data));
}

int UserModel::calculateUserAge(std::chrono::year_month_day birthDate) {
  return calculateUserAge(birthDate, localToday());
}

int UserModel::calculateUserAge(std::chrono::year_month_day birthDate,
                                std::chrono::year_month_day today) {
  int age = static_cast<int>(today.year()) - static_cast<int>(birthDate.year());
  const unsigned todayMonth = static_cast<unsigned>(today.month());
  const unsigned birthMonth = static_cast<unsigned>(birthDate.month());
  if (todayMonth < birthMonth ||
      (todayMonth == birthMonth &&
       static_cast<unsigned>(today.day()) < static_cast<unsigned>(birthDate.day()))) {
    --age;
  }
  return age;
}

std::chrono::year_month_day UserModel::localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

backend::Query UserModel::filterUserGender(backend::Query query) const {
  const User& current = user();
  if (!current.settings) return query;
  const backend::Value* showMe = current.settings->find(fields::kUserShowMe);
  if (showMe == nullptr || !showMe->is<std::string>()) return query;
  const std::string& choice = *showMe->getIf<std::string>();
  if (choice == values::kShowMeMale) return query.where(fields::kUserGender, values::kGenderMale);
  if (choice == values::kShowMeFemale) {
    return query.where(fields::kUserGender, values::kGenderFemale);
  }
  if (choice == values::kShowMeTransgender) {
    return query.where(fields::kUserGender, values::kGenderTransgender);
  }
  return query;
}

}  // namespace app
