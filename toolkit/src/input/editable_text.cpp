/*
 * The state behind a text field. It owns or borrows a controller and a focus node. build turns the
 * controller's value into an EditableConfig for the surface, wrapped in Listener, MouseRegion and
 * Focus. Keys, committed text, composing text and pointer events go through handlers that change
 * the controller with commit or select. The controller listener calls setState, so every change
 * rebuilds. Obscured text is shown as bullets, and fromShown and toShown map between shown and
 * real byte offsets. Each edit restarts the caret blink.
 */
#include "toolkit/input/editable_text.h"

#include <cmath>

#include "render_editable.h"
#include "toolkit/async/timer.h"
#include "toolkit/input/clipboard.h"
#include "toolkit/input/keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/widgets/pointer.h"

namespace toolkit {

namespace {

using input_detail::EditableConfig;
using input_detail::EditableHandle;
using input_detail::EditableSurface;

constexpr const char* kBullet = "\u2022";
// Must equal the encoded byte length of kBullet, since shown offsets are code point counts
// multiplied by it.
constexpr size_t kBulletBytes = 3;
// Presses closer than this in time and space count as one double or triple click.
constexpr auto kMultiClickTime = std::chrono::milliseconds(500);
constexpr double kMultiClickSlop = 4;

// Counts the bytes among the first upTo that are not UTF-8 continuation bytes (10xxxxxx). Example:
// "aé" is 61 C3 A9, so upTo 3 gives 2.
size_t codePointCount(const std::string& s, size_t upTo) {
  size_t n = 0;
  for (size_t i = 0; i < upTo && i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Steps forward count times with nextCharacter and stops early at the end of the string.
size_t byteOfCodePoint(const std::string& s, size_t count) {
  size_t i = 0;
  while (count > 0 && i < s.size()) {
    i = text_editing::nextCharacter(s, i);
    --count;
  }
  return i;
}

// Single-line fields keep pasted text on one line.
std::string oneLine(std::string text) {
  // A CR LF pair becomes one space, and a lone CR or LF also becomes a space. Example: "a\r\nb"
  // becomes "a b".
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += ' ';
    } else if (text[i] == '\n') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// The field's place in the gesture arena: a press on the field is not also a tap on an enclosing
// tile, and a mouse drag selects text instead of scrolling an enclosing list.
struct PressClaim final : GestureArenaMember {
  // Nothing happens on accept or reject. Joining the arena is what keeps other members from
  // winning.
  void acceptGesture(int) override {}
  void rejectGesture(int) override {}
};

class EditableTextState final : public State<EditableText> {
 public:
  void initState() override {
    attachController();
    attachFocus();
  }

  void didUpdateWidget(const EditableText& old) override {
    // The own controller survives a swap, so switching back to no controller reuses it.
    if (old.props.controller != widget().props.controller) {
      detachController();
      attachController();
    }
    if (old.props.focusNode != widget().props.focusNode) {
      detachFocus();
      attachFocus();
    }
    // Disabling a focused field gives its focus up.
    if (!widget().props.enabled && node_->hasFocus()) node_->unfocus();
  }

  void dispose() override {
    // Takes the field out of any arena it joined in pointerDown.
    if (WidgetsBinding* b = WidgetsBinding::instance()) b->gestureArena().removeMember(claim_);
    blink_.cancel();
    detachController();
    detachFocus();
  }

  WidgetPtr build(BuildContext& context) override {
    const EditableText::Props& p = widget().props;
    const DefaultTextStyle::Props& inherited = DefaultTextStyle::of(context);
    EditableConfig c;
    c.style = p.style.applyTo(inherited.style);
    c.align = p.textAlign;
    c.minLines = std::max(1, p.minLines);
    c.maxLines = p.maxLines;
    const TextEditingValue& v = controller_->value();
    if (p.obscureText) {
      // One bullet per code point. The selection is mapped the same way, and composing is not
      // shown.
      const size_t n = codePointCount(v.text, v.text.size());
      for (size_t i = 0; i < n; ++i)
        c.text += kBullet;
      // Example: for "aé" with the caret at byte 3, there are 2 code points, so the shown caret is
      // at 6.
      c.selection = {codePointCount(v.text, v.selection.base) * kBulletBytes,
                     codePointCount(v.text, v.selection.extent) * kBulletBytes};
    } else {
      c.text = v.text;
      c.selection = v.selection;
      c.composing = v.composing;
    }
    // The caret and focus look show only with primary focus while enabled.
    c.focused = node_->hasPrimaryFocus() && p.enabled;
    // A read-only field hides the caret but can still be selected.
    c.caretOn = caretOn_ && !p.readOnly;
    c.cursorColor = p.cursorColor.value_or(c.style.color);
    // The selection colour defaults to the cursor colour at 30% opacity.
    c.selectionColor = p.selectionColor.value_or(c.cursorColor.withOpacity(0.3));
    c.cursorWidth = p.cursorWidth;

    // The surface shares handle_, and box() reads handle_->box. Where box() is null, the handlers
    // fall back to text-only rules.
    WidgetPtr surface = std::make_shared<EditableSurface>(std::move(c), handle_);
    // The opaque behaviour lets presses on blank parts of the field reach the handlers.
    surface = make<Listener>({
        .onPointerDown = [this](const PointerEvent& e) { pointerDown(e); },
        .onPointerMove = [this](const PointerEvent& e) { pointerMove(e); },
        .onPointerUp = [this](const PointerEvent&) { pointerUp(); },
        .behavior = HitTestBehavior::opaque,
        .child = surface,
    });
    surface = make<MouseRegion>(
        {.cursor = p.enabled ? MouseCursor::text : MouseCursor::basic, .child = surface});
    // Keys, committed text and composing text arrive through Focus. A disabled field cannot take
    // focus.
    return make<Focus>({
        .focusNode = node_,
        .autofocus = p.autofocus && p.enabled,
        .canRequestFocus = p.enabled,
        .onKey = [this](const KeyEvent& e) { return handleKey(e); },
        .onTextInput = [this](const std::string& t) { return handleText(t); },
        .onTextComposing = [this](const std::string& t) { handleComposing(t); },
        .debugLabel = "EditableText",
        .child = surface,
    });
  }

 private:
  // --- wiring ---------------------------------------------------------------------------------

  void attachController() {
    // With no controller given, one is created the first time and kept.
    controller_ = widget().props.controller;
    if (!controller_) {
      if (!ownController_) ownController_ = std::make_shared<TextEditingController>();
      controller_ = ownController_;
    }
    // The listener id is kept so detachController can remove it.
    controllerListener_ = controller_->addListener(whenMounted([this] { setState(); }));
  }

  void detachController() {
    if (controller_) controller_->removeListener(controllerListener_);
  }

  void attachFocus() {
    node_ = widget().props.focusNode;
    if (!node_) {
      if (!ownNode_) ownNode_ = makeFocusNode({.debugLabel = "EditableText"});
      node_ = ownNode_;
    }
    focusListener_ = node_->addListener(whenMounted([this] { focusChanged(); }));
  }

  void detachFocus() {
    if (node_) node_->removeListener(focusListener_);
  }

  void focusChanged() {
    if (node_->hasPrimaryFocus()) {
      restartBlink();
    } else {
      blink_.cancel();
      caretOn_ = false;
      // Composition does not survive losing focus: keep what was typed as plain text.
      if (!controller_->value().composing.empty()) {
        TextEditingValue v = controller_->value();
        v.composing = {};
        controller_->setValue(v);
      }
    }
    setState();
  }

  // --- caret blink ----------------------------------------------------------------------------

  void restartBlink() {
    // The caret shows at once, so it is visible right after a keystroke or click.
    caretOn_ = true;
    WidgetsBinding* binding = WidgetsBinding::instance();
    if (!binding) return;
    blinkStarted_ = binding->loop().now();
    // Toggles every period. Once kCaretBlinkTimeout has passed since the restart, the caret stays
    // on and the timer is cancelled, so an idle field stops ticking.
    blink_ = Timer::periodic(binding->loop(), kCaretBlinkPeriod, whenMounted([this] {
                               WidgetsBinding* b = WidgetsBinding::instance();
                               if (!b || b->loop().now() - blinkStarted_ >= kCaretBlinkTimeout) {
                                 caretOn_ = true;
                                 blink_.cancel();
                               } else {
                                 caretOn_ = !caretOn_;
                               }
                               setState();
                             }));
  }

  // --- editing --------------------------------------------------------------------------------

  bool editable() const { return widget().props.enabled && !widget().props.readOnly; }
  // Any maxLines other than exactly 1 counts as multi-line.
  bool multiLine() const { return widget().props.maxLines != 1; }
  const std::string& text() const { return controller_->text(); }

  // A user edit: formatted, stored, reported.
  void commit(TextEditingValue proposed) {
    // The old value is kept to compare text, so selection-only changes do not fire onChanged.
    const TextEditingValue old = controller_->value();
    TextEditingValue next =
        applyFormatters(widget().props.inputFormatters, old, std::move(proposed));
    // Composition always ends with a commit.
    next.composing = {};
    controller_->setValue(std::move(next));
    restartBlink();
    if (controller_->text() != old.text && widget().props.onChanged) {
      widget().props.onChanged(controller_->text());
    }
  }

  void insert(const std::string& s) {
    const TextEditingValue& v = controller_->value();
    // Typing replaces the composing region if there is one, otherwise the selection. Example:
    // "abc" with [1,2] selected plus "X" gives "aXc".
    const TextRange range =
        v.composing.empty() ? TextRange{v.selection.start(), v.selection.end()} : v.composing;
    commit(v.replaced(range, s));
  }

  void select(TextSelection s) {
    controller_->setSelection(s);
    restartBlink();
  }

  // Moves the caret (or, with extend, the selection's moving end) to `to`.
  void moveTo(size_t to, bool extend) {
    const TextSelection& s = controller_->selection();
    // Extending keeps the base and moves only the extent.
    select(extend ? TextSelection{s.base, to} : TextSelection::collapsed(to));
  }

  void deleteRange(size_t a, size_t b) {
    if (a == b) return;
    // The ends may come in either order. Equal ends are ignored, so nothing is committed.
    commit(controller_->value().replaced({std::min(a, b), std::max(a, b)}, ""));
  }

  bool selectionCopyable() const {
    // Obscured text is never copied.
    return !widget().props.obscureText && !controller_->selection().isCollapsed();
  }

  std::string selectedText() const {
    const TextSelection& s = controller_->selection();
    // The selection is in byte offsets of the real text.
    return text().substr(s.start(), s.end() - s.start());
  }

  void copy() {
    if (selectionCopyable()) Clipboard::writeNow(selectedText());
  }

  void cut() {
    // Cutting needs a copyable selection and an editable field. A read-only field copies nothing
    // on cut.
    if (!selectionCopyable() || !editable()) return;
    Clipboard::writeNow(selectedText());
    deleteRange(controller_->selection().start(), controller_->selection().end());
  }

  void paste() {
    if (!editable()) return;
    std::optional<std::string> clip = Clipboard::readNow();
    // An unavailable or empty clipboard does nothing. Single-line fields flatten line breaks.
    if (!clip || clip->empty()) return;
    insert(multiLine() ? *clip : oneLine(*clip));
  }

  void submit() {
    // The default action is newline for multi-line fields and done for single-line ones.
    // onSubmitted fires for every action, and next also moves focus.
    const TextInputAction action = widget().props.textInputAction.value_or(
        multiLine() ? TextInputAction::newline : TextInputAction::done);
    if (widget().props.onSubmitted) widget().props.onSubmitted(text());
    if (action == TextInputAction::next) {
      if (FocusManager* m = FocusManager::maybeInstance()) m->nextFocus();
    }
  }

  // Enter always submits a single-line field. In a multi-line field it inserts a newline when the
  // action is newline or shift is held, and submits otherwise.
  void handleEnter(bool shift) {
    if (!multiLine()) {
      submit();
      return;
    }
    const TextInputAction action =
        widget().props.textInputAction.value_or(TextInputAction::newline);
    if (action == TextInputAction::newline || shift) {
      if (editable()) insert("\n");
    } else {
      submit();
    }
  }

  input_detail::RenderEditable* box() const { return handle_->box; }

  // Maps an index of the shown text (bullets when obscured) to the real text.
  size_t fromShown(size_t shown) const {
    // Divides by the bullet size to get a character count, then finds that character's real byte.
    // Example: shown 6 in "aé" is 2 characters, which is byte 3.
    if (!widget().props.obscureText) return shown;
    return byteOfCodePoint(text(), shown / kBulletBytes);
  }
  size_t toShown(size_t real) const {
    if (!widget().props.obscureText) return real;
    return codePointCount(text(), real) * kBulletBytes;
  }

  bool handleKey(const KeyEvent& e) {
    // Key-ups and Alt or Meta chords are left for ancestors.
    if (e.kind == KeyEventKind::up) return false;
    const bool shift = e.modifiers & kModifierShift;
    const bool ctrl = e.modifiers & kModifierControl;
    if (e.modifiers & (kModifierAlt | kModifierMeta)) return false;
    const std::string& t = text();
    const TextSelection sel = controller_->selection();
    using namespace text_editing;
    switch (e.keyCode) {
      case keys::left:
        // With a selection and no shift, the caret collapses to that edge without moving further.
        if (!shift && !sel.isCollapsed()) {
          moveTo(sel.start(), false);
        } else {
          moveTo(ctrl ? previousWordStart(t, sel.extent) : previousCharacter(t, sel.extent), shift);
        }
        return true;
      case keys::right:
        if (!shift && !sel.isCollapsed()) {
          moveTo(sel.end(), false);
        } else {
          moveTo(ctrl ? nextWordEnd(t, sel.extent) : nextCharacter(t, sel.extent), shift);
        }
        return true;
      case keys::up:
      case keys::down: {
        // Left unhandled in single-line fields or with ctrl, so ancestors can use these keys.
        if (!multiLine() || ctrl) return false;
        const int dir = e.keyCode == keys::up ? -1 : 1;
        std::optional<size_t> to =
            box() ? box()->verticalMove(toShown(sel.extent), dir) : std::nullopt;
        // With no line in that direction or no render box, the caret goes to the start or end of
        // the text.
        moveTo(to ? fromShown(*to) : (dir < 0 ? 0 : t.size()), shift);
        return true;
      }
      case keys::home:
      case keys::end: {
        const bool toStart = e.keyCode == keys::home;
        size_t to = toStart ? 0 : t.size();
        // Ctrl goes to the text ends. Otherwise the caret goes to the visual line's ends, or the
        // logical line's ends when there is no box.
        if (!ctrl) {
          if (box()) {
            const TextRange line = box()->visualLine(toShown(sel.extent));
            to = fromShown(toStart ? line.start : line.end);
          } else {
            to = toStart ? lineStart(t, sel.extent) : lineEnd(t, sel.extent);
          }
        }
        moveTo(to, shift);
        return true;
      }
      case keys::backspace:
        // Consumed even when read-only, so the key does not reach ancestors.
        if (!editable()) return true;
        if (!sel.isCollapsed()) {
          deleteRange(sel.start(), sel.end());
        } else {
          deleteRange(ctrl ? previousWordStart(t, sel.extent) : previousCharacter(t, sel.extent),
                      sel.extent);
        }
        return true;
      case keys::del:
        // Shift+Del cuts. Below, Ctrl+Insert copies and Shift+Insert pastes.
        if (shift && !ctrl) {
          cut();
          return true;
        }
        if (!editable()) return true;
        if (!sel.isCollapsed()) {
          deleteRange(sel.start(), sel.end());
        } else {
          deleteRange(sel.extent, ctrl ? nextWordEnd(t, sel.extent) : nextCharacter(t, sel.extent));
        }
        return true;
      case keys::insert:
        if (ctrl && !shift) copy();
        if (shift && !ctrl) paste();
        // Consumed only when exactly one of ctrl and shift is held.
        return ctrl != shift;
      case keys::enter:
        // Ctrl+Enter is left for ancestors.
        if (ctrl) return false;
        handleEnter(shift);
        return true;
      default:
        break;
    }
    // Ctrl+Shift combinations fall through unconsumed.
    if (ctrl && !shift) {
      switch (e.keyCode) {
        case keys::a:
          select({0, t.size()});
          return true;
        case keys::c:
          copy();
          return true;
        case keys::x:
          cut();
          return true;
        case keys::v:
          paste();
          return true;
        default:
          break;
      }
    }
    return false;
  }

  bool handleText(const std::string& input) {
    // Returns true even when not editable, so the text is not delivered elsewhere.
    if (!editable()) return true;
    std::string clean;
    for (char ch : input) {
      // Control characters come as key events; stray ones in committed text are dropped.
      if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) clean += ch;
    }
    if (!clean.empty()) insert(clean);
    return true;
  }

  void handleComposing(const std::string& composing) {
    if (!editable()) return;
    TextEditingValue v = controller_->value();
    // The platform also reports an end of composition when none was going on; that must not
    // delete the selection.
    if (composing.empty() && v.composing.empty()) return;
    // The composing text replaces the previous composing region, or the selection if there is
    // none, and then becomes the new region. Example: "ab" with the caret at 2 and composing "ka"
    // gives "abka" with composing [2,4]. An empty string removes the old composing text.
    const TextRange range =
        v.composing.empty() ? TextRange{v.selection.start(), v.selection.end()} : v.composing;
    TextEditingValue next = v.replaced(range, composing);
    const size_t start = std::min(range.start, range.end);
    next.composing = composing.empty() ? TextRange{} : TextRange{start, start + composing.size()};
    controller_->setValue(std::move(next));
    restartBlink();
  }

  // --- pointer --------------------------------------------------------------------------------

  void pointerDown(const PointerEvent& e) {
    // Only primary-button presses on an enabled field count.
    if (!widget().props.enabled || !(e.buttons & kPrimaryButton)) return;
    if (WidgetsBinding* b = WidgetsBinding::instance()) {
      // As the innermost member the field wins a press that ends as a tap; a mouse press it
      // claims at once, while a touch drag is left to an enclosing scroll view.
      b->gestureArena().add(e.device, claim_);
      if (e.deviceKind == PointerDeviceKind::mouse)
        b->gestureArena().resolve(e.device, claim_, true);
    }
    mouseDrag_ = e.deviceKind == PointerDeviceKind::mouse;
    node_->requestFocus();
    const auto now = e.timeStamp;
    const Offset d{e.position.dx - lastDownPosition_.dx, e.position.dy - lastDownPosition_.dy};
    const bool near = std::hypot(d.dx, d.dy) <= kMultiClickSlop;
    // Counts cycle 1, 2, 3, 1 for presses close in time and space. Example: a fourth quick press
    // after a triple gives 3 % 3 + 1 = 1.
    clicks_ = (clicks_ > 0 && near && now - lastDownTime_ <= kMultiClickTime) ? clicks_ % 3 + 1 : 1;
    lastDownTime_ = now;
    lastDownPosition_ = e.position;
    dragging_ = true;
    // Without a render box, the press puts the caret at the end.
    const size_t at = box() ? fromShown(box()->indexAt(e.localPosition)) : text().size();
    if (clicks_ == 1) {
      moveTo(at, (e.modifiers & kModifierShift) != 0);
    } else if (clicks_ == 2 && !widget().props.obscureText) {
      const TextRange w = text_editing::wordAt(text(), at);
      select({w.start, w.end});
    } else {
      select({text_editing::lineStart(text(), at), text_editing::lineEnd(text(), at)});
    }
  }

  void pointerMove(const PointerEvent& e) {
    // Drag-selecting needs a mouse, a single press, the primary button held and a render box.
    if (!dragging_ || !mouseDrag_ || clicks_ != 1 || !(e.buttons & kPrimaryButton) || !box()) {
      return;
    }
    moveTo(fromShown(box()->indexAt(e.localPosition)), true);
  }

  void pointerUp() {
    if (!dragging_) return;
    dragging_ = false;
    // Fires on every release after a press the field took, including the end of a drag.
    if (widget().props.onTap) widget().props.onTap();
  }

  std::shared_ptr<TextEditingController> ownController_;
  std::shared_ptr<TextEditingController> controller_;
  int controllerListener_ = 0;
  FocusNodePtr ownNode_;
  FocusNodePtr node_;
  int focusListener_ = 0;
  std::shared_ptr<EditableHandle> handle_ = std::make_shared<EditableHandle>();

  Timer blink_;
  TimePoint blinkStarted_{};
  bool caretOn_ = false;

  PressClaim claim_;
  // Compared with the next press's timestamp to detect multi-clicks.
  std::chrono::microseconds lastDownTime_{0};
  Offset lastDownPosition_{};
  int clicks_ = 0;
  bool dragging_ = false;
  bool mouseDrag_ = false;  // touch drags scroll instead of selecting
};

}  // namespace

std::unique_ptr<StateBase> EditableText::createState() const {
  return std::make_unique<EditableTextState>();
}

}  // namespace toolkit
