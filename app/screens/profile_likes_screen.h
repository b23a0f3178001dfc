#pragma once

// Who liked the signed-in user and whom the signed-in user liked, one direction at a time,
// each with its own pages; the switch in the header row changes the direction shown.

#include <memory>
#include <optional>

#include "api/likes_api.h"
#include "screens/people_list.h"

namespace app {

class ProfileLikesScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit ProfileLikesScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class ProfileLikesScreenState final : public PeopleListState {
 public:
  ProfileLikesScreenState();
  // The direction shown: true for the people who liked the signed-in user.
  bool likedState() const { return shownList() == kLikedMe; }
  // The direction switch: shows the other direction's list; nothing is read again.
  void handleClick();

  static constexpr int kLikedMe = 0;
  static constexpr int kLiked = 1;

 protected:
  toolkit::Future<backend::QuerySnapshot> readPage(int list, PageRequest page) override;
  toolkit::WidgetPtr headerAction(toolkit::BuildContext& context) override;

 private:
  std::optional<LikesApi> likesApi_;
};

}  // namespace app
