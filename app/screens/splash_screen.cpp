#include "screens/splash_screen.h"

#include "localization/app_localizations.h"
#include "toolkit/images/image_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

std::unique_ptr<StateBase> SplashScreen::createState() const {
  return std::make_unique<SplashScreenState>();
}

WidgetPtr SplashScreenState::build(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& strings = AppLocalizations::of(context);
  return make<Scaffold>({
      .body = make<SafeArea>({
          .child = make<Center>({
              .child = make<Padding>({
                  .padding = EdgeInsets::symmetric(20, 0),
                  .child = make<Column>({
                      .mainAxisSize = MainAxisSize::min,
                      .children =
                          {
                              make<ImageView>({
                                  .source = ImageSource::asset("assets/images/app_logo.png"),
                                  .width = 120,
                                  .height = 120,
                              }),
                              make<SizedBox>({.height = 10}),
                              make<Text>({.data = "Orvella Chat",
                                          .style = {.fontSize = 25,
                                                    .weight = FontWeight::bold,
                                                    .color = theme.colorScheme.onSurface}}),
                              make<SizedBox>({.height = 5}),
                              make<Text>({
                                  .data = strings.translate("app_short_description"),
                                  .style = {.fontSize = 18,
                                            .color = theme.colorScheme.onSurface.withOpacity(0.6)},
                                  .textAlign = TextAlign::center,
                              }),
                          },
                  }),
              }),
          }),
      }),
      .backgroundColor = theme.scaffoldBackgroundColor,
  });
}

}  // namespace app
