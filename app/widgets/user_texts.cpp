/*
 * Small text helpers for showing users; none of them depends on another.
 */
#include "widgets/user_texts.h"

#include <cctype>
#include <chrono>

#include "models/user_model.h"

namespace app {

std::string firstName(const std::string& fullname) {
  // When there is no blank, find returns npos and substr clamps the length, so a one-word name
  // comes back whole and an empty name stays empty.
  return fullname.substr(0, fullname.find(' '));
}

int ageOf(const User& user) {
  using namespace std::chrono;
  return UserModel::calculateUserAge(year_month_day{year(static_cast<int>(user.birthYear)),
                                                    month(static_cast<unsigned>(user.birthMonth)),
                                                    day(static_cast<unsigned>(user.birthDay))});
}

std::string capitals(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace app
