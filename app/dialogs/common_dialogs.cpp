/*
 * Builds the app's four alert dialogs along one path. Each public function packs its arguments
 * into DialogParts, and _buildDialog shares them and opens a barrier-dismissible dialog.
 * buildAlert then turns them into an AlertDialog on every build. lookOf maps a DialogType to its
 * glyph, circle colour and default title key, which serve both the default icon and the fallback
 * title. Unset texts fall back to keys translated in the dialog's own context, and an unset
 * positive action becomes closing the dialog's own route.
 */
#include "dialogs/common_dialogs.h"

#include <memory>

#include "localization/app_localizations.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/circle_avatar.h"
#include "toolkit/controls/icons.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"
#include "widgets/leaf_shape.h"

namespace app {

using namespace toolkit;

namespace {

// Per-type defaults: glyph and circle feed defaultDialogIcon, and titleKey is translated only when
// the caller gives no title.
struct TypeLook {
  IconData glyph;
  Color circle;
  const char* titleKey;
};

TypeLook lookOf(DialogType type) {
  // info has no return of its own. It breaks out to the shared fallback return, which also covers
  // any value outside the four cases.
  switch (type) {
    case DialogType::success:
      return {Icons::check, kSuccessIconColor, "success"};
    case DialogType::error:
      return {Icons::close, kErrorIconColor, "error"};
    case DialogType::confirm:
      return {Icons::helpOutline, kConfirmIconColor, "are_you_sure"};
    case DialogType::info:
      break;
  }
  return {Icons::infoOutline, kInfoIconColor, "information"};
}

WidgetPtr buildAlert(BuildContext& context, DialogType type, const DialogParts& parts) {
  const ThemeData& theme = Theme::of(context);
  const auto& strings = AppLocalizations::of(context);
  const TypeLook look = lookOf(type);
  const TextStyleOverride positiveStyle{.fontSize = 18, .color = theme.colorScheme.primary};

  // The dialog's own route, so that the default close never takes a route beneath it.
  RouteHandle own;
  if (Route* route = routeOf(context)) own = RouteHandle(route->shared_from_this());

  WidgetList actions;
  if (parts.negativeAction) {
    // Its text is drawn at 60 percent opacity of onSurface, so it reads weaker than the positive
    // button in the primary colour.
    actions.push_back(make<TextButton>({
        .onPressed = parts.negativeAction,
        .child = make<Text>(
            {.data = parts.negativeText.value_or(strings.translate("CANCEL")),
             .style = {.fontSize = 18, .color = theme.colorScheme.onSurface.withOpacity(0.6)}}),
    }));
  }
  // Copied because parts is a const reference shared by every rebuild; each build needs its own
  // copy of the action.
  std::function<void()> onPositive = parts.positiveAction;
  // The fallback removes only the captured own handle. A confirm opened over a settings page
  // closes itself and leaves the page in place.
  if (!onPositive) onPositive = [own] { own.remove(); };
  actions.push_back(make<TextButton>({
      .onPressed = std::move(onPositive),
      .child = make<Text>(
          {.data = parts.positiveText.value_or(strings.translate("OK")), .style = positiveStyle}),
  }));

  // With no message, content is an empty WidgetPtr. A caller's icon replaces the type's default
  // circle icon.
  return make<AlertDialog>({
      .title = make<Row>({.children = {parts.icon ? parts.icon : defaultDialogIcon(type),
                                       make<SizedBox>({.width = 10}),
                                       make<Expanded>({.child = make<Text>({
                                                           .data = parts.title.value_or(
                                                               strings.translate(look.titleKey)),
                                                           .style = {.fontSize = 22},
                                                       })})}}),
      .content = parts.message ? make<Text>({.data = *parts.message, .style = {.fontSize = 18}})
                               : WidgetPtr{},
      .actions = std::move(actions),
      .backgroundColor = theme.cardColor,
      .borderRadius = kLeafCorners,
  });
}

}  // namespace

WidgetPtr defaultDialogIcon(DialogType type) {
  const TypeLook look = lookOf(type);
  return make<CircleAvatar>({
      .backgroundColor = look.circle,
      .foregroundColor = colors::white,
      .child = make<Icon>({.icon = look.glyph, .color = colors::white}),
  });
}

RouteHandle _buildDialog(BuildContext& context, DialogType type, DialogParts parts) {
  // The parts go into a shared_ptr, so the builder, which may run on every rebuild, copies only
  // the pointer, and the parts live as long as the builder.
  auto shared = std::make_shared<const DialogParts>(std::move(parts));
  return showDialog(context,
                    DialogOptions{
                        .builder =
                            [type, shared](BuildContext& dialogContext) {
                              // Builds with the dialog's own context, so the theme, string table
                              // and route looked up in buildAlert are the dialog's, not the
                              // opener's.
                              return buildAlert(dialogContext, type, *shared);
                            },
                        .barrierDismissible = true,
                    })
      .route;
}

// No negativeText is ever passed, so a confirm's negative button, when given an action, always
// shows the translated CANCEL text.
RouteHandle confirmDialog(BuildContext& context, std::string message,
                          std::function<void()> positiveAction,
                          std::optional<std::string> positiveText, ConfirmDialogOptions options) {
  return _buildDialog(context, DialogType::confirm,
                      {.message = std::move(message),
                       .negativeAction = std::move(options.negativeAction),
                       .positiveAction = std::move(positiveAction),
                       .positiveText = std::move(positiveText),
                       .title = std::move(options.title)});
}

// No icon or negativeText option exists here; a negative button, when its action is set, uses the
// default text.
RouteHandle errorDialog(BuildContext& context, std::string message, ErrorDialogOptions options) {
  return _buildDialog(context, DialogType::error,
                      {.message = std::move(message),
                       .negativeAction = std::move(options.negativeAction),
                       .positiveAction = std::move(options.positiveAction),
                       .positiveText = std::move(options.positiveText),
                       .title = std::move(options.title)});
}

RouteHandle successDialog(BuildContext& context, std::string message,
                          std::function<void()> positiveAction) {
  return _buildDialog(context, DialogType::success,
                      {.message = std::move(message), .positiveAction = std::move(positiveAction)});
}

// The only builder that passes every field of DialogParts through.
RouteHandle infoDialog(BuildContext& context, std::string message, InfoDialogOptions options) {
  return _buildDialog(context, DialogType::info,
                      {.icon = std::move(options.icon),
                       .message = std::move(message),
                       .negativeAction = std::move(options.negativeAction),
                       .negativeText = std::move(options.negativeText),
                       .positiveAction = std::move(options.positiveAction),
                       .positiveText = std::move(options.positiveText),
                       .title = std::move(options.title)});
}

}  // namespace app
