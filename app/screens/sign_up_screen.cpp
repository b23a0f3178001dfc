/*
 * Runs the sign-up form: photo, full name, gender, birthday, bio and the terms check, then account
 * creation through UserModel. The state holds the picked photo, the birthday (as a date and as
 * day, month and year numbers), the gender and the terms choice; each picker writes back through
 * setState. _createAccount checks the photo, the terms, the age and the form in that order, builds
 * a SignUpForm, and on success moves on to the PIN set screen without a back arrow. While
 * UserModel is busy the body shows a progress view in place of the form.
 */
#include "screens/sign_up_screen.h"

#include <cstdio>
#include <utility>

#include "app_root.h"
#include "dialogs/scaffold_message.h"
#include "helpers/app_helper.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "packages/os/image_picker.h"
#include "packages/pickers/date_picker.h"
#include "screens/gender_field.h"
#include "screens/sign_in_screen.h"
#include "screens/start_routing.h"
#include "screens/verification_pin_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/foundation/text_utils.h"
#include "toolkit/images/image_view.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"
#include "widgets/image_source_sheet.h"
#include "widgets/progress.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;
namespace chr = std::chrono;

namespace {

// Formats a date as year-month-day zero-padded to four, two and two digits, for the birthday
// card's text; the 16-byte buffer holds those ten characters and the terminator.
std::string isoDate(chr::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  return text;
}

}  // namespace

std::unique_ptr<StateBase> SignUpScreen::createState() const {
  return std::make_unique<SignUpScreenState>();
}

// Steps a date back by whole years keeping month and day; when that day does not exist in the
// target year, as for 29 February in a non-leap year, ok() fails and the month's last day, the
// 28th, is used instead.
chr::year_month_day SignUpScreenState::yearsBefore(chr::year_month_day date, int years) {
  const chr::year year = date.year() - chr::years(years);
  const chr::year_month_day same{year, date.month(), date.day()};
  if (same.ok()) return same;
  return chr::year_month_day{chr::year_month_day_last{year, chr::month_day_last{date.month()}}};
}

// A today given in props wins over UserModel::localToday(); the default birthday, the age check
// and the picker's upper bound all use this value.
chr::year_month_day SignUpScreenState::today() const {
  return widget().props.today ? widget().props.today() : UserModel::localToday();
}

void SignUpScreenState::initState() {
  // Starts the birthday exactly kMinimumAge years back, so the picker opens at the youngest
  // allowed date; birthdayText_ stays empty, so the card shows its prompt until a date is picked.
  birthday_ = yearsBefore(today(), kMinimumAge);
  userBirthDay_ = int(unsigned(birthday_.day()));
  userBirthMonth_ = int(unsigned(birthday_.month()));
  userBirthYear_ = int(birthday_.year());
}

// Stores the picked file and rebuilds, which swaps the camera icon for the photo.
void SignUpScreenState::setPhoto(std::filesystem::path file) {
  setState([&] { photo_ = std::move(file); });
}

// The date, its text and the three number fields sent in SignUpForm are changed together in one
// state change.
void SignUpScreenState::_updateUserBithdayInfo(chr::year_month_day date) {
  setState([&] {
    birthday_ = date;
    birthdayText_ = isoDate(date);
    userBirthDay_ = int(unsigned(date.day()));
    userBirthMonth_ = int(unsigned(date.month()));
    userBirthYear_ = int(date.year());
  });
}

void SignUpScreenState::_getImage() {
  std::optional<packages::os::ImagePicker> picker;
  // A failure to get the picker is reported as a sign_up_photo onboarding failure and no sheet
  // opens.
  try {
    picker = AppHelper::imagePicker();
  } catch (...) {
    reportOnboardingFailure(std::current_exception(), "sign_up_photo");
    return;
  }
  // The sheet's route handle is shared with the selection callback, which sets the photo and then
  // closes the sheet; it is filled from the push result right after the push, before the user can
  // pick.
  auto sheet = std::make_shared<RouteHandle>();
  const auto onImageSelected = whenMounted([this, sheet](const std::filesystem::path& file) {
    setPhoto(file);
    sheet->remove();
  });
  auto pushed = Navigator::of(context()).push(
      std::make_shared<ModalBottomSheetRoute>(ModalBottomSheetRoute::Props{
          .builder =
              [onImageSelected, picker](BuildContext&) {
                // The picker is copied into the builder, so each build of the sheet gets the same
                // picker.
                return make<ImageSourceSheet>({
                    .onImageSelected =
                        [onImageSelected](const std::filesystem::path& file) {
                          onImageSelected(file);
                        },
                    .picker = picker,
                });
              },
          .backgroundColor = colors::transparent,
      }));
  *sheet = pushed.route;
}

