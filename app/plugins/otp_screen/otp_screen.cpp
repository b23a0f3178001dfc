/*
 * A full-screen code entry. Taps on a drawn keypad fill kOtpLength boxes from left to right, and
 * the tap that fills the last box locks input and sends the joined digits to the required
 * validateOtp callback. While the check runs, taps and backspace are ignored and a spinner shows.
 * The answer decides what follows: an absent answer hands the context to routeCallback, then
 * clears the boxes if the screen is still mounted; a non-empty message is logged and clears them;
 * an empty one keeps them. A failure unlocks the keypad, empties the boxes and goes to the loop's
 * uncaught-error handler.
 */
#include "plugins/otp_screen/otp_screen.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "toolkit/async/event_loop.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/controls/progress.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

namespace {

// Keys are square, with a side of a quarter of the keypad's height kept between kMinKeySide and
// kKeySide; kKeyGap sets the free width shared out around the three columns.
constexpr double kKeySide = 80;
constexpr double kMinKeySide = 44;  // still a comfortable pointer target
constexpr double kKeyGap = 48;
constexpr double kBoxWidth = 35;
constexpr double kBoxHeight = 45;

}  // namespace

std::shared_ptr<const OtpScreen> OtpScreen::withGradientBackground(GradientProps p) {
  return std::make_shared<const OtpScreen>(std::move(p));
}

// Rejecting a missing validateOtp here lets validate() call it without a check.
OtpScreen::OtpScreen(GradientProps p) : StatefulWidget(p.key), props(std::move(p)) {
  if (!props.validateOtp) throw std::invalid_argument("OtpScreen needs a validate callback");
}

std::unique_ptr<StateBase> OtpScreen::createState() const {
  return std::make_unique<OtpScreenState>();
}

// Fills the first empty box, and filling index kOtpLength - 1 marks the code complete. Example:
// with boxes 1 and 2 filled and the rest empty, a tap on 5 fills the third box and nothing is
// sent. When every box is already full (after an empty answer), a tap only records _currentDigit.
void OtpScreenState::_setCurrentDigit(int digit) {
  // One validation at a time: a code typed over a running check would start a second one.
  if (loading_) return;
  bool completed = false;
  setState([&] {
    _currentDigit = digit;
    for (int i = 0; i < OtpScreen::kOtpLength; ++i) {
      // The optional's presence, not its value, marks a filled box, so a typed 0 counts as filled.
      if (otpValues_[i]) continue;
      otpValues_[i] = digit;
      completed = i == OtpScreen::kOtpLength - 1;
      break;
    }
    if (completed) loading_ = true;
  });
  // Runs after setState, so the lock and the spinner are already set when the callback starts.
  if (completed) validate();
}

// Empties the last filled box; with no box filled it changes nothing.
void OtpScreenState::backspace() {
  if (loading_) return;
  setState([&] {
    for (int i = OtpScreen::kOtpLength - 1; i >= 0; --i) {
      if (!otpValues_[i]) continue;
      otpValues_[i].reset();
      break;
    }
  });
}

// Leaves loading_ as it is; the answer path clears the lock before calling this.
void OtpScreenState::clearOtp() {
  setState([&] { otpValues_.fill(std::nullopt); });
}

// A given onBackButtonPressed replaces the route removal entirely.
void OtpScreenState::back() {
  if (widget().props.onBackButtonPressed) {
    widget().props.onBackButtonPressed();
    return;
  }
  // The keypad's own route, never the last one: closing it must leave a screen to show.
  Route* route = routeOf(context());
  if (route != nullptr && route->navigator() != nullptr && !route->isFirst()) {
    route->navigator()->removeRoute(*route);
  }
}

// Needs every box filled, because each value is dereferenced; digit d becomes the character '0' +
// d, so boxes 4, 0, 7 give the text "407".
void OtpScreenState::validate() {
  std::string code;
  for (const auto& value : otpValues_)
    code += char('0' + *value);
  Future<OtpScreen::ValidateResult> result;
  // A synchronous throw from the callback becomes a failed future, so the error path below still
  // unlocks the keypad.
  try {
    result = widget().props.validateOtp(code);
  } catch (...) {
    result = Future<OtpScreen::ValidateResult>::error(std::current_exception());
  }
  (void)result
      .then(whenMounted([this](const OtpScreen::ValidateResult& answer) {
        // Input unlocks before any outcome runs, so the callback may navigate or the user may
        // retype at once.
        setState([&] { loading_ = false; });
        if (!answer) {
          // The route callback may navigate away and unmount this state, hence the mounted check
          // before clearing.
          if (widget().props.routeCallback) widget().props.routeCallback(context());
          if (mounted()) clearOtp();
        } else if (!answer->empty()) {
          debugLog("otp msg: " + *answer);
          clearOtp();
        }
      }))
      .catchError(whenMounted([this](std::exception_ptr error) {
        // A failed check must not leave the keypad locked with six full boxes.
        setState([&] {
          loading_ = false;
          otpValues_.fill(std::nullopt);
        });
        EventLoop::currentOrThrow().reportUncaughtError(error);
      }));
}

