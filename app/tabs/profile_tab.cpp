#include "tabs/profile_tab.h"

#include "models/user_model.h"
#include "screens/social_seams.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

WidgetPtr ProfileTab::build(BuildContext& context) const {
  (void)ModelScope<UserModel>::maybeOf(context);  // rebuild whenever the user changes
  // The own-profile card, the statistics, the app section and the sign-out card; a card not
  // wired in yet leaves no gap.
  WidgetList cards;
  for (WidgetPtr card : {seams::profileBasicInfoCard(), seams::profileStatisticsCard(),
                         seams::appSectionCard(), seams::signOutButtonCard()}) {
    if (card) cards.push_back(std::move(card));
  }
  return make<SafeArea>({
      .child = make<SingleChildScrollView>({
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children = cards,
          }),
      }),
  });
}

}  // namespace app
