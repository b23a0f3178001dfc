#pragma once

// Where the signed-in user changes the discover settings of the own document (distance, ages,
// genders shown, hidden location, PIN at every start), hides the profile, moves the stored
// location and picks the language. Every control writes its value as soon as the user is done
// with it; there is no save button. Pushed over the home screen; the back arrow closes it.

#include <optional>
#include <string>

#include "localization/app_localizations.h"
#include "packages/pickers/places.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/controls/slider.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class SettingsScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit SettingsScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;

  // The sliders' ranges: distances from 0 to the free-account maximum, ages 18 to 100, each in
  // 100 steps.
  static constexpr double kMinAge = 18;
  static constexpr double kMaxAge = 100;
  static constexpr int kDivisions = 100;
};

// Needs UserModel to hold the user. A settings map that is missing or holds values that are not
// numbers falls back to the values a new account starts with; values outside a slider's range are
// shown at its nearest end (and written only when the user moves that slider). Field writes are
// not caught: a failure reaches the uncaught-error handler and the control keeps its new value.
class SettingsScreenState final : public toolkit::State<SettingsScreen> {
 public:
  void initState() override;
  // Loads the controls' values from the held user, in one state change.
  void initUserSettings();
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // Stores the location through UserModel under a progress dialog, then shows the outcome. This
  // client stores its fixed place whatever `locationResult` holds. A failure closes the dialog,
  // shows the failure notice in red and reaches the uncaught-error handler.
  toolkit::Task _updateUserLocation(
      toolkit::BuildContext& context, bool isPassport,
      std::optional<packages::pickers::PickedPlace> locationResult = std::nullopt);
  // Opens the passport and stores the place chosen there (nothing when the user went back).
  void _goToPassportScreen();
  // Writes the always-ask setting, then forgets (on) or remembers (off) this machine's PIN check.
  toolkit::Task _updateAlwaysAskPin(bool value);
  // The shown text of the held user's show-me setting ("everyone" when there is none).
  std::string _showMeOption(const AppLocalizations& i18n) const;
  std::string _refCode() const;

  // What the controls show (for tests and the gallery).
  double selectedMaxDistance() const { return _selectedMaxDistance; }
  toolkit::RangeValues selectedAgeRange() const { return _selectedAgeRange; }
  double maxDistanceLimit() const { return maxDistanceLimit_; }

 private:
  toolkit::WidgetPtr locationCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr passportCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr maxDistanceCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr ageRangeCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr showMeCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr hideLocationCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr hideProfileCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr alwaysAskPinCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr languageCard(toolkit::BuildContext& context);
  toolkit::WidgetPtr referralCode(toolkit::BuildContext& context);

  void onUpdatePressed();
  void onMaxDistanceEnd(double value);
  void onAgeRangeEnd(toolkit::RangeValues values);
  void onHideLocation(bool value);
  void onHideProfile(bool value);
  void openShowMeDialog();
  void openLanguageDialog();

  double _selectedMaxDistance = 0;
  toolkit::RangeValues _selectedAgeRange{SettingsScreen::kMinAge, SettingsScreen::kMaxAge};
  toolkit::RangeLabels _selectedAgeRangeLabels;
  bool hideProfile_ = false;
  bool hideLocation_ = false;
  bool alwaysAskPin_ = false;
  double maxDistanceLimit_ = 50;
  std::optional<AppLocalizations> _i18n;
};

}  // namespace app
