#pragma once

// What the chat screens share at their bottom edge and around their images: the composer row
// (buttons, a borderless field of one to four lines, the send button), the image source sheet
// opened as a transparent modal sheet, and the full-screen view of an image.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/future.h"
#include "toolkit/input/editable_text.h"
#include "toolkit/input/focus.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/painting/color.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

class ChatComposer final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::WidgetList leading{};  // buttons before the field
    std::shared_ptr<toolkit::TextEditingController> controller{};
    toolkit::FocusNodePtr focusNode{};
    std::string hint{};
    // Unset: Enter breaks the line. An action: Enter submits and Shift+Enter breaks the line.
    std::optional<toolkit::TextInputAction> textInputAction{};
    std::function<void(const std::string&)> onChanged{};
    std::function<void(const std::string&)> onSubmitted{};
    std::function<void()> onSend{};                 // unset: the send button is disabled
    std::optional<toolkit::Color> disabledColor{};  // unset: the on-surface colour at 60 %
    toolkit::EdgeInsets padding = toolkit::EdgeInsets::all(4);
  };
  explicit ChatComposer(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

// The composer's camera button (the app's camera pictogram, 20 px).
toolkit::WidgetPtr cameraButton(std::function<void()> onPressed);

// Opens the image source sheet over `context`'s navigator; `onPicked` gets each picked file and
// the sheet's handle (the caller closes the sheet once it has used the file). Completes when
// the sheet has closed; at once when no image picker is bound.
toolkit::Future<void> openImageSheet(
    toolkit::BuildContext& context,
    std::function<void(const std::filesystem::path& file, toolkit::RouteHandle sheet)> onPicked);

// Pushes the full-screen view of the image at `link` on `context`'s navigator.
void pushFullImage(toolkit::BuildContext& context, std::string link);

}  // namespace app
