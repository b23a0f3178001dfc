#pragma once

// The announcement of a match, shown right after a like was returned: the matched user's photo
// and first name over the whole window, with a way straight into a chat.

#include "models/user.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

class ItsMatchDialog final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    User user{};  // the matched user
  };
  explicit ItsMatchDialog(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

// Opens ItsMatchDialog for `user` on the app's navigator, closed by a tap outside; does
// nothing while the navigator is not mounted. Main thread only.
void showItsMatchDialog(User user);

}  // namespace app
