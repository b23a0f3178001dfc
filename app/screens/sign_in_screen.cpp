/*
 * Builds the sign-in screen and runs its two outside-provider sign-ins. Each provider road first
 * asks the platform sign-in package for an identity, then asks UserModel to look the user up
 * through callbacks that either mark the user found or push the phone number screen; only a found
 * user goes on to authorizeAccount. The screen stacks a background image, a gradient and a
 * scrolling column whose Apple and Google buttons appear only when AppModel's app info enables
 * them. TermsOfServiceRow renders two tappable links through the AppHelper it is given.
 */
#include "screens/sign_in_screen.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "screens/phone_number_screen.h"
#include "screens/start_routing.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/error.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/app_logo.h"
#include "widgets/buttons.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

namespace {

// The e-mail of the Google account the user chose; nothing when the choice was cancelled.
Future<std::optional<std::string>> requestGoogleAccountEmail() {
  // An empty account result ends the request with nothing, which signInWithGoogle treats as a
  // quiet return.
  std::optional<packages::signin::GoogleSignInAccount> account =
      co_await AppHelper::googleSignIn().signIn();
  if (!account) co_return std::nullopt;
  co_return account->email;
}

// The user identifier of an Apple ID credential for the e-mail and the full name.
Future<std::optional<std::string>> requestAppleUserIdentifier() {
  // Both scopes are requested, but only the credential's user identifier is passed on; the e-mail
  // and name in it are not read here.
  const std::vector<packages::signin::AppleIdScope> scopes{
      packages::signin::AppleIdScope::email, packages::signin::AppleIdScope::fullName};
  const packages::signin::AppleIdCredential credential =
      co_await AppHelper::appleSignIn().getAppleIDCredential(scopes);
  co_return credential.userIdentifier;
}

// The account check of a user an outside provider identified, or the phone number screen
// when no user carries the identifier.
Future<void> continueWithAccount(bool found) {
  // Only a found user goes on to authorizeAccount; for a missing user the lookup's onNotFound
  // callback has already pushed the phone number screen, so nothing is left to do.
  if (found) co_await authorizeAccount();
}

// One full-width, 50-high outlined provider button; the label's font size and weight repeat the
// style's textStyle, and the Text sets its own color to the foreground so icon and label match.
WidgetPtr providerButton(KeyPtr key, WidgetPtr icon, std::string label, Color background,
                         Color foreground, Color border, std::function<void()> onPressed) {
  return make<SizedBox>({
      .width = kInfinity,
      .height = 50,
      .child = make<OutlinedButton>({
          .key = std::move(key),
          .onPressed = std::move(onPressed),
          .style = {.backgroundColor = background,
                    .foregroundColor = foreground,
                    .side = BorderSide{.color = border, .width = 1},
                    .borderRadius = BorderRadius::circular(4),
                    .minHeight = 50,
                    .textStyle = TextStyleOverride{.fontSize = 16, .weight = FontWeight::medium}},
          .icon = std::move(icon),
          .child = make<Text>(
              {.data = std::move(label),
               .style = {.fontSize = 16, .weight = FontWeight::medium, .color = foreground}}),
      }),
  });
}

// A 24 by 24 white circle holding a bold letter, used as the mark beside the Google button's
// label.
WidgetPtr googleMark() {
  return make<Container>({
      .alignment = Alignment::center(),
      .decoration = BoxDecoration{.color = colors::white, .shape = BoxShape::circle},
      .width = 24,
      .height = 24,
      .child = make<Text>(
          {.data = "G",
           .style = {.fontSize = 18, .weight = FontWeight::bold, .color = Color(0xFF4285F4)}}),
  });
}

}  // namespace

Future<void> signInWithGoogle() {
  try {
    const std::optional<std::string> email = co_await requestGoogleAccountEmail();
    // No e-mail means no account was chosen; the road ends with no lookup and no message.
    if (!email) co_return;
    debugLog("Google Sign-In Success: " + *email);
    // found is set by onFound and read after the lookup; both callbacks capture it and email by
    // reference, so they have to be called while the lookup is being awaited.
    bool found = false;
    AccountLookupCallbacks callbacks{
        .onFound = [&] { found = true; },
        .onNotFound = [&] { pushScreen(make<PhoneNumberScreen>({.email = *email})); },
    };
    // The lookup reports its result only through the callbacks; the phone number screen pushed on
    // a miss is given the e-mail.
    co_await UserModel::instance().getUserByEmail(*email, std::move(callbacks));
    co_await continueWithAccount(found);
  } catch (...) {
    // Every failure of the chooser, the lookup or the account check lands here and is only logged,
    // so the returned future does not carry it.
    debugLog("Google Sign-In Failed: " + FrameworkErrors::describe(std::current_exception()));
  }
}

Future<void> signInWithApple() {
  try {
    const std::optional<std::string> userIdentifier = co_await requestAppleUserIdentifier();
    // An empty identifier would match every document whose field was left empty.
    if (!userIdentifier || userIdentifier->empty()) {
      // Thrown inside the try, so it lands in the catch below and is only logged like any other
      // failure.
      throw Error(ErrorKind::argument, "the Apple ID credential has no user identifier");
    }
    debugLog("Apple Sign-In Success: " + *userIdentifier);
    // Unlike the Google road, the phone number screen pushed on a miss gets no e-mail.
    bool found = false;
    AccountLookupCallbacks callbacks{
        .onFound = [&] { found = true; },
        .onNotFound = [] { pushScreen(make<PhoneNumberScreen>({})); },
    };
    co_await UserModel::instance().getUserByAppleID(*userIdentifier, std::move(callbacks));
    co_await continueWithAccount(found);
  } catch (...) {
    debugLog("Apple Sign-In Failed: " + FrameworkErrors::describe(std::current_exception()));
  }
}

