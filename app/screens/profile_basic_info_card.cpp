/*
 * Builds the profile tab's first card from the user that UserModel holds at build time. The card
 * has a ringed round photo, a column with name, age and place, and a row of three actions. The
 * three parts are built separately and then stacked in a primary-coloured container inside a
 * horizontal scroll view. The container's width follows the content width less the outer padding.
 * The action callbacks look the model up again when pressed instead of using the user captured at
 * build time, and they reach screens through the shared navigator key or pushScreen.
 */
#include "screens/profile_basic_info_card.h"

#include <algorithm>
#include <exception>

#include "app_root.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/edit_profile_screen.h"
#include "screens/own_profile_shape.h"
#include "screens/profile_screen.h"
#include "screens/settings_screen.h"
#include "screens/start_routing.h"
#include "toolkit/async/error.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"
#include "widgets/svg_icon.h"
#include "widgets/user_texts.h"

namespace app {

using namespace toolkit;

namespace {

// Radius of the inner photo circle. The image and its coloured disc are twice this, 80 by 80.
constexpr double kPhotoRadius = 40;
// White padding around the photo that draws the ring. With kPhotoRadius the whole photo is 86
// across (80 + 2 × 3).
constexpr double kRing = 3;
constexpr Color kSettingsBlue{0xFF2884DF};

// The white outlined pill used for View and Edit. `key` becomes a value key so each button can be
// found by name.
WidgetPtr whiteOutlined(const char* key, IconData icon, std::string label,
                        std::function<void()> onPressed) {
  return make<OutlinedButton>({
      .key = valueKey(key),
      .onPressed = std::move(onPressed),
      .style = {.foregroundColor = colors::white,
                .side = BorderSide{.color = colors::white, .width = 1},
                .borderRadius = BorderRadius::circular(28)},
      .icon = make<Icon>({.icon = icon, .size = 18, .color = colors::white}),
      .child = make<Text>({.data = std::move(label)}),
  });
}

}  // namespace

WidgetPtr ProfileBasicInfoCard::build(BuildContext& context) const {
  const UserModel& model = UserModel::instance();
  // Returns before model.user() is read, so the rest of build can assume a user is held.
  if (!model.hasUser()) return make<SizedBox>({});
  const User& user = model.user();
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const ThemeData& theme = Theme::of(context);
  // Subtracts the 10 + 10 horizontal padding of the outer Padding. A 360-wide content area gives a
  // 340-wide card, and a narrower one is clamped to 0 instead of going negative.
  const double width = std::max(0.0, contentWidth(context) - 20);
  const TextStyleOverride white{.color = colors::white};

  // The outer white circle, padded by kRing, shows as the ring. The inner primary disc stays
  // visible behind the clipped image while it loads or after it fails.
  WidgetPtr photo = make<Container>({
      .padding = EdgeInsets::all(kRing),
      .decoration = BoxDecoration{.color = colors::white, .shape = BoxShape::circle},
      .child = make<Container>({
          .decoration =
              BoxDecoration{.color = theme.colorScheme.primary, .shape = BoxShape::circle},
          .width = kPhotoRadius * 2,
          .height = kPhotoRadius * 2,
          .child = make<ClipOval>(
              {.child = make<CachedNetworkImage>({
                   .imageUrl = user.photoLink,
                   .width = kPhotoRadius * 2,
                   .height = kPhotoRadius * 2,
                   .fit = BoxFit::cover,
                   .errorWidget = [](BuildContext&, std::exception_ptr) -> WidgetPtr {
                     // A failed image leaves only the primary disc showing. The error itself goes
                     // to the debug log through errorListener.
                     return make<SizedBox>({});
                   },
                   .errorListener =
                       [](std::exception_ptr error) { debugLog(describeException(error)); },
               })}),
      }),
  });

  // Name and age first, then the place. Each text is capped at one line with an ellipsis so long
  // values cannot widen the card. The locality carries a trailing comma and the country sits on
  // the line beneath it.
  WidgetPtr facts = make<Column>({
      .crossAxisAlignment = CrossAxisAlignment::start,
      .children =
          {
              make<Text>({.data = firstName(user.fullname) + ", " + std::to_string(ageOf(user)),
                          .style = {.fontSize = 20, .weight = FontWeight::bold, .color = colors::white},
                          .overflow = TextOverflow::ellipsis,
                          .maxLines = 1}),
              make<SizedBox>({.height = 6}),
              make<Row>({
                  .crossAxisAlignment = CrossAxisAlignment::start,
                  .children =
                      {
                          make<SvgIcon>({.assetPath = SvgIcon::pathOf("location_point_icon"),
                                         .width = 20,
                                         .height = 20,
                                         .color = colors::white}),
                          make<SizedBox>({.width = 4}),
                          make<Expanded>({.child = make<Column>({
                                              .crossAxisAlignment = CrossAxisAlignment::start,
                                              .children =
                                                  {
                                                      make<Text>({.data = user.locality + ",",
                                                                  .style = white,
                                                                  .overflow = TextOverflow::ellipsis,
                                                                  .maxLines = 1}),
                                                      make<Text>({.data = user.country,
                                                                  .style = white,
                                                                  .overflow = TextOverflow::ellipsis,
                                                                  .maxLines = 1}),
                                                  },
                                          })}),
                      },
              }),
          },
  });

  WidgetPtr actions = make<Row>({
      .mainAxisAlignment = MainAxisAlignment::spaceBetween,
      .children =
          {
              whiteOutlined("profile_card_view", Icons::visibility, i18n.translate("view"),
                            [] {
                              // Reads the model at press time rather than using the user captured
                              // at build, so the profile opened is the current one. With no user
                              // or no navigator state the press does nothing.
                              const UserModel& model = UserModel::instance();
                              if (!model.hasUser()) return;
                              if (NavigatorState* navigator = navigatorKey.currentState()) {
                                (void)navigator->push(
                                    ProfileScreen::route(model.user(), /*showLikeButtons=*/false,
                                                         /*hideChatButton=*/false));
                              }
                            }),
              make<KeyedSubtree>({
                  .key = valueKey("profile_card_settings"),
                  .child = cicleButton(
                      kSettingsBlue.withOpacity(0.3),
                      make<SvgIcon>({.assetPath = SvgIcon::pathOf("settings_icon"),
                                     .width = 26,
                                     .height = 26,
                                     .color = colors::white}),
                      [] { pushScreen(make<SettingsScreen>()); }, 8),
              }),
              whiteOutlined("profile_card_edit", Icons::edit, i18n.translate("edit"),
                            [] { pushScreen(make<EditProfileScreen>()); }),
          },
  });

  // The horizontal scroll view takes the card's fixed width, so a width larger than the space
  // given scrolls sideways instead of overflowing.
  return make<Padding>({
      .padding = EdgeInsets::fromLTRB(10, 8, 10, 4),
      .child = make<SingleChildScrollView>({
          .axis = Axis::horizontal,
          .child = make<Container>({
              .padding = EdgeInsets::all(12),
              .decoration = BoxDecoration{.color = theme.colorScheme.primary,
                                          .borderRadius = kOwnProfileCorners},
              .width = width,
              .child = make<Column>({
                  .mainAxisSize = MainAxisSize::min,
                  .crossAxisAlignment = CrossAxisAlignment::stretch,
                  .children =
                      {
                          make<Row>({.children = {std::move(photo), make<SizedBox>({.width = 12}),
                                                  make<Expanded>({.child = std::move(facts)})}}),
                          make<SizedBox>({.height = 12}),
                          std::move(actions),
                      },
              }),
          }),
      }),
  });
}

}  // namespace app
