#include "screens/edit_profile_screen.h"

#include <filesystem>
#include <utility>

#include "app_root.h"
#include "dialogs/common_dialogs.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/gender_field.h"
#include "screens/photo_flows.h"
#include "screens/profile_screen.h"
#include "screens/user_gallery.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/foundation/text_utils.h"
#include "toolkit/images/image_view.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

namespace {

constexpr const char* kProfileKind = "profile";
constexpr double kPhotoRadius = 80;

// The own profile as the others see it, with the Chat button and without the like bar.
void openOwnProfile() {
  NavigatorState* navigator = navigatorKey.currentState();
  UserModel& model = UserModel::instance();
  if (navigator == nullptr || !model.hasUser()) return;
  (void)navigator->push(ProfileScreen::route(model.user(), /*showLikeButtons=*/false,
                                             /*hideChatButton=*/false));
}

}  // namespace

std::unique_ptr<StateBase> EditProfileScreen::createState() const {
  return std::make_unique<EditProfileScreenState>();
}

void EditProfileScreenState::initState() {
  const User& user = UserModel::instance().user();
  schoolController_->setText(user.school);
  jobTitleController_->setText(user.jobTitle);
  bioController_->setText(user.bio);
  gender_ = knownGender(user.gender);
}

void EditProfileScreenState::_selectImage(const std::string& imageUrl) {
  const AppLocalizations& i18n = AppLocalizations::of(context());
  openImageSourceSheet(context(), [imageUrl, processing = i18n.translate("processing"),
                                   failed = i18n.translate("something_went_wrong")](
                                      const std::filesystem::path& file, RouteHandle sheet) {
    changeUnderProgress(
        processing, failed,
        [file, imageUrl] {
          return UserModel::instance().updateProfileImage(file, imageUrl, kProfileKind);
        },
        std::move(sheet));
  });
}

void EditProfileScreenState::_saveChanges() {
  FormState* form = formKey_.currentState();
  if (form == nullptr || !form->validate()) return;
  const std::string saved =
      AppLocalizations::of(context()).translate("profile_updated_successfully");
  UserModel::instance().updateProfile(whenMounted([this, saved] {
                                        auto dialog = std::make_shared<RouteHandle>();
                                        *dialog = successDialog(context(), saved, [dialog] {
                                          dialog->remove();
                                          openOwnProfile();
                                        });
                                      }),
                                      trimWhitespace(bioController_->text()), gender_.value_or(""),
                                      trimWhitespace(jobTitleController_->text()),
                                      trimWhitespace(schoolController_->text()));
}

WidgetPtr EditProfileScreenState::buildPhoto(BuildContext& context, const std::string& photoLink) {
  const ThemeData& theme = Theme::of(context);
  const double side = kPhotoRadius * 2;
  WidgetPtr photo = make<Container>({
      .decoration = BoxDecoration{.color = theme.colorScheme.surface, .shape = BoxShape::circle},
      .width = side,
      .height = side,
      .child = make<ClipOval>({.child = make<CachedNetworkImage>({
                                   .imageUrl = photoLink,
                                   .width = side,
                                   .height = side,
                                   .fit = BoxFit::cover,
                               })}),
  });
  WidgetPtr badge = cicleButton(
      theme.colorScheme.primary,
      make<Icon>({.icon = Icons::edit, .size = 20, .color = colors::white}),
      [this, photoLink] { _selectImage(photoLink); }, 8);
  return make<Center>({
      .child = make<GestureDetector>({
          .key = valueKey("edit_profile_photo"),
          .onTap = [this, photoLink] { _selectImage(photoLink); },
          .child = make<SizedBox>({
              .width = side,
              .height = side,
              .child = make<Stack>({
                  .children = {std::move(photo),
                               make<Positioned>(
                                   {.right = 4, .bottom = 4, .child = std::move(badge)})},
              }),
          }),
      }),
  });
}

WidgetPtr EditProfileScreenState::buildBio(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  WidgetPtr icon = make<Padding>({
      .padding = EdgeInsets::all(12),
      .child = make<SvgIcon>({.assetPath = SvgIcon::pathOf("info_icon")}),
  });
  return make<TextFormField>({
      .key = valueKey("edit_profile_bio"),
      .controller = bioController_,
      .decoration = {.labelText = i18n.translate("bio"),
                     .hintText = i18n.translate("write_about_you"),
                     .prefixIcon = std::move(icon)},
      .maxLines = 4,
      .keyboardType = TextInputType::multiline,
      .validator = [missing = i18n.translate("please_write_your_bio")](
                       const std::string& text) -> std::optional<std::string> {
        if (text.empty()) return missing;
        return std::nullopt;
      },
  });
}

WidgetPtr EditProfileScreenState::buildForm(BuildContext& context, const UserModel& model) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const std::string photoLink = model.hasUser() ? model.user().photoLink : "";
  const auto chooseGender = [this](const std::optional<std::string>& value) {
    setState([&] { gender_ = value; });
  };
  WidgetList fields{
      buildPhoto(context, photoLink),
      make<SizedBox>({.height = 10}),
      make<Text>({.data = i18n.translate("profile_photo"), .textAlign = TextAlign::center}),
      make<SizedBox>({.height = 20}),
      make<Text>({.data = i18n.translate("gallery"),
                  .style = {.fontSize = 20, .weight = FontWeight::bold}}),
      make<SizedBox>({.height = 8}),
      make<UserGallery>(),
      make<SizedBox>({.height = 20}),
      buildBio(context),
      make<SizedBox>({.height = 20}),
      genderDropdown(context, valueKey("edit_profile_gender"), gender_, chooseGender),
      make<SizedBox>({.height = 20}),
  };
  return make<SingleChildScrollView>({
      .padding = EdgeInsets::all(20),
      .child = make<Form>({
          .key = formKey_,
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children = std::move(fields),
          }),
      }),
  });
}

WidgetPtr EditProfileScreenState::build(BuildContext& context) {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const Color primary = Theme::of(context).colorScheme.primary;
  return make<Scaffold>({
      .appBar = make<AppBar>({
          .title = make<Text>({.data = i18n.translate("edit_profile")}),
          .actions = {make<TextButton>({
              .key = valueKey("edit_profile_save"),
              .onPressed = [this] { _saveChanges(); },
              .style = {.foregroundColor = primary},
              .child = make<Text>({.data = i18n.translate("SAVE")}),
          })},
      }),
      // Rebuilt whenever the model notifies, so a stored photo or gallery image shows.
      .body = make<ModelBuilder<UserModel>>({
          .builder = [this](BuildContext& context,
                            UserModel& model) { return buildForm(context, model); },
      }),
  });
}

}  // namespace app