// The wheel opens at the current birthday and cannot go past today(), so no future birthday can be
// picked.
void SignUpScreenState::_showDatePicker() {
  const AppLocalizations& i18n = AppLocalizations::of(context());
  // onChanged and onConfirm both call the same setter, so the birthday follows every wheel move
  // and not only DONE; cancelling or closing only logs and keeps the last value.
  const auto take =
      whenMounted([this](packages::pickers::Date date) { _updateUserBithdayInfo(date); });
  (void)packages::pickers::showWheelDatePicker(
      context(),
      {
          .minDate = chr::year{1920} / 1 / 1,
          .maxDate = today(),
          .currentDate = birthday_,
          .format = "yyyy-MMMM-dd",
          .titleBar = {.confirmText = i18n.translate("DONE"),
                       .confirmStyle = {.fontSize = 18,
                                        .weight = FontWeight::bold,
                                        .color = Theme::of(context()).colorScheme.primary}},
          .callbacks = {.onChanged = take,
                        .onConfirm = take,
                        .onCancel = [] { debugLog("onCancel"); },
                        .onClose = [] { debugLog("----- onClose -----"); }},
      });
}

void SignUpScreenState::_createAccount() {
  const AppLocalizations& i18n = AppLocalizations::of(context());
  // Shows a refusal in the error color for the given time; each check below returns right after
  // it, so only the first unmet condition is shown.
  const auto refuse = [&](const char* key, Duration duration) {
    showScaffoldMessage(i18n.translate(key), {.bgcolor = kMessageErrorColor, .duration = duration});
  };
  if (!photo_) return refuse("please_select_your_profile_photo", chr::seconds(5));
  if (!agreeTerms_) return refuse("you_must_agree_to_our_privacy_policy", chr::seconds(5));
  // Runs before the form is validated, so an underage birthday is refused even while the text
  // fields are still empty.
  if (UserModel::calculateUserAge(birthday_, today()) < kMinimumAge) {
    return refuse("only_18_years_old_and_above_are_allowed_to_create_an_account", chr::seconds(7));
  }
  // A missing form state ends quietly; a failed validate leaves the fields' own error texts as the
  // only feedback.
  FormState* form = formKey_.currentState();
  if (form == nullptr || !form->validate()) return;
  form->save();
  // Texts are trimmed of surrounding whitespace; a gender never chosen is sent as an empty string,
  // and the phone number comes from the props the screen was pushed with.
  SignUpForm account{
      .bio = trimWhitespace(bioController_->text()),
      .birthDay = userBirthDay_,
      .birthMonth = userBirthMonth_,
      .birthYear = userBirthYear_,
      .fullname = trimWhitespace(nameController_->text()),
      .gender = gender_.value_or(""),
      .jobTitle = trimWhitespace(jobTitleController_->text()),
      .phoneNumber = widget().props.phoneNumber,
      .photoFile = *photo_,
      .school = trimWhitespace(schoolController_->text()),
  };
  // Both messages are translated now and captured by value, so the callbacks below need no context
  // when they run.
  const std::string created = i18n.translate("your_account_has_been_created_successfully");
  const std::string failed = i18n.translate("something_went_wrong");
  // The shared flag tells the then-step whether the success callback ran; success sets it, shows
  // the created message and replaces the routes with the PIN set screen without a back arrow.
  auto succeeded = std::make_shared<bool>(false);
  (void)UserModel::instance()
      .signUp(std::move(account),
              [created, succeeded] {
                *succeeded = true;
                showScaffoldMessage(created, {.bgcolor = kMessageSuccessColor});
                _nextScreen(make<VerificationPinSetScreen>({.showBackArrow = false}));
              })
      .then([failed, succeeded] {
        // The model has already reported the failure and removed what it had written; the
        // user still has to learn that nothing was created.
        if (!*succeeded) showScaffoldMessage(failed, {.bgcolor = kMessageErrorColor});
      });
}

