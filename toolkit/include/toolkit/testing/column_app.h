// ColumnApp: the smallest real app around widgets under test — an App with a navigator the test
// holds, and a scaffold whose body lays the children out in a padded column at the top.
// Header only; value type; main thread only, like every widget.
#pragma once

#include "toolkit/shell/app.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"

namespace toolkit {

struct ColumnApp {
  GlobalKey<NavigatorState> navigator;
  // How the column places children across its width: `start` keeps their own width (buttons,
  // toggles), `stretch` gives each the full width (text fields).
  CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::start;

  // `children` 12 apart in a column padded by 16 at the top of a scaffold.
  WidgetPtr app(WidgetList children, ThemeData theme = ThemeData::light()) const {
    return make<App>({
        .theme = std::move(theme),
        .navigatorKey = navigator,
        .home = make<Scaffold>({
            .body = make<Padding>({
                .padding = EdgeInsets::all(16),
                .child = make<Column>({
                    .crossAxisAlignment = crossAxisAlignment,
                    .spacing = 12,
                    .children = std::move(children),
                }),
            }),
        }),
    });
  }
};

}  // namespace toolkit
