#pragma once

// How the screens word a user: the first name, the age and labels in capitals.

#include <string>

#include "models/user.h"

namespace app {

// The full name up to its first blank ("Anna Maria Lee" -> "Anna").
std::string firstName(const std::string& fullname);
// Whole years from the user's birth date to today.
int ageOf(const User& user);
// Latin letters in capitals; scripts without case (Thai, Khmer) stay as they are.
std::string capitals(std::string text);

}  // namespace app