WidgetPtr SignUpScreenState::build(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // The app bar's sign-out action lets a user leave sign-up and end on the sign-in screen.
  return make<Scaffold>({
      .appBar = make<AppBar>({
          .title = make<Text>({.data = i18n.translate("sign_up")}),
          .actions = {make<TextButton>({
              .key = valueKey("sign_up_sign_out"),
              .onPressed = [] { signOutToSignIn(); },
              .style = {.foregroundColor = Theme::of(context).colorScheme.primary},
              .child = make<Text>({.data = i18n.translate("sign_out")}),
          })},
      }),
      .body = make<ModelBuilder<UserModel>>({
          .builder = [this](BuildContext& context, UserModel& model) -> WidgetPtr {
            // While UserModel is busy the whole form gives way to the progress view; the form,
            // with its controllers and state, comes back once the model is idle.
            if (model.isBusy()) return make<Processing>();
            return buildForm(context);
          },
      }),
  });
}

WidgetPtr SignUpScreenState::buildPhoto(BuildContext& context) {
  const Color primary = Theme::of(context).colorScheme.primary;
  // A picked photo is shown clipped to a 120 circle filling the primary-colored disc; without one
  // the disc holds a 40 camera icon.
  WidgetPtr face =
      photo_ ? (WidgetPtr)make<ClipOval>(
                   {.child = make<ImageView>({.source = ImageSource::file(photo_->string()),
                                              .width = 120,
                                              .height = 120,
                                              .fit = BoxFit::cover})})
             : (WidgetPtr)make<SvgIcon>({.assetPath = "assets/icons/camera_icon.svg",
                                         .width = 40,
                                         .height = 40,
                                         .color = colors::white});
  // Tapping the disc opens the image source sheet even when a photo is already picked, so it can
  // be replaced.
  return make<Center>(
      {.child = make<GestureDetector>({
           .key = valueKey("sign_up_photo"),
           .onTap = [this] { _getImage(); },
           .child = make<Container>({
               .alignment = Alignment::center(),
               .decoration = BoxDecoration{.color = primary, .shape = BoxShape::circle},
               .width = 120,
               .height = 120,
               .child = std::move(face),
           }),
       })});
}

WidgetPtr SignUpScreenState::buildGender(BuildContext& context) {
  // The dropdown gets the current choice, which may be empty, and writes each new choice through
  // setState.
  return genderDropdown(
      context, valueKey("sign_up_gender"), gender_,
      [this](const std::optional<std::string>& value) { setState([&] { gender_ = value; }); });
}

WidgetPtr SignUpScreenState::buildBirthday(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // The birthday is not a form field: the card shows the formatted date or the prompt, tapping it
  // opens the wheel picker, and no validator checks it.
  return make<GestureDetector>(
      {
          .key = valueKey("sign_up_birthday"),
          .onTap = [this] { _showDatePicker(); },
          .child =
              make<Card>(
                  {
                      .borderRadius = BorderRadius::circular(28),
                      .side = BorderSide{.color = theme.dividerColor, .width = 1},
                      .margin = EdgeInsets{},
                      .child =
                          make<Padding>(
                              {
                                  .padding = EdgeInsets::symmetric(16, 14),
                                  .child =
                                      make<Row>(
                                          {
                                              .children =
                                                  {
                                                      make<SvgIcon>(
                                                          {.assetPath =
                                                               "assets/icons/calendar_icon.svg"}),
                                                      make<SizedBox>({.width = 12}),
                                                      make<
                                                          Expanded>({.child =
                                                                         make<Text>(
                                                                             {
                                                                                 .data = birthdayText_
                                                                                             .value_or(i18n
                                                                                                           .translate(
                                                                                                               "select_your_birthday")),
                                                                                 .style =
                                                                                     {
                                                                                         .color = theme
                                                                                                      .colorScheme
                                                                                                      .onSurface},
                                                                             })}),
                                                      make<Icon>({.icon = Icons::arrowDropDown}),
                                                  },
                                          }),
                              }),
                  }),
      });
}

