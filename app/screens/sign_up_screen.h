#pragma once

// Creating the account of a phone number the lookup did not find: photo, name, gender,
// birthday, bio and the agreement, then the new account's PIN.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/input/form.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/widgets/framework/key.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class SignUpScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string phoneNumber{};  // the account's number
    // Today's date for the default birthday and the age check; unset: the local date.
    std::function<std::chrono::year_month_day()> today{};
  };
  explicit SignUpScreen(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

class SignUpScreenState final : public toolkit::State<SignUpScreen> {
 public:
  // The youngest age an account may be made for.
  static constexpr int kMinimumAge = 18;

  // The same month and day `years` before `date`; 29 February becomes 28 February when the
  // earlier year has none.
  static std::chrono::year_month_day yearsBefore(std::chrono::year_month_day date, int years);

  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // The photo sheet; a picked file becomes the photo and closes the sheet.
  void _getImage();
  // The wheel date picker; every change of the wheels is taken at once.
  void _showDatePicker();
  // Sets the birthday and its text and parts from one date, in one rebuild.
  void _updateUserBithdayInfo(std::chrono::year_month_day date);
  // Checks photo, agreement, age and form in that order, then creates the account.
  void _createAccount();

  // What the form holds (for tests and the gallery).
  std::chrono::year_month_day birthday() const { return birthday_; }
  const std::optional<std::filesystem::path>& photo() const { return photo_; }
  void setPhoto(std::filesystem::path file);

 private:
  std::chrono::year_month_day today() const;
  toolkit::WidgetPtr buildForm(toolkit::BuildContext& context);
  toolkit::WidgetPtr buildPhoto(toolkit::BuildContext& context);
  toolkit::WidgetPtr buildGender(toolkit::BuildContext& context);
  toolkit::WidgetPtr buildBirthday(toolkit::BuildContext& context);
  toolkit::WidgetPtr _agreePrivacy(toolkit::BuildContext& context);

  toolkit::GlobalKey<toolkit::FormState> formKey_;
  std::shared_ptr<toolkit::TextEditingController> nameController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::shared_ptr<toolkit::TextEditingController> schoolController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::shared_ptr<toolkit::TextEditingController> jobTitleController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::shared_ptr<toolkit::TextEditingController> bioController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::optional<std::filesystem::path> photo_;
  std::optional<std::string> gender_;
  std::chrono::year_month_day birthday_{};
  int userBirthDay_ = 0;
  int userBirthMonth_ = 0;
  int userBirthYear_ = 0;
  std::optional<std::string> birthdayText_;  // unset: the prompt
  bool agreeTerms_ = false;
};

}  // namespace app
