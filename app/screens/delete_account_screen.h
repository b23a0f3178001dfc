#pragma once

// The page an account deletion runs under: the spinner with "deleting your account", no app
// bar and no way out. It deletes the signed-in user's files and records once, signs out and
// then leaves the sign-in screen as the only route, whatever a step of the deletion met.

#include <memory>

#include "toolkit/widgets/framework/state.h"

namespace app {

class DeleteAccountScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit DeleteAccountScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel bound and holding the user to delete. Main thread only.
class DeleteAccountScreenState final : public toolkit::State<DeleteAccountScreen> {
 public:
  // Starts the deletion, once per state.
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
};

}  // namespace app
