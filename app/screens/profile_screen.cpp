/*
 * Shows one user's profile: a swipeable photo square, then name, distance and details. Other
 * users' profiles also get Chat, Report and Block, plus like and dislike buttons, and admins get
 * an extra menu. initState builds the like, dislike, match and helper APIs on the model's document
 * store and runs two queries that set the liked and disliked flags for the signed-in user against
 * the shown one. The like and dislike handlers keep those two flags opposed after a confirmed
 * outcome, and build reads them to colour the buttons. Callbacks that call setState after a reply
 * are wrapped in whenMounted.
 */
#include "screens/profile_screen.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "api/api_support.h"
#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "dialogs/admin_actions.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/its_match_dialog.h"
#include "dialogs/profile_flows.h"
#include "dialogs/report_dialog.h"
#include "dialogs/scaffold_message.h"
#include "helpers/crash_reporting.h"
#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/os/relative_time.h"
#include "screens/social_seams.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/popup_menu.h"
#include "toolkit/controls/progress.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/page_view.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"
#include "widgets/custom_badge.h"
#include "widgets/svg_icon.h"
#include "widgets/user_texts.h"

namespace app {

using namespace toolkit;

namespace {

// Side of the photo square in landscape. In portrait the square takes the content width instead.
constexpr double kLandscapePhotoSide = 420;
constexpr double kLandscapePhotoTop = 40;
constexpr Color kDislikeGrey{0xFFC7C7C7};
constexpr Color kRed{0xFFF44336};
constexpr Color kGenderBlue{0xFF2196F3};

// The page shown while a photo loads or after it failed.
WidgetPtr photoPanel(BuildContext& context, WidgetPtr child) {
  return make<Container>({
      .alignment = Alignment::center(),
      .color = Theme::of(context).colorScheme.surface,
      .child = std::move(child),
  });
}

// One page of the photo pager. The image fills its square by cover, with a small spinner on the
// surface panel while loading. On failure it shows a broken-image icon and records the error under
// profile_image_load.
WidgetPtr photoPage(const std::string& link) {
  return make<CachedNetworkImage>({
      .imageUrl = link,
      .fit = BoxFit::cover,
      .placeholder =
          [](BuildContext& context) {
            return photoPanel(context, make<SizedBox>({
                                           .width = 24,
                                           .height = 24,
                                           .child = make<CircularProgressIndicator>({
                                               .strokeWidth = 2,
                                               .size = 24,
                                           }),
                                       }));
          },
      .errorWidget =
          [](BuildContext& context, std::exception_ptr) {
            return photoPanel(
                context,
                make<Icon>({.icon = Icons::brokenImage, .size = 48, .color = Color(0xFF9E9E9E)}));
          },
      .errorListener =
          [](std::exception_ptr error) { recordError(error, "", "profile_image_load"); },
  });
}

// Page indicator with one dot per photo; the dot at `current` is wider (10 against 7) and in the
// primary colour. With 3 photos and current 1 the middle dot is the wide one. A `current` outside
// 0..count-1 leaves every dot narrow.
WidgetPtr dots(BuildContext& context, std::size_t count, int current) {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  WidgetList children;
  for (std::size_t i = 0; i < count; ++i) {
    const bool shown = static_cast<int>(i) == current;
    children.push_back(make<Container>({
        .decoration =
            BoxDecoration{.color = shown ? scheme.primary : scheme.onSurface.withOpacity(0.5),
                          .borderRadius = BorderRadius::circular(4)},
        .width = shown ? 10.0 : 7.0,
        .height = 7,
        .margin = EdgeInsets::symmetric(3, 0),
    }));
  }
  return make<Row>({.mainAxisAlignment = MainAxisAlignment::center, .children = children});
}

}  // namespace

std::unique_ptr<StateBase> ProfileScreen::createState() const {
  return std::make_unique<ProfileScreenState>();
}

// The user and both flags are captured by value, so each build of the route makes a ProfileScreen
// with the same data. The route is named profile.
RoutePtr ProfileScreen::route(User user, bool showLikeButtons, bool hideChatButton) {
  return makePageRoute(
      [user = std::move(user), showLikeButtons, hideChatButton](BuildContext&) -> WidgetPtr {
        return make<ProfileScreen>(
            {.user = user, .showLikeButtons = showLikeButtons, .hideChatButton = hideChatButton});
      },
      "profile");
}

bool ProfileScreenState::isOwnProfile() const {
  // Compares only the user ids, so a shown user whose other fields differ from the held record
  // still counts as the own profile.
  return widget().props.user.userId == UserModel::instance().user().userId;
}

// The like, dislike and match handlers and the build dereference these optionals, so they are
// filled here, before the first build.
void ProfileScreenState::initState() {
  UserModel& model = UserModel::instance();
  backend::Documents& db = model.documents();
  likesApi_.emplace(db, model, AppModel::instance());
  dislikesApi_.emplace(db, model);
  matchesApi_.emplace(db, model);
  appHelper_.emplace(db);

  // Two independent reads decide the initial button state. A like record from the signed-in user
  // to the shown one sets isAlreadyLiked_, and a dislike record sets isAlreadyDisLiked_. Until the
  // replies arrive the flags keep their initial values, and a failed read is only logged.
  const std::string ownId = model.user().userId;
  const std::string shownId = widget().props.user.userId;
  (void)db.collection(collections::kLikes)
      .where(fields::kLikedByUserId, ownId)
      .where(fields::kLikedUserId, shownId)
      .get()
      .then(whenMounted([this](const backend::QuerySnapshot& found) {
        // Any matching record sets the flag; an empty result clears it.
        setState([&] { isAlreadyLiked_ = !found.empty(); });
      }))
      .catchError([](std::exception_ptr error) {
        api_support::logError("updateLikeUser() -> error: ", error);
      });
  (void)db.collection(collections::kDislikes)
      .where(fields::kDislikedByUserId, ownId)
      .where(fields::kDislikedUserId, shownId)
      .get()
      .then(whenMounted([this](const backend::QuerySnapshot& found) {
        setState([&] { isAlreadyDisLiked_ = !found.empty(); });
      }))
      .catchError([](std::exception_ptr error) {
        api_support::logError("dislikeUser() -> error: ", error);
      });
}

// The like carries a text made of the signed-in user's first name, a comma and the translated
// liked_your_profile_click_and_see string. It is passed along with the shown user's deviceToken.
void ProfileScreenState::_likeUser() {
  const User& shown = widget().props.user;
  const AppLocalizations& strings = AppLocalizations::of(context());
  const std::string text = firstName(UserModel::instance().user().fullname) + ", " +
                           strings.translate("liked_your_profile_click_and_see");
  // Built now, while the context is at hand, because the outcome callback runs later and only
  // needs the finished string.
  const std::string sentText = strings.translate("like_sent_to") + " " + shown.fullname;
  const std::string shownId = shown.userId;
  (void)likesApi_->updateLikeUser(
      shownId, text, {.onOutcome = whenMounted([this, sentText, shownId](bool liked) {
                        // A false outcome clears the liked flag and skips the match check, the
                        // dislike removal and the notice.
                        if (!liked) {
                          setState([&] { isAlreadyLiked_ = false; });
                          return;
                        }
                        // Copied so the match callback, which is not wrapped in whenMounted, owns
                        // its user independently of the screen.
                        const User matched = widget().props.user;
                        (void)matchesApi_->checkMatch({.onOutcome =
                                                           [matched](bool isMatch) {
                                                             if (isMatch)
                                                               showItsMatchDialog(matched);
                                                           }},
                                                      shownId);
                        // Keeps a like and a dislike for the same user exclusive: the dislike
                        // record is deleted and both flags change in one setState.
                        dislikesApi_->deleteDislikedUser(shownId);
                        setState([&] {
                          isAlreadyLiked_ = true;
                          isAlreadyDisLiked_ = false;
                        });
                        showScaffoldMessage(sentText);
                      })},
      shown.deviceToken);
}

void ProfileScreenState::_dislikeUser() {
  // Captured before the call: true when the dislike button was grey, so this press is a fresh
  // dislike rather than a repeat.
  const bool fromGrey = !isAlreadyDisLiked_;
  const std::string shownId = widget().props.user.userId;
  dislikesApi_->dislikeUser(shownId,
                            {.onOutcome = whenMounted([this, fromGrey, shownId](bool disliked) {
                               if (!disliked) {
                                 setState([&] { isAlreadyDisLiked_ = false; });
                                 return;
                               }
                               // A fresh dislike with a like shown takes the like back. A fresh
                               // dislike without one still calls deleteLike. A repeated dislike
                               // leaves likes untouched.
                               if (fromGrey && isAlreadyLiked_) {
                                 // Taken back through the unlike path, so the liked user's like
                                 // counter drops too.
                                 (void)likesApi_->updateLikeUser(shownId, {}, {}, {});
                               } else if (fromGrey) {
                                 likesApi_->deleteLike(shownId);
                               }
                               setState([&] {
                                 isAlreadyDisLiked_ = true;
                                 isAlreadyLiked_ = false;
                               });
                             })});
}

// The profile's own route is handed to blockUserFlow. If no route is found for the context, an
// empty handle is passed instead.
void ProfileScreenState::_blockUser() {
  BuildContext& ctx = context();
  const AppLocalizations& strings = AppLocalizations::of(ctx);
  Route* own = routeOf(ctx);
  RouteHandle profileRoute = own ? RouteHandle(own->shared_from_this()) : RouteHandle();
  // Shared and filled after confirmDialog returns, so the confirm callback can close its own
  // dialog before starting the block flow.
  auto confirmation = std::make_shared<RouteHandle>();
  const std::string shownId = widget().props.user.userId;
  *confirmation = confirmDialog(
      ctx, strings.translate("this_profile_will_be_blocked"),
      [confirmation, shownId, profileRoute] {
        confirmation->remove();
        blockUserFlow(shownId, profileRoute);
      },
      strings.translate("BLOCK"));
}

void ProfileScreenState::_openConversation() {
  // Nothing is pushed when the seam returns no route.
  if (RoutePtr chat = seams::chatScreenRoute(widget().props.user))
    (void)Navigator::of(context()).push(std::move(chat));
}

// Only block and clear_images are handled; any other value returns before a dialog opens.
void ProfileScreenState::_onAdminActions(const std::string& value) {
  struct Confirmation {
    const char* title;
    const char* message;
    const char* positive;
  };
  const bool block = value == "block";
  if (!block && value != "clear_images") return;
  const Confirmation texts =
      block ? Confirmation{"Block This User",
                           "Are you sure you want to hide this user from all other users in the "
                           "app?",
                           "Block"}
            : Confirmation{"Clear All Images",
                           "This will remove the user's profile photo and all gallery images. "
                           "This action is irreversible.",
                           "Clear Images"};
  auto confirmation = std::make_shared<RouteHandle>();
  // One flag, starting false, shared by every confirm press of this dialog and passed on to
  // whichever admin flow runs.
  auto running = std::make_shared<bool>(false);
  // Copied so the callback holds the user shown when the dialog opened.
  const User shown = widget().props.user;
  *confirmation = confirmDialog(context(), texts.message,
                                [confirmation, running, shown, block] {
                                  if (block)
                                    adminBlockFlow(shown.userId, *confirmation, running);
                                  else
                                    adminClearImagesFlow(shown, *confirmation, running);
                                },
                                std::string(texts.positive), {.title = std::string(texts.title)});
}

// An icon, a 10-wide gap, then a size-16 text that wraps within the rest of the width.
WidgetPtr ProfileScreenState::_rowProfileInfo(WidgetPtr icon, std::string text) {
  return make<Padding>({
      .padding = EdgeInsets::symmetric(0, 4),
      .child = make<Row>({.children = {std::move(icon), make<SizedBox>({.width = 10}),
                                       make<Expanded>({.child = make<Text>({
                                                           .data = std::move(text),
                                                           .style = {.fontSize = 16},
                                                       })})}}),
  });
}

// The dislike button is grey until disliked, then red. The like button is primary at 60% opacity
// with an outlined heart until liked, then full primary with a filled heart.
WidgetPtr ProfileScreenState::_buildButtons(BuildContext& context) {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  WidgetPtr dislike = cicleButton(
      isAlreadyDisLiked_ ? kRed : kDislikeGrey,
      make<Icon>({.icon = Icons::thumbDown,
                  .size = 32,
                  .color = colors::white,
                  .semanticLabel = "dislike"}),
      [this] { _dislikeUser(); }, 14);
  WidgetPtr like = cicleButton(
      isAlreadyLiked_ ? scheme.primary : scheme.primary.withOpacity(0.6),
      make<Icon>({.icon = isAlreadyLiked_ ? Icons::favorite : Icons::favoriteBorder,
                  .size = 32,
                  .color = colors::white,
                  .semanticLabel = "like"}),
      [this] { _likeUser(); }, 14);
  return make<SafeArea>({
      .child = make<Padding>({
          .padding = EdgeInsets::symmetric(0, 10),
          .child = make<Row>(
              {.mainAxisAlignment = MainAxisAlignment::spaceEvenly, .children = {dislike, like}}),
      }),
  });
}

WidgetPtr ProfileScreenState::buildPhotoArea(BuildContext& context, bool ownProfile) {
  const MediaQueryData& media = MediaQuery::of(context);
  // Portrait means height over width is above 1.2. A 390 by 844 screen gives about 2.16 and takes
  // the content width; a 1024 by 768 one gives 0.75 and uses the 420 side. A zero width counts as
  // landscape, which avoids dividing by it.
  const bool portrait = media.size.width > 0 && media.size.height / media.size.width > 1.2;
  const double side = portrait ? contentWidth(context) : kLandscapePhotoSide;
  const std::vector<std::string> images =
      UserModel::instance().getUserProfileImages(widget().props.user);

  // The pager writes each page change into pageIndex_, which feeds only the dots.
  WidgetList layers{make<PageView>({
      .onPageChanged = whenMounted([this](int page) { setState([&] { pageIndex_ = page; }); }),
      .itemCount = static_cast<int>(images.size()),
      .itemBuilder = [images](BuildContext&, int index) -> WidgetPtr {
        return photoPage(images[static_cast<std::size_t>(index)]);
      },
  })};
  // Dots appear only when there is more than one photo.
  if (images.size() > 1) {
    layers.push_back(make<Positioned>(
        {.left = 0, .right = 0, .bottom = 12, .child = dots(context, images.size(), pageIndex_)}));
  }
  // Other users' profiles get a heart over the photo that calls the same _likeUser as the bottom
  // bar. It is dark and translucent until liked, then primary.
  if (!ownProfile) {
    const ColorScheme& scheme = Theme::of(context).colorScheme;
    layers.push_back(make<Positioned>({
        .right = 12,
        .bottom = 28,
        .child = make<GestureDetector>({
            .onTap = [this] { _likeUser(); },
            .child = make<Container>({
                .padding = EdgeInsets::all(10),
                .decoration =
                    BoxDecoration{.color = isAlreadyLiked_ ? scheme.primary : Color(0x73000000),
                                  .shape = BoxShape::circle,
                                  .boxShadow = {BoxShadow{.color = Color(0x40000000),
                                                          .offset = {0, 2},
                                                          .blurRadius = 6}}},
                .child =
                    make<Icon>({.icon = isAlreadyLiked_ ? Icons::favorite : Icons::favoriteBorder,
                                .size = 28,
                                .color = colors::white,
                                .semanticLabel = "photo like"}),
            }),
        }),
    }));
  }
  WidgetPtr square = make<SizedBox>({
      .width = side,
      .height = side,
      .child = make<Stack>({.fit = StackFit::expand, .children = layers}),
  });
  // Landscape adds a top gap and clips the square with rounded corners of two different sizes.
  if (portrait) return make<Center>({.child = square});
  return make<Padding>({
      .padding = EdgeInsets::only(0, kLandscapePhotoTop),
      .child = make<Center>({.child = make<ClipRRect>({
                                 .borderRadius = BorderRadius::only(8, 28, 8, 28),
                                 .child = square,
                             })}),
  });
}

// The item values are the exact strings _onAdminActions tests for.
WidgetPtr ProfileScreenState::buildAdminMenu(BuildContext& context) {
  return make<PopupMenuButton<std::string>>({
      .itemBuilder =
          [](BuildContext&) {
            return std::vector<PopupMenuItem<std::string>>{
                {.value = "block", .child = make<Text>({.data = "Block User"}), .height = 48},
                {.value = "clear_images",
                 .child = make<Text>({.data = "Clear Users Images"}),
                 .height = 48},
            };
          },
      .onSelected = whenMounted([this](const std::string& value) { _onAdminActions(value); }),
      .icon = make<Icon>({.icon = Icons::close, .color = kRed, .semanticLabel = "admin menu"}),
      .color = Theme::of(context).cardColor,
  });
}

WidgetPtr ProfileScreenState::build(BuildContext& context) {
  // Rebuilds whenever the signed-in user's record changes (distance, own-profile test, menu).
  (void)ModelScope<UserModel>::maybeOf(context);
  const ThemeData& theme = Theme::of(context);
  const ColorScheme& scheme = theme.colorScheme;
  const AppLocalizations& strings = AppLocalizations::of(context);
  const ProfileScreen::Props& props = widget().props;
  const User& user = props.user;
  const User& me = UserModel::instance().user();
  const bool ownProfile = isOwnProfile();
  const int age = ageOf(user);

  // The name takes what the distance badge leaves; the verified badge follows its last line.
  WidgetList nameAndBadge{make<Flexible>({.child = make<Text>({
                                              .data = user.fullname + ", " + std::to_string(age),
                                              .style = {.fontSize = 22, .weight = FontWeight::bold},
                                          })})};
  // The verified badge follows the name inside the same flexible row.
  if (user.isVerified) {
    nameAndBadge.push_back(make<Padding>({
        .padding = EdgeInsets::only(5),
        .child = make<ImageView>({.source = ImageSource::asset("assets/images/verified_badge.png"),
                                  .width = 30,
                                  .height = 30}),
    }));
  }
  WidgetList nameRow{make<Expanded>({.child = make<Row>({.children = nameAndBadge})}),
                     make<SizedBox>({.width = 10})};
  // The distance comes from AppHelper using the shown user's geo point. It is printed with
  // std::to_string and a km suffix.
  nameRow.push_back(make<CustomBadge>({
      .icon = make<SvgIcon>({.assetPath = SvgIcon::pathOf("location_point_icon"),
                             .width = 16,
                             .height = 16,
                             .color = colors::white}),
      .text = std::to_string(appHelper_->getDistanceBetweenUsers(user.geoPoint.latitude,
                                                                 user.geoPoint.longitude)) +
              "km",
  }));

  // Every detail-row icon is an SVG tinted with the primary colour.
  const auto vectorIcon = [&](const char* name) {
    return make<SvgIcon>({.assetPath = SvgIcon::pathOf(name), .color = scheme.primary});
  };
  WidgetList details{
      make<Row>({.children = nameRow}),
      make<SizedBox>({.height = 10}),
      _rowProfileInfo(vectorIcon("location_point_icon"), user.locality + ", " + user.country),
      _rowProfileInfo(vectorIcon("gift_icon"),
                      strings.translate("age") + " " + std::to_string(age)),
      _rowProfileInfo(vectorIcon("info_icon"), strings.translate("join_date") + " " +
                                                   packages::os::formatRelativeTime(user.regDate)),
      _rowProfileInfo(make<Icon>({.icon = Icons::transgender, .size = 23, .color = kGenderBlue}),
                      strings.translate("gender") + ": " + user.gender),
  };
  // Nothing here acts on oneself: the own profile has no Chat button and no like bar.
  if (!props.hideChatButton && !ownProfile) {
    details.push_back(make<SizedBox>({.height = 15}));
    details.push_back(make<SizedBox>({
        .width = std::numeric_limits<double>::infinity(),
        .height = 45,
        .child = make<ElevatedButton>({
            .onPressed = [this] { _openConversation(); },
            .style = {.backgroundColor = scheme.primary,
                      .foregroundColor = colors::white,
                      .borderRadius = BorderRadius::circular(28)},
            .icon = make<SvgIcon>(
                {.assetPath = SvgIcon::pathOf("message_icon"), .color = colors::white}),
            .child = make<Text>({.data = "Chat", .style = {.fontSize = 18}}),
        }),
    }));
  }
  // The bio section is shown on every profile, including the own one.
  details.push_back(make<Divider>({.height = 30}));
  details.push_back(
      make<Text>({.data = strings.translate("bio"),
                  .style = {.fontSize = 20, .weight = FontWeight::bold, .color = scheme.primary}}));
  details.push_back(make<SizedBox>({.height = 5}));
  details.push_back(make<Text>({.data = user.bio, .style = {.fontSize = 16}}));
  // Report and Block appear only on other users' profiles. They share one red outline style and
  // each takes half the row.
  if (!ownProfile) {
    const ButtonStyle redOutline{.foregroundColor = kRed,
                                 .side = BorderSide{.color = kRed, .width = 1}};
    details.push_back(make<Divider>({.height = 30}));
    details.push_back(make<Row>(
        {.children = {
             make<Expanded>(
                 {.child = make<OutlinedButton>({
                      .onPressed = [id = user.userId] { ReportDialog::show(id); },
                      .style = redOutline,
                      .icon = make<Icon>({.icon = Icons::flag}),
                      .child = make<Text>({.data = capitals(strings.translate("report"))}),
                  })}),
             make<SizedBox>({.width = 10}),
             make<Expanded>(
                 {.child = make<OutlinedButton>({
                      .onPressed = [this] { _blockUser(); },
                      .style = redOutline,
                      .icon = make<Icon>({.icon = Icons::block}),
                      .child = make<Text>({.data = capitals(strings.translate("BLOCK"))}),
                  })}),
         }}));
  }

  // The admin menu depends only on the signed-in user being an admin, so it also shows on their
  // own profile.
  WidgetList actions;
  if (me.isAdmin) actions.push_back(buildAdminMenu(context));
  // The transparent app bar together with extendBodyBehindAppBar lets the photo area run under the
  // bar's icons.
  return make<Scaffold>({
      .appBar = make<AppBar>({
          .actions = actions,
          .backgroundColor = colors::transparent,
          .foregroundColor = scheme.primary,
          .iconColor = scheme.primary,
          .elevation = 0,
      }),
      .body = make<SingleChildScrollView>({
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children = {buildPhotoArea(context, ownProfile),
                           make<Padding>({.padding = EdgeInsets::all(20),
                                          .child = make<Column>({
                                              .crossAxisAlignment = CrossAxisAlignment::start,
                                              .children = details,
                                          })})},
          }),
      }),
      .bottomNavigationBar =
          props.showLikeButtons && !ownProfile ? _buildButtons(context) : nullptr,
      .backgroundColor = theme.scaffoldBackgroundColor,
      .extendBodyBehindAppBar = true,
  });
}

}  // namespace app
