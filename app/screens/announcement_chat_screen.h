#pragma once

// The announcement room: every announcement of the service as a live list, newest at the
// bottom, and for administrators a composer that posts text and image announcements.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backend/documents.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class AnnouncementChatScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
  };
  AnnouncementChatScreen() : StatefulWidget(nullptr) {}
  explicit AnnouncementChatScreen(Props p) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;

  static toolkit::RoutePtr route();
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class _AnnouncementChatScreenState final : public toolkit::State<AnnouncementChatScreen> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  toolkit::WidgetPtr _buildTextComposer(toolkit::BuildContext& context);
  // Posts a text (`text`) or an image (`imgFile`) announcement as `kind` "text" or "image" and
  // runs the list to its newest end. A failed upload or add fails it (an upload failure first
  // closes the progress dialog and says so).
  toolkit::Future<void> _sendMessage(std::string kind, std::string text = {},
                                     std::optional<std::filesystem::path> imgFile = {});
  // The image source sheet; completes when it has closed.
  toolkit::Future<void> _getImage();

  bool isComposing() const { return isComposing_; }

 private:
  toolkit::WidgetPtr buildList(toolkit::BuildContext& context);
  void sendText();

  std::shared_ptr<toolkit::TextEditingController> textController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::shared_ptr<toolkit::ScrollController> scrollController_ =
      std::make_shared<toolkit::ScrollController>();
  toolkit::Stream<backend::QuerySnapshot> announcements_;
  bool isComposing_ = false;
};

}  // namespace app
