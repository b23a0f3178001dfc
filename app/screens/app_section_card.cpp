/*
 * Builds the profile tab's application card: a header and five tappable rows separated by
 * dividers. A local row helper makes each row from a key, an icon, a localization key and a tap
 * action. The about row pushes the about page directly; the other four call the AppHelper copied
 * from props, wrapped by reported so that a failure, thrown at once or later from the returned
 * future, goes to crash reporting with the row's reason string.
 */
#include "screens/app_section_card.h"

#include <functional>
#include <string>
#include <utility>

#include "helpers/crash_reporting.h"
#include "localization/app_localizations.h"
#include "screens/about_screen.h"
#include "screens/start_routing.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/leaf_shape.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

namespace {

// Runs a link operation; its failure goes to crash reporting with the row's reason.
std::function<void()> reported(std::function<Future<void>()> operation, std::string reason) {
  // A synchronous throw from the operation is turned into a failed future, so both kinds of
  // failure end in the same catchError handler; the future itself is not kept.
  return [operation = std::move(operation), reason = std::move(reason)] {
    Future<void> pending;
    try {
      pending = operation();
    } catch (...) {
      pending = Future<void>::error(std::current_exception());
    }
    (void)pending.catchError(
        [reason](std::exception_ptr error) { recordError(error, {}, reason); });
  };
}

}  // namespace

WidgetPtr AppSectionCard::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // Every text and icon in the card takes the theme's body text colour.
  const Color textColor = theme.textTheme.bodyMedium.color;
  const auto row = [&](std::string key, WidgetPtr icon, std::string titleKey,
                       std::function<void()> onTap) {
    // Each row gets a value key from `key`, e.g. "app_share", so rows stay distinct to the
    // framework; the icon sits in a 28-wide slot, then a 12 gap, then the translated title filling
    // the rest.
    return make<InkWell>(
        {
            .key = valueKey(std::move(key)),
            .onTap = std::move(onTap),
            .child =
                make<Padding>(
                    {
                        .padding = EdgeInsets::symmetric(8, 12),
                        .child =
                            make<Row>(
                                {
                                    .children =
                                        {
                                            make<SizedBox>({.width = 28, .child = std::move(icon)}),
                                            make<SizedBox>({.width = 12}),
                                            make<
                                                Expanded>({.child =
                                                               make<Text>(
                                                                   {
                                                                       .data = i18n.translate(
                                                                           titleKey),
                                                                       .style = {.fontSize = 16,
                                                                                 .weight = FontWeight::medium,
                                                                                 .color =
                                                                                     textColor},
                                                                   })}),
                                        },
                                }),
                    }),
        });
  };
  const auto svg = [&](std::string name) {
    // The name becomes an asset path: "star_icon" gives "assets/icons/star_icon.svg", drawn 22 by
    // 22 in the body text colour.
    return make<SvgIcon>({.assetPath = "assets/icons/" + name + ".svg",
                          .width = 22,
                          .height = 22,
                          .color = textColor});
  };
  const auto glyph = [&](IconData icon) { return make<Icon>({.icon = icon, .color = textColor}); };
  // Copied by value so each row's closure owns its own helper rather than pointing into this
  // widget's props.
  const AppHelper helper = props.appHelper;
  // The card's corners come from kLeafCorners; the header text uses the body colour at 60%
  // opacity.
  return make<Card>({
      .elevation = 4,
      .borderRadius = kLeafCorners,
      .child = make<Padding>({
          .padding = EdgeInsets::all(12),
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children =
                  {
                      make<Text>({.data = i18n.translate("application"),
                                  .style = {.fontSize = 20, .color = textColor.withOpacity(0.6)}}),
                      make<SizedBox>({.height = 8}),
                      row("app_about", glyph(Icons::infoOutline), "about_us",
                          [] { pushScreen(make<AboutScreen>({})); }),
                      make<Divider>(),
                      row("app_share", glyph(Icons::share), "share_with_friends",
                          reported([helper] { return helper.shareApp(); }, "share_app")),
                      make<Divider>(),
                      row("app_rate", svg("star_icon"), "rate_on_app_store",
                          reported([helper] { return helper.reviewApp(); }, "review_app")),
                      make<Divider>(),
                      row("app_privacy", svg("lock_icon"), "privacy_policy",
                          reported([helper] { return helper.openPrivacyPage(); },
                                   "privacy_policy")),
                      make<Divider>(),
                      row("app_terms", glyph(Icons::copyright), "terms_of_service",
                          reported([helper] { return helper.openTermsPage(); },
                                   "terms_of_service")),
                  },
          }),
      }),
  });
}

}  // namespace app
