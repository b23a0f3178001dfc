// EditableText: the bare editing surface under a text field. It shows the controller's text
// with caret, selection and IME composing underline, takes keyboard focus through a FocusNode,
// and edits with the keyboard (arrows, Home/End, Ctrl+arrows by word, Ctrl+A, Backspace/Delete,
// Ctrl+C/X/V through the clipboard), the mouse (click, drag, double-click, Shift+click) and the
// IME. Decoration (border, label, hint) is TextField's job. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/input/focus.h"
#include "toolkit/input/input_formatter.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

// What the on-screen keyboard of a touch platform would show; on this desktop it is a hint kept
// for the embedder (and decides nothing about what may be typed: use formatters for that).
enum class TextInputType { text, multiline, number, phone, emailAddress, url, visiblePassword };

// The action Enter stands for. `newline` in a multi-line field inserts a line break; any other
// action submits (in a multi-line field Shift+Enter then inserts the line break).
enum class TextInputAction { unspecified, done, go, search, send, next, newline };

// How long the caret keeps blinking after the last edit or caret move; it then stays on, so a
// focused field does not keep the window busy forever.
inline constexpr Duration kCaretBlinkTimeout = std::chrono::seconds(10);
inline constexpr Duration kCaretBlinkPeriod = std::chrono::milliseconds(500);

class EditableText final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    // Unset: the field keeps a controller of its own (read it through onChanged).
    std::shared_ptr<TextEditingController> controller{};
    // Unset: the field keeps its own node.
    FocusNodePtr focusNode{};
    // Merged over the surrounding DefaultTextStyle.
    TextStyleOverride style{};
    TextAlign textAlign = TextAlign::start;
    std::optional<Color> cursorColor{};     // unset: the style's colour
    std::optional<Color> selectionColor{};  // unset: the cursor colour at 30 %
    double cursorWidth = 2;
    // Lines shown: at least minLines, growing with the text up to maxLines (0: no limit), then
    // scrolling. maxLines 1 is a single-line field that never wraps and scrolls sideways.
    int minLines = 1;
    int maxLines = 1;
    bool obscureText = false;  // shows bullets; copy and cut are refused
    bool readOnly = false;     // selectable and copyable, not editable
    bool autofocus = false;
    bool enabled = true;  // disabled: neither focusable nor editable
    TextInputType keyboardType = TextInputType::text;
    std::optional<TextInputAction> textInputAction{};  // unset: newline when multi-line, else done
    std::vector<TextInputFormatter> inputFormatters{};
    // After every change of the text by the user (not by the controller's owner).
    std::function<void(const std::string&)> onChanged{};
    // Enter (the submit action) with the current text.
    std::function<void(const std::string&)> onSubmitted{};
    // A press on the field (after it took focus).
    std::function<void()> onTap{};
  };
  explicit EditableText(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