std::unique_ptr<StateBase> SignInScreen::createState() const {
  return std::make_unique<SignInScreenState>();
}

WidgetPtr SignInScreenState::build(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  const AppInfo& appInfo = AppModel::instance().appInfo();
  // Centered white text in the given size, bold or normal, shared by the title, the welcome lines
  // and the terms notice.
  const auto whiteText = [](std::string text, double size, bool bold) {
    return make<Text>({.data = std::move(text),
                       .style = {.fontSize = size,
                                 .weight = bold ? FontWeight::bold : FontWeight::normal,
                                 .color = colors::white},
                       .textAlign = TextAlign::center});
  };

  // Phone sign-in is always present and first; the optional provider buttons and the terms block
  // are appended below it in order.
  WidgetList children{
      make<AppLogo>(),
      whiteText("Orvella Chat", 22, true),
      whiteText(i18n.translate("welcome_back"), 18, false),
      whiteText(i18n.translate("app_short_description"), 18, false),
      make<SizedBox>({.height = 50}),
      make<DefaultButton>({
          .key = valueKey("sign_in_phone"),
          .label = make<Text>({.data = i18n.translate("sign_in_with_phone_number"),
                               .style = {.fontSize = 18, .color = colors::white}}),
          .onPressed = [] { pushScreen(make<PhoneNumberScreen>({})); },
      }),
  };
  // Apple comes before Google when both are enabled; each gets a 10-high gap above it.
  if (appInfo.enaAppleAuth) {
    children.push_back(make<SizedBox>({.height = 10}));
    // The returned future is dropped; signInWithApple catches its own failures, so nothing is left
    // unawaited that could fail.
    children.push_back(providerButton(valueKey("sign_in_apple"),
                                      make<SvgIcon>({.assetPath = "assets/icons/apple_icon.svg",
                                                     .width = 24,
                                                     .height = 24,
                                                     .color = colors::white}),
                                      i18n.translate("sign_in_with_apple"), colors::black,
                                      colors::white, colors::black,
                                      [] { (void)signInWithApple(); }));
  }
  if (appInfo.enaGoogleAuth) {
    children.push_back(make<SizedBox>({.height = 10}));
    children.push_back(providerButton(
        valueKey("sign_in_google"), googleMark(), i18n.translate("sign_in_with_google"),
        colors::white, Color(0xDD000000), colors::grey, [] { (void)signInWithGoogle(); }));
  }
  children.push_back(make<SizedBox>({.height = 20}));
  children.push_back(whiteText(i18n.translate("by_tapping_log_in_you_agree_with_our"), 14, true));
  children.push_back(make<SizedBox>({.height = 5}));
  // The terms links are drawn in translucent black, unlike the white texts above them.
  children.push_back(make<TermsOfServiceRow>({.color = colors::black.withOpacity(0.54)}));

  // Layers from back to front: the cover image, a gradient from the primary color at the bottom
  // right to a 40% onSurface tint at the top left, and the centered column, which scrolls when it
  // is taller than the safe area.
  return make<Scaffold>({
      .body = make<Stack>({
          .fit = StackFit::expand,
          .children =
              {
                  make<ImageView>({
                      .source = ImageSource::asset("assets/images/background_image.jpg"),
                      .fit = BoxFit::cover,
                  }),
                  make<Container>({
                      .decoration = BoxDecoration{.gradient = BoxGradient{
                                                      .begin = Alignment::bottomRight(),
                                                      .end = Alignment::topLeft(),
                                                      .colors = {theme.colorScheme.primary,
                                                                 theme.colorScheme.onSurface
                                                                     .withOpacity(0.4)}}},
                  }),
                  make<SafeArea>({
                      .child = make<Center>({
                          .child = make<SingleChildScrollView>({
                              .padding = EdgeInsets::all(20),
                              .child = make<Column>({
                                  .mainAxisSize = MainAxisSize::min,
                                  .children = children,
                              }),
                          }),
                      }),
                  }),
              },
      }),
  });
}

WidgetPtr TermsOfServiceRow::build(BuildContext& context) const {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // Each link is bold, underlined text in the row's color with its own key; i18n and props are
  // captured by reference only while build runs.
  const auto link = [&](std::string key, std::string text, std::function<void()> onTap) {
    return make<GestureDetector>({
        .onTap = std::move(onTap),
        .child = make<Text>({.key = valueKey(std::move(key)),
                             .data = std::move(text),
                             .style = {.fontSize = 14,
                                       .weight = FontWeight::bold,
                                       .color = props.color,
                                       .underline = true}}),
    });
  };
  // Each tap calls the opener on its own copy of props.appHelper and drops the result, so a
  // failure to open goes unawaited.
  return make<Wrap>({
      .alignment = WrapAlignment::center,
      .children =
          {
              link("terms_link", i18n.translate("terms_of_service"),
                   [helper = props.appHelper] { (void)helper.openTermsPage(); }),
              make<Text>(
                  {.data = " | ",
                   .style = {.fontSize = 14, .weight = FontWeight::bold, .color = props.color}}),
              link("privacy_link", i18n.translate("privacy_policy"),
                   [helper = props.appHelper] { (void)helper.openPrivacyPage(); }),
          },
  });
}

}  // namespace app
