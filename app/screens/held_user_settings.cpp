#include "screens/held_user_settings.h"

#include "models/user_model.h"

namespace app {

void setHeldUserSetting(const std::string& key, backend::Value value) {
  UserModel& model = UserModel::instance();
  if (!model.hasUser() || !model.user().settings) return;
  User copy = model.user();
  copy.settings->set(key, std::move(value));
  model.replaceUser(std::move(copy));
}

backend::Map singleFieldUpdate(std::string field, backend::Value value) {
  backend::Map map;
  map.set(std::move(field), std::move(value));
  return map;
}

}  // namespace app
