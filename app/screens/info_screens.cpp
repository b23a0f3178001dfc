// The three info pages: about, forced update and blocked account.
#include <utility>

#include "app_root.h"
#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "screens/about_screen.h"
#include "screens/blocked_account_screen.h"
#include "screens/sign_in_screen.h"
#include "screens/update_app_screen.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/app_logo.h"
#include "widgets/buttons.h"

namespace app {

using namespace toolkit;

namespace {

WidgetPtr centredText(std::string text, TextStyleOverride style) {
  return make<Padding>({
      .padding = EdgeInsets::symmetric(0, 5),
      .child = make<Text>(
          {.data = std::move(text), .style = std::move(style), .textAlign = TextAlign::center}),
  });
}

// A centred, vertically scrollable column of the page's content.
WidgetPtr scrollingPage(WidgetList children) {
  return make<Center>({.child = make<SingleChildScrollView>({
                           .padding = EdgeInsets::all(20),
                           .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                  .children = std::move(children)}),
                       })});
}

}  // namespace

WidgetPtr AboutScreen::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  return make<Scaffold>({
      .appBar = make<AppBar>({.title = make<Text>({.data = i18n.translate("about_us")})}),
      .body = scrollingPage({
          make<AppLogo>(),
          centredText("Orvella Chat", {.fontSize = 25, .weight = FontWeight::bold}),
          centredText(i18n.translate("app_short_description"),
                      {.fontSize = 18, .color = theme.colorScheme.onSurface.withOpacity(0.6)}),
          centredText(i18n.translate("about_us_description"), {.fontSize = 18}),
          make<SizedBox>({.height = 10}),
          make<ElevatedButton>({
              .key = valueKey("about_share"),
              .onPressed = [] { (void)AppHelper().shareApp(); },
              .style = {.backgroundColor = theme.colorScheme.primary,
                        .foregroundColor = colors::white},
              .icon = make<Icon>({.icon = Icons::share, .color = colors::white}),
              .child = make<Text>({.data = i18n.translate("share_app"),
                                   .style = {.fontSize = 18, .color = colors::white}}),
          }),
          make<SizedBox>({.height = 10}),
          centredText(kAppVersionLine, {.fontSize = 20, .weight = FontWeight::bold}),
      }),
  });
}

WidgetPtr UpdateAppScreen::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  return make<Scaffold>({
      .appBar = make<AppBar>({.automaticallyImplyLeading = false,
                              .title = make<Text>({.data = i18n.translate("update_application")})}),
      .body = scrollingPage({
          make<AppLogo>(),
          centredText("Orvella Chat", {.fontSize = 25, .weight = FontWeight::bold}),
          centredText(
              i18n.translate("app_new_version"),
              {.fontSize = 20, .weight = FontWeight::bold, .color = theme.colorScheme.primary}),
          centredText(i18n.translate("please_install_it_now"), {.fontSize = 18}),
          centredText(i18n.translate("don_worry_your_data_will_not_be_lost"), {.fontSize = 18}),
          make<Divider>({.thickness = 1}),
          centredText(i18n.translate("click_this_button_to_install"), {.fontSize = 18}),
          make<SizedBox>({.height = 10}),
          make<GestureDetector>({
              .key = valueKey("store_badge"),
              .onTap = [] { (void)AppHelper().openAppStore(); },
              .child = make<ImageView>({
                  .source = ImageSource::asset("assets/images/apple_store_badge.png"),
                  .width = 200,
              }),
          }),
      }),
  });
}

WidgetPtr BlockedAccountScreen::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const std::string email =
      AppModel::instance().hasAppInfo() ? AppModel::instance().appInfo().appEmail : std::string();
  return make<Scaffold>(
      {
          .body =
              make<SafeArea>(
                  {.child = scrollingPage({
                       cicleButton(
                           theme.colorScheme.primary,
                           make<Icon>({.icon = Icons::lock, .size = 60, .color = colors::white}),
                           {}, 20),
                       make<SizedBox>({.height = 10}),
                       centredText(i18n.translate("oops"), {.fontSize = 18}),
                       centredText(i18n.translate("your_account_was_blocked"),
                                   {.fontSize = 18, .weight = FontWeight::bold}),
                       centredText(i18n.translate("please_contact_support_to_active_it"), {}),
                       centredText(email, {.fontSize = 18, .color = theme.colorScheme.primary}),
                       make<SizedBox>({.height = 10}),
                       make<GestureDetector>(
                           {
                               .key = valueKey("blocked_sign_out"),
                               .onTap =
                                   [] {
                                     (void)UserModel::instance().signOut();
                                     if (auto* navigator = navigatorKey.currentState()) {
                                       navigator->pushAndRemoveUntil(
                                           makePageRoute([](BuildContext&) {
                                             return make<SignInScreen>({});
                                           }),
                                           routes::none());
                                     }
                                   },
                               .child = centredText(i18n.translate("sign_out"),
                                                    {.fontSize = 18,
                                                     .weight = FontWeight::bold,
                                                     .color = colors::red}),
                           }),
                   })}),
      });
}

}  // namespace app
