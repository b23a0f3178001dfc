#pragma once

// Who visited the signed-in user's profile. Closing a profile opened from here reloads nothing.

#include <memory>
#include <optional>

#include "api/visits_api.h"
#include "screens/people_list.h"

namespace app {

class ProfileVisitsScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit ProfileVisitsScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class ProfileVisitsScreenState final : public PeopleListState {
 public:
  ProfileVisitsScreenState();

 protected:
  // Reads with the VisitsApi the base state records visits with.
  toolkit::Future<backend::QuerySnapshot> readPage(int list, PageRequest page) override;
};

}  // namespace app
