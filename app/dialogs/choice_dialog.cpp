/*
 * Builds the settings' shared choice dialog as a stateless widget from a ChoiceDialogParts value:
 * a header with icon and title, one radio row per choice, and CANCEL and SAVE below. The widget
 * keeps no selection of its own. A tap is only reported through onChoose, so the row drawn
 * selected changes only when the dialog is built again with new parts. SAVE is enabled only after
 * a choice made in this opening.
 */
#include "dialogs/choice_dialog.h"

#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

namespace {

class ChoiceDialogView final : public StatelessWidget {
 public:
  explicit ChoiceDialogView(ChoiceDialogParts parts)
      : StatelessWidget(nullptr), parts_(std::move(parts)) {}

  WidgetPtr build(BuildContext& context) const override {
    const ThemeData& theme = Theme::of(context);
    // Looked up at build time so that CANCEL closes this dialog's own route and never one beneath
    // it; outside a route the handle holds no route.
    Route* route = routeOf(context);
    const RouteHandle own(route ? route->shared_from_this() : nullptr);
    WidgetList rows;
    for (const Choice& choice : parts_.choices) {
      rows.push_back(make<RadioListTile<std::string>>({
          .value = choice.key,
          .groupValue = parts_.selection.drawnKey,
          .onChanged =
              [choice, selected = parts_.selection.drawnKey,
               onChoose = parts_.onChoose](const std::string&) {
                // The captured drawnKey decides, not the tapped value. With drawnKey "en", tapping
                // the "en" row does nothing while tapping "th" calls onChoose with that Choice.
                // With no drawnKey, every row calls it, and a missing onChoose ignores all taps.
                if (selected == choice.key || !onChoose) return;
                onChoose(choice);
              },
          .title = make<Text>({.data = choice.shown}),
      }));
    }
    WidgetPtr header = make<Padding>({
        .padding = EdgeInsets::all(16),
        .child = make<Row>(
            {.children =
                 {
                     make<Icon>({.icon = parts_.icon}),
                     make<SizedBox>({.width = 5}),
                     make<Flexible>({.child = make<Text>({
                                         .data = parts_.title,
                                         .style = {.fontSize = 20, .weight = FontWeight::bold},
                                     })}),
                 }}),
    });
    // The Flexible scroll view holds only the rows, so a long list scrolls while the header and
    // buttons stay in place.
    WidgetPtr list = make<Flexible>({.child = make<SingleChildScrollView>({
                                         .child = make<Column>({
                                             .mainAxisSize = MainAxisSize::min,
                                             .crossAxisAlignment = CrossAxisAlignment::stretch,
                                             .children = std::move(rows),
                                         }),
                                     })});
    // SAVE gets no action until selection.chosen(), so it stays disabled even while a preselected
    // row is drawn selected.
    WidgetPtr buttons = make<Row>({
        .mainAxisAlignment = MainAxisAlignment::spaceEvenly,
        .children =
            {
                make<TextButton>({.onPressed = [own] { own.remove(); },
                                  .child = make<Text>({.data = parts_.cancelText})}),
                make<TextButton>({
                    .onPressed = parts_.selection.chosen() ? parts_.onSave : nullptr,
                    .style = {.foregroundColor = theme.colorScheme.primary},
                    .child = make<Text>({.data = parts_.saveText}),
                }),
            },
    });
    return make<Dialog>({
        .backgroundColor = theme.cardColor,
        .elevation = 3,
        .borderRadius = BorderRadius::circular(8),
        .child = make<Column>({
            .mainAxisSize = MainAxisSize::min,
            .crossAxisAlignment = CrossAxisAlignment::stretch,
            .children = {std::move(header), make<Divider>(), std::move(list), make<Divider>(),
                         std::move(buttons)},
        }),
    });
  }

 private:
  // Held by value, and every build reads these same parts.
  ChoiceDialogParts parts_;
};

}  // namespace

WidgetPtr buildChoiceDialog(ChoiceDialogParts parts) {
  return std::make_shared<ChoiceDialogView>(std::move(parts));
}

}  // namespace app