// Stacks the top row, title, subtitle, boxes, a spinner slot shown only while loading, and the
// keypad, which takes the remaining height.
WidgetPtr OtpScreenState::build(BuildContext&) {
  const auto& p = widget().props;
  WidgetList topRow;
  // The arrow sits on the left of the stack, over the centred icon, and both run back().
  if (p.showBackArrow) {
    topRow.push_back(make<Align>({
        .alignment = Alignment::centerLeft(),
        .child = make<IconButton>({
            .key = valueKey("otp_back_arrow"),
            .icon = make<Icon>({.icon = Icons::arrowBack, .color = colors::white}),
            .onPressed = [this] { back(); },
        }),
    }));
  }
  topRow.push_back(make<Center>({.child = make<IconButton>({
                                     .key = valueKey("otp_icon"),
                                     .icon = p.icon,
                                     .onPressed = [this] { back(); },
                                     .iconSize = 80,
                                 })}));

  // The platform's back request takes the same way as the arrow.
  return make<PopScope>({
      .canPop = !bool(p.onBackButtonPressed),
      .onPopRefused = p.onBackButtonPressed,
      .child = make<Scaffold>({
      .body = make<Container>({
          .decoration = BoxDecoration{.gradient = BoxGradient{.begin = Alignment::topLeft(),
                                                              .end = Alignment::bottomRight(),
                                                              .colors = {p.topColor,
                                                                         p.bottomColor}}},
          .child = make<Padding>({
              .padding = EdgeInsets::only(/*left=*/0, /*top=*/50, /*right=*/0, /*bottom=*/0),
              .child = make<Column>({
                  .mainAxisAlignment = MainAxisAlignment::spaceBetween,
                  .children =
                      {
                          make<Stack>({.children = topRow}),
                          make<Padding>({
                              .padding = EdgeInsets::symmetric(16, 0),
                              .child = make<Text>({.data = p.title,
                                                   .style = {.fontSize = 28,
                                                             .weight = FontWeight::bold,
                                                             .color = colors::white},
                                                   .textAlign = TextAlign::center}),
                          }),
                          make<Padding>({
                              .padding = EdgeInsets::symmetric(16, 0),
                              .child = make<Text>({.data = p.subtitle,
                                                   .style = {.fontSize = 18,
                                                             .weight = FontWeight::semiBold,
                                                             .color = colors::white},
                                                   .textAlign = TextAlign::center}),
                          }),
                          buildBoxes(),
                          loading_ ? (WidgetPtr)make<Center>({.child = make<CircularProgressIndicator>(
                                                       {.color = colors::white})})
                                   : (WidgetPtr)make<SizedBox>({}),
                          make<Expanded>({.child = buildKeypad()}),
                      },
              }),
          }),
      }),
      }),
  });
}

// One fixed-size box per slot, showing its digit or nothing, spread evenly across the row.
WidgetPtr OtpScreenState::buildBoxes() const {
  WidgetList boxes;
  for (const auto& value : otpValues_) {
    boxes.push_back(make<Container>({
        .alignment = Alignment::center(),
        .decoration = BoxDecoration{.border = Border{.bottom = BorderSide{.color = colors::white,
                                                                          .width = 2}}},
        .width = kBoxWidth,
        .height = kBoxHeight,
        .child = make<Text>({.data = value ? std::string(1, char('0' + *value)) : std::string(),
                             .style = {.fontSize = 30, .color = colors::white},
                             .textAlign = TextAlign::center}),
    }));
  }
  return make<Row>({.mainAxisAlignment = MainAxisAlignment::spaceEvenly, .children = boxes});
}

// The ink radius is half the side, so the circular splash fits the square key; the label forms the
// widget key, such as otp_key_7 or otp_key_backspace.
WidgetPtr OtpScreenState::buildKey(WidgetPtr face, std::function<void()> onTap, std::string label,
                                   double side) {
  return make<InkWell>({
      .key = valueKey("otp_key_" + label),
      .onTap = std::move(onTap),
      .circle = true,
      .radius = side / 2,
      .overlayColor = colors::white,
      .highlightDuration = std::chrono::milliseconds(200),
      .child = make<SizedBox>(
          {.width = side, .height = side, .child = make<Center>({.child = std::move(face)})}),
  });
}

WidgetPtr OtpScreenState::buildKeypad() {
  return make<LayoutBuilder>({.builder = [this](BuildContext&, const BoxConstraints& space) {
    // On a short page the keys shrink rather than the last row falling off the screen.
    const double side = std::clamp(space.maxHeight / 4, kMinKeySide, kKeySide);
    const double fontSize = 30 * side / kKeySide;
    const auto digitKey = [&](int digit) {
      return buildKey(
          make<Text>({.data = std::string(1, char('0' + digit)),
                      .style = {.fontSize = fontSize, .color = colors::white}}),
          [this, digit] { _setCurrentDigit(digit); }, std::to_string(digit), side);
    };
    const auto row = [](WidgetList keys) {
      return make<Row>({.mainAxisAlignment = MainAxisAlignment::spaceEvenly, .children = keys});
    };
    WidgetList rows;
    // Rows of 1–3, 4–6 and 7–9, followed by a bottom row with 0 and backspace.
    for (int first : {1, 4, 7}) {
      rows.push_back(row({digitKey(first), digitKey(first + 1), digitKey(first + 2)}));
    }
    // An empty box one key wide keeps 0 under the middle column.
    rows.push_back(row({
        make<SizedBox>({.width = side}),
        digitKey(0),
        buildKey(
            make<Icon>({.icon = Icons::backspace, .size = fontSize, .color = colors::white}),
            [this] { backspace(); }, "backspace", side),
    }));
    // The width is 3 * side + 2 * kKeyGap, which is 336 at full size; the 96 of free width is
    // split evenly around the three keys, 24 each.
    return make<Center>({.child = make<SizedBox>({
                             .width = 3 * side + 2 * kKeyGap,
                             .child = make<Column>({
                                 .mainAxisAlignment = MainAxisAlignment::spaceEvenly,
                                 .children = rows,
                             }),
                         })});
  }});
}

}  // namespace app
