#pragma once

// A full-page keypad for a six-digit code: an icon, a title, a subtitle, six digit boxes and an
// on-screen keypad (no system keyboard). It knows nothing of what a code means: the screen that
// builds it decides in its validate callback. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/future.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class OtpScreen final : public toolkit::StatefulWidget {
 public:
  // What the validate callback answers for a code: nothing accepts it (the route callback
  // runs, then the boxes clear), the empty text keeps the digits, any other text rejects it
  // (logged, then the boxes clear).
  using ValidateResult = std::optional<std::string>;
  static constexpr int kOtpLength = 6;

  struct GradientProps {
    toolkit::KeyPtr key{};
    std::string title{};
    std::string subtitle{};
    toolkit::WidgetPtr icon{};  // shown large above the title; runs the back action
    toolkit::Color topColor{};  // upper left end of the background gradient
    toolkit::Color bottomColor{};
    bool showBackArrow = true;
    // Called once per completed code with its six digits in entry order; required.
    std::function<toolkit::Future<ValidateResult>(const std::string& code)> validateOtp{};
    // After an accepted code, with the keypad's context; may be unset.
    std::function<void(toolkit::BuildContext&)> routeCallback{};
    // The back action of the arrow and the icon; unset: the keypad's route is closed.
    std::function<void()> onBackButtonPressed{};
  };

  // The keypad on a diagonal gradient from `topColor` to `bottomColor`, every text and line in
  // white. Throws std::invalid_argument without a validate callback.
  static std::shared_ptr<const OtpScreen> withGradientBackground(GradientProps p);
  explicit OtpScreen(GradientProps p);

  const GradientProps props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class OtpScreenState final : public toolkit::State<OtpScreen> {
 public:
  // Box i shows entry i; the filled boxes are always a prefix of the six.
  const std::array<std::optional<int>, OtpScreen::kOtpLength>& otpValues() const {
    return otpValues_;
  }
  bool isLoading() const { return loading_; }

  // A digit key: fills the first empty box; the sixth starts the validation. Ignored while a
  // validation runs, and when every box is full.
  void _setCurrentDigit(int digit);
  // The backspace key: empties the last filled box. Ignored while a validation runs.
  void backspace();
  // Empties the six boxes.
  void clearOtp();
  // The arrow's and the icon's action.
  void back();

  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

 private:
  void validate();
  toolkit::WidgetPtr buildBoxes() const;
  toolkit::WidgetPtr buildKeypad();
  toolkit::WidgetPtr buildKey(toolkit::WidgetPtr face, std::function<void()> onTap,
                              std::string label, double side);

  std::array<std::optional<int>, OtpScreen::kOtpLength> otpValues_{};
  std::optional<int> _currentDigit;
  bool loading_ = false;
};

}  // namespace app
