/*
 * Builds the app's two waiting views: a spinner in the theme's primary colour, and a centred
 * column that stacks that spinner over a title and a translated "please wait" line.
 */
#include "widgets/progress.h"

#include "localization/app_localizations.h"
#include "toolkit/controls/progress.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace app {

using namespace toolkit;

WidgetPtr MyCircularProgress::build(BuildContext& context) const {
  return make<Center>({.child = make<CircularProgressIndicator>(
                           {.color = Theme::of(context).colorScheme.primary})});
}

Processing::Processing() : Processing(Props{}) {}

WidgetPtr Processing::build(BuildContext& context) const {
  const auto& strings = AppLocalizations::of(context);
  // The column's minimum main-axis size shrinks it to its children's height, so Center can centre
  // the whole group. The title falls back to the "processing" text only when props.title is unset,
  // so an empty string still shows as empty.
  return make<Center>(
      {.child = make<Column>({
           .mainAxisSize = MainAxisSize::min,
           .children =
               {
                   make<MyCircularProgress>(),
                   make<SizedBox>({.height = 10}),
                   make<Text>({.data = props.title.value_or(strings.translate("processing")),
                               .style = {.fontSize = 18, .weight = FontWeight::medium},
                               .textAlign = TextAlign::center}),
                   make<SizedBox>({.height = 5}),
                   make<Text>({.data = strings.translate("please_wait"),
                               .style = {.fontSize = 16},
                               .textAlign = TextAlign::center}),
               },
       })});
}

}  // namespace app
