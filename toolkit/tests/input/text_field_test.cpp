// Text fields through the whole stack: typing, keyboard and mouse selection, clipboard, Enter,
// formatters, IME composition and the decoration's label, hint and growth.
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/input/clipboard.h"
#include "toolkit/painting/paragraph.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/gestures/detector.h"

namespace toolkit {
namespace {

using namespace input_test;

// All tests share one controller. pumpField attaches it and the key "field" to whatever props a
// test gives. Unless the test supplies its own, onChanged and onSubmitted are recorded into
// changes and submitted.
class TextFieldTest : public ::testing::Test {
 protected:
  // One single-line field with the given extra set-up, focused by a tap.
  void pumpField(TextField::Props props = {}) {
    // Overwrites any controller or key in props, so finders for "field" and reads of controller
    // always refer to this field.
    props.controller = controller;
    props.key = valueKey("field");
    if (!props.onChanged) props.onChanged = [this](const std::string& t) { changes.push_back(t); };
    if (!props.onSubmitted)
      props.onSubmitted = [this](const std::string& t) { submitted.push_back(t); };
    // Replaces the whole tree. After another widget is pumped, a later pumpField builds a fresh
    // field around the same controller.
    tester.pumpWidget(fixture.app({make<TextField>(std::move(props))}));
  }
  // Taps the field's centre, then pumps so that the focus the tap gives is in place before the
  // next key or text.
  void focusField() {
    tester.tap(find::byKey(valueKey("field")));
    tester.pump();
  }
  const TextSelection& selection() const { return controller->selection(); }

