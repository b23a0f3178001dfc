/*
 * Shows the matched user's photo, first name and two translated lines on a dimmed backdrop that
 * covers the whole window, with one button into a chat and one that closes. showItsMatchDialog
 * pushes the dialog with a transparent barrier, so the dimming comes from the backdrop that
 * ItsMatchDialog::build draws itself. Every close path removes the handle that ownRoute takes from
 * the build context, so only this dialog's route is ever removed. The chat route comes from
 * seams::chatScreenRoute and is pushed on the app's navigatorKey after the dialog has gone.
 */
#include "dialogs/its_match_dialog.h"

#include <limits>

#include "app_root.h"
#include "localization/app_localizations.h"
#include "screens/social_seams.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"

#include "widgets/user_texts.h"

namespace app {

using namespace toolkit;

namespace {

// The dialog's own route, for closing exactly it.
RouteHandle ownRoute(BuildContext& context) {
  // routeOf gives null when the context sits in no route; the empty handle then makes every close
  // below do nothing instead of touching another route.
  Route* route = routeOf(context);
  return route ? RouteHandle(route->shared_from_this()) : RouteHandle();
}

// An infinite width lets the SizedBox take the full width its parent allows, so both buttons line
// up at the column's width; the height stays fixed at 45.
WidgetPtr fullWidthButton(Color fill, Color text, std::string label, std::function<void()> onTap) {
  return make<SizedBox>({
      .width = std::numeric_limits<double>::infinity(),
      .height = 45,
      .child = make<ElevatedButton>({
          .onPressed = std::move(onTap),
          .style = {.backgroundColor = fill,
                    .foregroundColor = text,
                    .borderRadius = BorderRadius::circular(28)},
          .child = make<Text>({.data = std::move(label), .style = {.fontSize = 18}}),
      }),
  });
}

}  // namespace

WidgetPtr ItsMatchDialog::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& strings = AppLocalizations::of(context);
  // Only the first name is shown, both on its own and inside the sentence built below. For a first
  // name "Ana", that sentence is the "you_and" text, then " Ana ", then the "liked_each_other"
  // text.
  const std::string name = firstName(props.user.fullname);
  // A copy of the user is held for the chat button's callback, so a tap never reads from props.
  const User matched = props.user;
  // The handle is taken once per build and copied into each tap callback; all three close paths
  // remove it.
  const RouteHandle route = ownRoute(context);
  const TextStyleOverride white{.fontSize = 20, .weight = FontWeight::bold, .color = colors::white};
  // The backdrop covers the whole window, so a tap on it (outside the content) closes.
  return make<GestureDetector>({
      .onTap = [route] { route.remove(); },
      .child = make<Container>({
      .color = theme.colorScheme.onSurface.withOpacity(0.55),
      .child = make<Center>({
          .child = make<GestureDetector>({.onTap = [] {}, .child = make<SingleChildScrollView>({
              .padding = EdgeInsets::all(25),
              .child = make<Column>({
                  .mainAxisSize = MainAxisSize::min,
                  .children =
                      {
                          make<Container>({
                              .decoration = BoxDecoration{.color = theme.colorScheme.primary,
                                                          .shape = BoxShape::circle},
                              .width = 150,
                              .height = 150,
                              .child = make<ClipOval>({.child = make<CachedNetworkImage>({
                                                           .imageUrl = props.user.photoLink,
                                                           .width = 150,
                                                           .height = 150,
                                                           .fit = BoxFit::cover,
                                                       })}),
                          }),
                          make<SizedBox>({.height = 15}),
                          make<Text>({.data = name, .style = white}),
                          make<SizedBox>({.height = 10}),
                          make<Text>({.data = strings.translate("likes_you_too"),
                                      .style = {.fontSize = 30,
                                                .weight = FontWeight::bold,
                                                .color = colors::white},
                                      .textAlign = TextAlign::center}),
                          make<SizedBox>({.height = 10}),
                          make<Text>({.data = strings.translate("you_and") + " " + name + " " +
                                              strings.translate("liked_each_other"),
                                      .style = {.fontSize = 18, .color = colors::white},
                                      .textAlign = TextAlign::center}),
                          make<SizedBox>({.height = 30}),
                          fullWidthButton(theme.colorScheme.primary, colors::white,
                                          strings.translate("send_a_message"),
                                          [route, matched] {
                                            // The dialog is removed before the chat is pushed, so
                                            // the match announcement is not left on the stack
                                            // below the chat.
                                            route.remove();
                                            RoutePtr chat = seams::chatScreenRoute(matched);
                                            NavigatorState* nav = navigatorKey.currentState();
                                            // Nothing is pushed when the seam gives no route or
                                            // the navigator was unmounted in the meantime; the
                                            // dialog is closed either way.
                                            if (chat && nav) (void)nav->push(chat);
                                          }),
                          make<SizedBox>({.height = 10}),
                          fullWidthButton(theme.cardColor, theme.colorScheme.onSurface,
                                          strings.translate("Close"),
                                          [route] { route.remove(); }),
                      },
              }),
          })}),
      }),
      }),
  });
}

void showItsMatchDialog(User user) {
  // Without a mounted navigator there is nowhere to open the dialog, so the call returns without
  // effect.
  if (navigatorKey.currentContext() == nullptr) return;
  (void)showDialog(navigatorKey, {.builder = [user = std::move(user)](BuildContext&) -> WidgetPtr {
                                    return make<ItsMatchDialog>({.user = user});
                                  },
                                  .barrierDismissible = true,
                                  .barrierColor = colors::transparent});
}

}  // namespace app
