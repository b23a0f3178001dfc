#pragma once

// One message of a one-to-one chat: the sender's round photo beside a bubble of text or an
// image thumbnail, with the message's time under the bubble. Own messages sit at the right.

#include <optional>
#include <string>
#include <string_view>

#include "backend/value.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

// A round photo loaded from a download link on a colour; a link that cannot be loaded leaves
// the colour and only writes the debug log.
class ChatAvatar final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string photoLink{};  // empty: the plain circle with `child`
    double radius = 20;
    std::optional<toolkit::Color> backgroundColor{};  // unset: the primary colour
    toolkit::WidgetPtr child{};                       // over the circle, e.g. an initial
  };
  explicit ChatAvatar(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

class ChatMessage final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    bool isUserSender = false;  // the signed-in user sent it
    std::string userPhotoLink{};
    bool isImage = false;
    std::string imageLink{};  // may be empty
    std::string messageText{};
    std::string timeText{};
  };
  explicit ChatMessage(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // The side of the thumbnail of an image message.
  static constexpr double kThumbnailSize = 200;
};

// One message document of a chat as the bubble shows it; a missing or mistyped field reads as
// the empty text.
struct ChatLine {
  std::string senderId;   // "user_id"
  std::string type;       // "message_type"
  std::string text;       // "message_text"
  std::string imageLink;  // "message_img_link"
  std::string timeText;   // "timestamp" as a relative time
};
ChatLine readChatLine(const backend::Map& data);

// The text field `key`, or the empty text when it is missing or not a text.
std::string textField(const backend::Map& data, std::string_view key);
// How long ago the timestamp field `key` was, in English; a missing or pending (null) time
// reads as now.
std::string relativeTimeText(const backend::Map& data, std::string_view key);

// The colour of another user's bubble: the theme's highest surface container at `alpha`
// (0..255) of full opacity.
toolkit::Color otherBubbleColor(toolkit::BuildContext& context, int alpha);

}  // namespace app