WidgetPtr SignUpScreenState::_agreePrivacy(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // Both the checkbox and the text beside it change agreeTerms_, the label by flipping it; the
  // links that follow open the documents without changing it.
  return make<Wrap>({
      .alignment = WrapAlignment::center,
      .crossAxisAlignment = WrapCrossAlignment::center,
      .children =
          {
              make<SizedBox>(
                  {.width = 24,
                   .height = 24,
                   .child = make<Checkbox>({
                       .key = valueKey("sign_up_agree"),
                       .value = agreeTerms_,
                       .onChanged = [this](bool value) { setState([&] { agreeTerms_ = value; }); },
                       .activeColor = theme.colorScheme.primary,
                   })}),
              make<SizedBox>({.width = 8}),
              make<GestureDetector>({
                  .key = valueKey("sign_up_agree_label"),
                  .onTap = [this] { setState([&] { agreeTerms_ = !agreeTerms_; }); },
                  .child = make<Text>(
                      {.data = i18n.translate("i_agree_with") + " ", .style = {.fontSize = 14}}),
              }),
              make<TermsOfServiceRow>({.color = theme.colorScheme.onSurface.withOpacity(0.87)}),
          },
  });
}

WidgetPtr SignUpScreenState::buildForm(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const auto required = [&](const char* key) {
    // Makes a validator that fails only on empty text, returning the message translated from key.
    return [message = i18n.translate(key)](const std::string& text) -> std::optional<std::string> {
      if (text.empty()) return message;
      return std::nullopt;
    };
  };
  // Wraps assets/icons/<name>.svg in a 12 padding for use as a field's prefix icon.
  const auto fieldIcon = [](const char* name) {
    return make<Padding>(
        {.padding = EdgeInsets::all(12),
         .child = make<SvgIcon>({.assetPath = std::string("assets/icons/") + name + ".svg"})});
  };
  // Only the full name and bio are form fields with validators; photo, birthday and terms live in
  // state and are checked in _createAccount instead.
  return make<SingleChildScrollView>({
      .padding = EdgeInsets::all(20),
      .child = make<Column>({
          .crossAxisAlignment = CrossAxisAlignment::stretch,
          .children =
              {
                  make<Text>({.data = i18n.translate("create_account"),
                              .style = {.fontSize = 20, .weight = FontWeight::bold}}),
                  make<SizedBox>({.height = 20}),
                  buildPhoto(context),
                  make<SizedBox>({.height = 10}),
                  make<Text>({.data = i18n.translate("profile_photo"),
                              .textAlign = TextAlign::center}),
                  make<SizedBox>({.height = 22}),
                  make<Form>({
                      .key = formKey_,
                      .child = make<Column>({
                          .crossAxisAlignment = CrossAxisAlignment::stretch,
                          .children =
                              {
                                  make<TextFormField>({
                                      .key = valueKey("sign_up_fullname"),
                                      .controller = nameController_,
                                      .decoration = {.labelText = i18n.translate("fullname"),
                                                     .hintText =
                                                         i18n.translate("enter_your_fullname"),
                                                     .prefixIcon = fieldIcon("user_icon")},
                                      .validator = required("please_enter_your_fullname"),
                                  }),
                                  make<SizedBox>({.height = 20}),
                                  buildGender(context),
                                  make<SizedBox>({.height = 20}),
                                  buildBirthday(context),
                                  make<SizedBox>({.height = 20}),
                                  make<TextFormField>({
                                      .key = valueKey("sign_up_bio"),
                                      .controller = bioController_,
                                      .decoration = {.labelText = i18n.translate("bio"),
                                                     .hintText =
                                                         i18n.translate("please_write_your_bio"),
                                                     .prefixIcon = fieldIcon("info_icon")},
                                      .maxLines = 4,
                                      .keyboardType = TextInputType::multiline,
                                      .validator = required("please_write_your_bio"),
                                  }),
                                  make<SizedBox>({.height = 20}),
                                  _agreePrivacy(context),
                                  make<SizedBox>({.height = 20}),
                                  make<DefaultButton>({
                                      .key = valueKey("sign_up_create"),
                                      .label = make<Text>({.data = i18n.translate("CREATE_ACCOUNT"),
                                                           .style = {.fontSize = 18,
                                                                     .color = colors::white}}),
                                      .onPressed = [this] { _createAccount(); },
                                  }),
                              },
                      }),
                  }),
              },
      }),
  });
}

}  // namespace app
