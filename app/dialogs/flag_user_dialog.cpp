/*
 * Implements the dialog for reporting another user. show opens it over the global navigator with
 * the target id, and the state draws one radio row per translated reason key. Picking the row
 * whose text equals the translated "other" adds a required free-text field. The selection is kept
 * as the shown translated text in selected_, so every comparison is between translated strings.
 * report validates the free text when needed, closes the dialog through the route handle captured
 * in build, and then hands the id and reason to flagUserFlow.
 */
#include "dialogs/flag_user_dialog.h"

#include <cctype>
#include <optional>
#include <utility>

#include "app_root.h"
#include "dialogs/profile_flows.h"
#include "localization/app_localizations.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"

#include "widgets/user_texts.h"

namespace app {

using namespace toolkit;

namespace {}  // namespace

std::unique_ptr<StateBase> FlagUserDialog::createState() const {
  return std::make_unique<FlagUserDialogState>();
}

RouteHandle FlagUserDialog::show(std::string userId) {
  // Without a navigator context nothing opens and an empty handle is returned.
  if (navigatorKey.currentContext() == nullptr) return {};
  return showDialog(navigatorKey,
                    {.builder = [userId = std::move(userId)](BuildContext&) -> WidgetPtr {
                      return make<FlagUserDialog>({.userId = userId});
                    }})
      .route;
}

void FlagUserDialogState::initState() {}

// Acts on the handle captured by build; before the first build the handle holds no route.
void FlagUserDialogState::_close() {
  route_.remove();
}

void FlagUserDialogState::select(const std::string& reason, const std::string& otherText) {
  // The other flag is recomputed from each tapped text, so picking a listed reason after other
  // hides the field again. select never clears reasonController_.
  setState([&] {
    selected_ = reason;
    _isOtherSelected = reason == otherText;
  });
  toolkit::debugLog("Selected option: " + reason +
                    ", _isOtherSelected: " + (_isOtherSelected ? "true" : "false"));
}

void FlagUserDialogState::report() {
  // Only the free-text case is validated. If the form has no state, validation counts as failed
  // and nothing is reported.
  if (_isOtherSelected) {
    FormState* form = formKey_.currentState();
    if (form == nullptr || !form->validate()) return;
  }
  // With other selected, the typed text is sent, not the translated other label.
  const std::string reason = _isOtherSelected ? reasonController_->text() : selected_;
  // Both values are copied into locals before _close, so flagUserFlow gets them without reading
  // this state after its route is removed.
  const std::string userId = widget().props.userId;
  _close();
  flagUserFlow(userId, reason);
}

WidgetPtr FlagUserDialogState::_dialogContent(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const ColorScheme& scheme = theme.colorScheme;
  const AppLocalizations& _i18n = AppLocalizations::of(context);
  const std::string otherText = _i18n.translate("other");

  WidgetList reasons;
  // Each row's value is its translated text, so selected_ holds a text in the current language
  // rather than a key.
  for (const char* key : kFlagReasonKeys) {
    const std::string text = _i18n.translate(key);
    reasons.push_back(make<RadioListTile<std::string>>({
        .value = text,
        .groupValue = selected_.empty() ? std::nullopt : std::optional<std::string>(selected_),
        .onChanged = [this, otherText](const std::string& value) { select(value, otherText); },
        .title = make<Text>(
            {.data = text,
             .style = {.fontSize = 16,
                       .color = text == selected_ && !selected_.empty() ? scheme.primary
                                                                        : scheme.onSurface}}),
        .activeColor = scheme.primary,
        .dense = true,
    }));
  }
  // The form exists only while other is selected; report skips validation otherwise, so formKey_
  // having no state then does no harm.
  if (_isOtherSelected) {
    const std::string required = _i18n.translate("please_type_the_reason");
    reasons.push_back(make<Padding>({
        .padding = EdgeInsets::symmetric(10, 5),
        .child = make<Form>({
            .key = formKey_,
            .child = make<TextFormField>({
                .controller = reasonController_,
                .decoration = {.hintText = _i18n.translate("type_the_reason"),
                               .prefixIcon = make<Icon>({.icon = Icons::info}),
                               .border = InputBorderStyle{.kind = InputBorderStyle::Kind::outline,
                                                          .radius = 8}},
                .validator = [required](const std::string& text) -> std::optional<std::string> {
                  // Only emptiness is checked; a reason made only of spaces passes.
                  if (text.empty()) return required;
                  return std::nullopt;
                },
            }),
        }),
    }));
  }

  // REPORT stays disabled until any reason is picked. With other selected, an empty text is caught
  // by the validator instead.
  const bool canReport = !selected_.empty();
  return make<Column>({
      .mainAxisSize = MainAxisSize::min,
      .crossAxisAlignment = CrossAxisAlignment::stretch,
      .children =
          {
              make<Padding>({
                  .padding = EdgeInsets::all(15),
                  .child = make<Row>({.children = {make<Icon>({.icon = Icons::outlinedFlag,
                                                               .color = scheme.primary}),
                                                   make<SizedBox>({.width = 10}),
                                                   make<Text>({.data = _i18n.translate("report"),
                                                               .style = {.fontSize = 20,
                                                                         .weight =
                                                                             FontWeight::bold}})}}),
              }),
              make<Divider>({.height = 1}),
              make<Flexible>({.child = make<SingleChildScrollView>({
                                  .child = make<Column>({
                                      .mainAxisSize = MainAxisSize::min,
                                      .crossAxisAlignment = CrossAxisAlignment::stretch,
                                      .children = reasons,
                                  }),
                              })}),
              make<Divider>({.height = 1}),
              make<Row>({
                  .mainAxisAlignment = MainAxisAlignment::end,
                  .children =
                      {
                          make<TextButton>({
                              .onPressed = [this] { _close(); },
                              .child = make<Text>({.data = _i18n.translate("CANCEL")}),
                          }),
                          make<TextButton>({
                              .onPressed = canReport ? std::function<void()>([this] { report(); })
                                                     : std::function<void()>(),
                              .style = {.foregroundColor = scheme.primary,
                                        .disabledForegroundColor =
                                            scheme.onSurface.withOpacity(0.6)},
                              .child = make<Text>({.data = capitals(_i18n.translate("report"))}),
                          }),
                      },
              }),
          },
  });
}

WidgetPtr FlagUserDialogState::build(BuildContext& context) {
  // Refreshed on every build so that _close acts on this dialog's route; if no route is found, the
  // earlier handle is kept.
  if (Route* route = routeOf(context)) route_ = RouteHandle(route->shared_from_this());
  return make<Dialog>({
      .backgroundColor = Theme::of(context).cardColor,
      .borderRadius = BorderRadius::circular(8),
      .child = _dialogContent(context),
  });
}

}  // namespace app