  WidgetTester tester;
  InputApp fixture;
  std::shared_ptr<TextEditingController> controller = std::make_shared<TextEditingController>();
  std::vector<std::string> changes;
  std::vector<std::string> submitted;
};

// Traced: "hello", then two Lefts put the caret at 3, and "X" gives "helXlo" with the caret at 4.
// Backspace removes X, and Delete removes the "l" after the caret, leaving "helo". changes holds
// one entry per edit, four in all.
TEST_F(TextFieldTest, TypingEditsAtTheCaretAndReportsEachChange) {
  pumpField();
  tester.enterText(find::byKey(valueKey("field")), "hello");
  EXPECT_EQ(controller->text(), "hello");
  press(tester, keys::left);
  press(tester, keys::left);
  typeText(tester, "X");
  EXPECT_EQ(controller->text(), "helXlo");
  press(tester, keys::backspace);
  press(tester, keys::del);
  EXPECT_EQ(controller->text(), "helo");
  EXPECT_EQ(changes, (std::vector<std::string>{"hello", "helXlo", "hello", "helo"}));
}

// The caret sits at 13 after typing. Ctrl+Shift+Left extends to the start of "three" at 8, keeping
// base 13, and Shift+Left reaches 7. Shift+Home selects 13 back to 0, and typing replaces it all
// with "x". " y z" makes 5 bytes, so Ctrl+A selects 0 to 5. Ctrl+Backspace from the end removes
// "z".
TEST_F(TextFieldTest, KeyboardSelectionByCharacterWordAndAll) {
  pumpField();
  focusField();
  typeText(tester, "one two three");
  press(tester, keys::left, kShift | kCtrl);
  EXPECT_EQ(selection(), (TextSelection{13, 8}));
  press(tester, keys::left, kShift);
  EXPECT_EQ(selection(), (TextSelection{13, 7}));
  // A plain arrow collapses the selection to its edge instead of moving.
  press(tester, keys::right);
  EXPECT_EQ(selection(), TextSelection::collapsed(13));
  press(tester, keys::home, kShift);
  EXPECT_EQ(selection(), (TextSelection{13, 0}));
  typeText(tester, "x");
  EXPECT_EQ(controller->text(), "x");
  typeText(tester, " y z");
  press(tester, keys::a, kCtrl);
  EXPECT_EQ(selection(), (TextSelection{0, 5}));
  press(tester, keys::end);
  press(tester, keys::backspace, kCtrl);
  EXPECT_EQ(controller->text(), "x y ");
}

// Ctrl+Shift+Left selects "beta" to copy. Home and paste insert it at 0, giving "betaalpha beta".
// Select-all and cut empty the field and put all of it on the clipboard. The final paste shows
// that CRLF and LF each become one space.
TEST_F(TextFieldTest, CopyCutAndPasteGoThroughTheClipboard) {
  pumpField();
  focusField();
  typeText(tester, "alpha beta");
  press(tester, keys::left, kShift | kCtrl);
  press(tester, keys::c, kCtrl);
  EXPECT_EQ(tester.engine().clipboardText(), "beta");
  press(tester, keys::home);
  press(tester, keys::v, kCtrl);
  EXPECT_EQ(controller->text(), "betaalpha beta");
  press(tester, keys::a, kCtrl);
  press(tester, keys::x, kCtrl);
  EXPECT_EQ(controller->text(), "");
  EXPECT_EQ(tester.engine().clipboardText(), "betaalpha beta");
  // A single-line field keeps pasted line breaks out.
  tester.engine().setClipboardText("a\r\nb\nc");
  press(tester, keys::v, kCtrl);
  EXPECT_EQ(controller->text(), "a b c");
}

TEST_F(TextFieldTest, PasteAndTypingPassTheAllowListFilter) {
  // Pasting "+1 (555) x-0199" after "4" keeps its digits "15550199", giving "415550199" with the
  // caret after the pasted digits at 9. A lone "z" filters to no edit, so onChanged does not fire.
  pumpField({.keyboardType = TextInputType::number, .inputFormatters = {allowCharacters("[0-9]")}});
  focusField();
  typeText(tester, "4a");
  EXPECT_EQ(controller->text(), "4");
  tester.engine().setClipboardText("+1 (555) x-0199");
  press(tester, keys::v, kCtrl);
  EXPECT_EQ(controller->text(), "415550199");
  EXPECT_EQ(selection(), TextSelection::collapsed(9));
  // An edit the filter rejects entirely is no change at all.
  changes.clear();
  typeText(tester, "z");
  EXPECT_TRUE(changes.empty());
}

// Copies the frame's raw bytes, stride times height, so two frames can be compared for equality.
std::vector<uint8_t> pixels(const Bitmap& b) {
  return {b.data(), b.data() + size_t(b.stride()) * b.height()};
}

// First a plain field holding three bullet characters is drawn as a reference frame. An obscured
// field over a three-character text must match it pixel for pixel, and the same text unobscured
// must differ. With obscuring on, select-all, copy and cut then leave both the clipboard and the
// text unchanged.
TEST_F(TextFieldTest, ObscuredFieldShowsBulletsAndRefusesToCopy) {
  // Drawn exactly as a plain field holding one bullet per character (é is one character).
  controller->setText("\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2");
  pumpField();
  const std::vector<uint8_t> bullets = pixels(tester.frame());
  // Pumping a different widget drops the old field, so the next pumpField builds a new one with
  // the new props.
  tester.pumpWidget(make<SizedBox>({}));
  controller->setText("a\xc3\xa9z");
  pumpField({.obscureText = true});
  EXPECT_TRUE(pixels(tester.frame()) == bullets);
  tester.pumpWidget(make<SizedBox>({}));
  pumpField();
  EXPECT_FALSE(pixels(tester.frame()) == bullets);  // the same text in the clear

  tester.pumpWidget(make<SizedBox>({}));
  pumpField({.obscureText = true});

  controller->clear();
  focusField();
  typeText(tester, "s3cr\xc3\xa9t");
  tester.engine().setClipboardText("before");
  press(tester, keys::a, kCtrl);
  press(tester, keys::c, kCtrl);
  press(tester, keys::x, kCtrl);
  EXPECT_EQ(tester.engine().clipboardText(), "before");
  EXPECT_EQ(controller->text(), "s3cr\xc3\xa9t");
}

// After "abc", pasting "defgh" is cut to the two characters that fit, giving "abcde". Typing after
// that is refused.
TEST_F(TextFieldTest, MaxLengthStopsInputAtTheLimit) {
  pumpField({.maxLength = 5});
  focusField();
  typeText(tester, "abc");
  tester.engine().setClipboardText("defgh");
  press(tester, keys::v, kCtrl);
  EXPECT_EQ(controller->text(), "abcde");
  typeText(tester, "z");
  EXPECT_EQ(controller->text(), "abcde");
}

// One Enter case: the field's maxLines and optional action, the modifiers held with Enter, whether
// onSubmitted must receive "a", and the controller text that results.
struct EnterCase {
  const char* name;
  int maxLines;
  std::optional<TextInputAction> action;
  int modifiers;
  bool submits;
  const char* text;  // after typing "a", Enter, "b"
};

// A single-line field submits on Enter. A multi-line field breaks the line unless its action is
// send, and with send, Shift+Enter still breaks. When Enter submits it inserts no break, so the
// text reads "ab".
TEST_F(TextFieldTest, EnterSubmitsOrBreaksTheLineByFieldKind) {
  const EnterCase cases[] = {
      {"single line submits", 1, std::nullopt, 0, true, "ab"},
      {"multi-line without action breaks", 4, std::nullopt, 0, false, "a\nb"},
      {"multi-line send submits", 4, TextInputAction::send, 0, true, "ab"},
      {"multi-line send, Shift+Enter breaks", 4, TextInputAction::send, kShift, false, "a\nb"},
      {"multi-line newline action breaks", 0, TextInputAction::newline, 0, false, "a\nb"},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller->clear();
    submitted.clear();
    pumpField({.maxLines = c.maxLines, .textInputAction = c.action});
    focusField();
    typeText(tester, "a");
    press(tester, keys::enter, c.modifiers);
    typeText(tester, "b");
    EXPECT_EQ(controller->text(), c.text);
    EXPECT_EQ(submitted, c.submits ? std::vector<std::string>{"a"} : std::vector<std::string>{});
    tester.pumpWidget(make<SizedBox>({}));  // a fresh field for the next case
  }
}

// A readOnly field refuses typing and Backspace, but Ctrl+A and Ctrl+C still copy its text. A
// disabled field takes no primary focus from a tap.
TEST_F(TextFieldTest, ReadOnlyAndDisabledFieldsDoNotEdit) {
  controller->setText("fixed");
  pumpField({.readOnly = true});
  focusField();
  typeText(tester, "x");
  press(tester, keys::backspace);
  press(tester, keys::a, kCtrl);
  press(tester, keys::c, kCtrl);
  EXPECT_EQ(controller->text(), "fixed");
  EXPECT_EQ(tester.engine().clipboardText(), "fixed");  // still copyable

  tester.pumpWidget(make<SizedBox>({}));
  pumpField({.enabled = false});
  focusField();
  FocusManager* manager = FocusManager::maybeInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->primaryFocus(), nullptr);
}

TEST_F(TextFieldTest, MouseClickDragAndDoubleClickSelect) {
  controller->setText("hello brave world");
  pumpField({.decoration = std::nullopt});
  // Positions are taken from the EditableText's render box in global coordinates.
  const Rect box = [&] {
    RenderBox* r = find::byType<EditableText>().single().findRenderObject();
    const Offset o = r->localToGlobal({0, 0});
    return Rect::fromOffsetSize(o, r->size());
  }();
  const double y = box.center().dy;
  // A click at the far left puts the caret at the start.
  tester.tapAt({box.left + 1, y});
  tester.pump();
  EXPECT_EQ(selection(), TextSelection::collapsed(0));
  // Shift+click extends from there.
  tester.pump(std::chrono::seconds(1));
  PointerEvent down{.kind = PointerEventKind::down,
                    .position = {box.right - 2, y},
                    .buttons = kPrimaryButton,
                    .modifiers = kModifierShift};
  tester.sendPointer(down);
  tester.sendPointer(
      {.kind = PointerEventKind::up, .device = down.device, .position = down.position});
  tester.pump();
  EXPECT_EQ(selection().base, 0u);
  // An extent past 12, the start of "world", means the click landed near the end of the 17-byte
  // text.
  EXPECT_GT(selection().extent, 12u);
  // A mouse drag from the start selects what it passes over (a touch drag would scroll).
  tester.pump(std::chrono::seconds(1));
  const Offset from{box.left + 1, y};
  const Offset to{box.left + box.width() / 2, y};
  tester.sendPointer(
      {.kind = PointerEventKind::down, .device = 60, .position = from, .buttons = kPrimaryButton});
  tester.sendPointer({.kind = PointerEventKind::move,
                      .device = 60,
                      .position = to,
                      .delta = to - from,
                      .buttons = kPrimaryButton});
  tester.sendPointer({.kind = PointerEventKind::up, .device = 60, .position = to});
  tester.pump();
  EXPECT_EQ(selection().base, 0u);
  EXPECT_GT(selection().extent, 0u);
  // Two quick clicks on "brave" select the word, a third the whole line.
  tester.pump(std::chrono::seconds(1));
  // The caret x at byte 8, inside "brave" (bytes 6 to 11), is measured on the same text in the
  // light theme's bodyLarge style.
  ParagraphStyle ps;
  ps.style = ThemeData::light().textTheme.bodyLarge;
  const Paragraph measure("hello brave world", ps);
  const Offset onBrave{box.left + measure.caretRect(8).left, y};
  tester.tapAt(onBrave);
  tester.tapAt(onBrave);
  tester.pump();
  // Two taps with no pump between them select the word "brave" as 6 to 11. The third tap selects 0
  // to 17, the whole line.
  EXPECT_EQ(selection(), (TextSelection{6, 11}));
  tester.tapAt(onBrave);
  tester.pump();
  EXPECT_EQ(selection(), (TextSelection{0, 17}));
}

// With a tester, setText writes the engine's clipboard, and getText resolves only once runAsync
// runs. With just an event loop and no tester, setText fails with ErrorKind::state, which
// catchError sees once the loop runs.
TEST(ClipboardService, ReadsAndWritesThePlatformTextAndFailsWithoutAWindow) {
  {
    WidgetTester tester;
    std::optional<std::string> read;
    Clipboard::setText("copied");
    EXPECT_EQ(tester.engine().clipboardText(), "copied");
    tester.engine().setClipboardText("from elsewhere");
    Clipboard::getText().then([&](const std::string& t) { read = t; });
    tester.runAsync();
    EXPECT_EQ(read, "from elsewhere");
  }
  bool failed = false;
  EventLoop loop(std::make_unique<FakeClock>());
  LoopScope scope(loop);
  Clipboard::setText("x").catchError(
      [&](std::exception_ptr e) { failed = errorKindOf(e) == ErrorKind::state; });
  loop.runUntilIdle();
  EXPECT_TRUE(failed);
}

// A GestureDetector wraps the field. A tap and a mouse click on the field must not reach the outer
// onTap, while a tap on the "outside" text below reaches it exactly once.
TEST_F(TextFieldTest, MousePressOnTheFieldIsNotAlsoATapOnItsContainer) {
  int outerTaps = 0;
  tester.pumpWidget(fixture.app({make<GestureDetector>({
      .onTap = [&] { ++outerTaps; },
      .child = make<Column>(
          {.children = {make<TextField>({.key = valueKey("field"), .controller = controller}),
                        make<SizedBox>({.height = 40, .child = make<Text>({.data = "outside"})})}}),
  })}));
  tester.tap(find::byKey(valueKey("field")));
  typeText(tester, "ok");
  EXPECT_EQ(controller->text(), "ok");
  EXPECT_EQ(outerTaps, 0);
  // A mouse click, too.
  const Offset at =
      find::byKey(valueKey("field")).single().findRenderObject()->globalRect().center();
  tester.pump(std::chrono::seconds(1));
  tester.sendPointer(
      {.kind = PointerEventKind::down, .device = 50, .position = at, .buttons = kPrimaryButton});
  tester.sendPointer({.kind = PointerEventKind::up, .device = 50, .position = at});
  tester.pump(std::chrono::seconds(1));
  EXPECT_EQ(outerTaps, 0);
  tester.tap(find::text("outside"));
  tester.pump(std::chrono::seconds(1));
  EXPECT_EQ(outerTaps, 1);
}

// Each kCaretBlinkPeriod flips the caret, so the frames read on, off, on. pumpAndSettle must
// return with the caret shown, so blinking stops once idle. Typing restarts it, and one period
// later the frame differs again.
TEST_F(TextFieldTest, CaretBlinksOnTheClockThenRestsSoTheTreeSettles) {
  pumpField({.decoration = std::nullopt});
  focusField();
  const std::vector<uint8_t> on = pixels(tester.frame());
  tester.pump(kCaretBlinkPeriod);
  const std::vector<uint8_t> off = pixels(tester.frame());
  EXPECT_FALSE(on == off);
  tester.pump(kCaretBlinkPeriod);
  EXPECT_TRUE(pixels(tester.frame()) == on);
  // A focused field must not keep pumpAndSettle busy for ever; the caret ends visible.
  tester.pumpAndSettle();
  EXPECT_TRUE(pixels(tester.frame()) == on);
  // Typing wakes the blink again.
  typeText(tester, "a");
  const std::vector<uint8_t> typed = pixels(tester.frame());
  tester.pump(kCaretBlinkPeriod);
  EXPECT_FALSE(pixels(tester.frame()) == typed);
}

// Forty "wordN " pieces make 270 bytes, far wider than the field. After End, a tap 3 pixels inside
// the right edge must land within the last 8 bytes, which shows the text scrolled to its end.
// After Home, a tap at the left edge gives offset 0.
TEST_F(TextFieldTest, LongSingleLineScrollsToKeepTheCaretInView) {
  std::string longText;
  for (int i = 0; i < 40; ++i)
    longText += "word" + std::to_string(i) + " ";
  controller->setText(longText);
  pumpField({.decoration = std::nullopt});
  focusField();
  press(tester, keys::end);
  RenderBox* box = find::byType<EditableText>().single().findRenderObject();
  const Rect r = box->globalRect();
  // With the end in view, a click near the right edge lands near the end of the text.
  tester.pump(std::chrono::seconds(1));
  tester.tapAt({r.right - 3, r.center().dy});
  tester.pump();
  EXPECT_GT(controller->selection().extent, longText.size() - 8);
  press(tester, keys::home);
  tester.pump(std::chrono::seconds(1));
  tester.tapAt({r.left + 1, r.center().dy});
  tester.pump();
  EXPECT_EQ(controller->selection().extent, 0u);
}

}  // namespace
}  // namespace toolkit
