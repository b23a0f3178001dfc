// The data-access classes' view of the app's single models.
#include "api/api_support.h"
#include "models/app_model.h"
#include "models/user_model.h"

namespace app::api_support {

// Reads the held user's record; per the shared header, this fails with
// toolkit::Error(uninitialised) while no user is held.
std::string ownId(UserModel& userModel) {
  return userModel.user().userId;
}

std::string ownFullname(UserModel& userModel) {
  return userModel.user().fullname;
}

std::string ownPhotoLink(UserModel& userModel) {
  return userModel.user().photoLink;
}

// A bad userId throws synchronously in checkedId, and the catch turns that into a failed future
// like any failed update.
toolkit::Future<void> updateUser(UserModel& userModel, backend::Map fields, std::string userId) {
  try {
    return userModel.updateUserData(std::move(fields), checkedId(userId));
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

std::string pushServerKey(AppModel& appModel) {
  return appModel.appInfo().firebaseServerKey;
}

}  // namespace app::api_support
