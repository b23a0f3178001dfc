#pragma once

// The home screen's chats tab: the signed-in user's conversations, newest first, under the
// announcement room's row; an unread conversation is tinted and marked "new".

#include <memory>

#include "backend/documents.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class ConversationsTab final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
  };
  ConversationsTab() : StatefulWidget(nullptr) {}
  explicit ConversationsTab(Props p) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Opens the live query of the summaries once per state. Needs UserModel to hold the signed-in
// user and the app's navigator key mounted. Main thread only.
class ConversationsTabState final : public toolkit::State<ConversationsTab> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // Marks the summary read and opens the chat with its user, unless that user is gone (then
  // both copies of the chat are deleted). Goes on when the tab closes meanwhile.
  static toolkit::Future<void> openConversation(backend::DocumentSnapshot summary);

 private:
  toolkit::WidgetPtr buildRow(toolkit::BuildContext& context,
                              const backend::DocumentSnapshot& summary);

  toolkit::Stream<backend::QuerySnapshot> conversations_;
};

}  // namespace app
