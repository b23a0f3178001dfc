#pragma once

// Whom the signed-in user blocked; a profile dialog closed reads the first page again.

#include <memory>
#include <optional>

#include "api/blocked_users_api.h"
#include "screens/people_list.h"

namespace app {

class BlockedProfilesScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit BlockedProfilesScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class BlockedProfilesScreenState final : public PeopleListState {
 public:
  BlockedProfilesScreenState();

 protected:
  toolkit::Future<backend::QuerySnapshot> readPage(int list, PageRequest page) override;

 private:
  std::optional<BlockedUsersApi> blockedUsersApi_;
};

}  // namespace app
