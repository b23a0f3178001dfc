#pragma once

// Whom the signed-in user disliked; a profile dialog closed reads the first page again.

#include <memory>
#include <optional>

#include "api/dislikes_api.h"
#include "screens/people_list.h"

namespace app {

class DislikedProfilesScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit DislikedProfilesScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class DislikedProfilesScreenState final : public PeopleListState {
 public:
  DislikedProfilesScreenState();

 protected:
  toolkit::Future<backend::QuerySnapshot> readPage(int list, PageRequest page) override;

 private:
  std::optional<DislikesApi> dislikesApi_;
};

}  // namespace app
