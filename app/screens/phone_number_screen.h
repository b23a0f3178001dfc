#pragma once

// Sign-in by phone number: a dialling code and the digits, then the lookup with its PIN step
// and account check.

#include <memory>
#include <optional>
#include <string>

#include "toolkit/input/form.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/widgets/framework/key.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class PhoneNumberScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    // The Google account's address when the Google road found no user with it.
    std::optional<std::string> email{};
  };
  explicit PhoneNumberScreen(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class PhoneNumberScreenState final : public toolkit::State<PhoneNumberScreen> {
 public:
  // The fewest characters a number may have, dialling code included: fewer cannot make the
  // account's referral code.
  static constexpr std::size_t kMinPhoneNumberLength = 9;

  // The dialling code followed by the typed digits, without surrounding white space.
  std::string phoneNumber() const;
  const std::string& dialCode() const { return dialCode_; }

  // Looks the number up under a progress dialog; a failure closes the dialog and shows the
  // failure message, leaving the form as it was.
  void _signIn();
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

 private:
  toolkit::GlobalKey<toolkit::FormState> formKey_;
  std::shared_ptr<toolkit::TextEditingController> phoneController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::string dialCode_ = "+1";
};

}  // namespace app
