/*
 * Builds the card as a padded, clipped card whose stack fills it with four layers, painted in this
 * order. First comes the user's network photo, or a bundled placeholder if it fails. Then a
 * primary-coloured tint, the name, age and place at the bottom, and the distance badge at the
 * top-left. Every value is read from props.user on each build.
 */
#include "widgets/profile_card.h"

#include <chrono>

#include "helpers/app_helper.h"
#include "models/user_model.h"
#include "toolkit/controls/card.h"
#include "toolkit/images/image_view.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/custom_badge.h"
#include "widgets/svg_icon.h"
#include "widgets/user_texts.h"

namespace app {

using namespace toolkit;

namespace {

// Shown in the photo's place when the network image fails. It is the bundled placeholder, covering
// the card as the photo would; the error is not used.
WidgetPtr placeholderPhoto(BuildContext&, std::exception_ptr) {
  return make<ImageView>(
      {.source = ImageSource::asset("assets/images/user_placeholder.png"), .fit = BoxFit::cover});
}

}  // namespace

WidgetPtr ProfileCard::build(BuildContext& context) const {
  const User& user = props.user;
  // The tint is the primary colour at 55% opacity in the bottom-right corner, fading to fully
  // transparent at the top-left. This darkens the area behind the white text while the top of the
  // photo stays clear.
  const Color primary = Theme::of(context).colorScheme.primary;
  // A fresh helper is made on each build. Only the shown user's latitude and longitude are passed
  // in. The whole kilometres it returns appear in the top-left badge as, for example, "12km".
  const AppHelper helper;
  const std::int64_t km =
      helper.getDistanceBetweenUsers(user.geoPoint.latitude, user.geoPoint.longitude);
  // The name line reads "fullname, age", for example "fullname, 27", in one line without wrapping,
  // cut off with an ellipsis. The place line "locality, country" behaves the same at size 16. It
  // sits beside a 24-pixel pin, and Expanded gives it only the room the pin leaves.
  const TextStyleOverride nameStyle{
      .fontSize = 18, .weight = FontWeight::bold, .color = colors::white};
  // cardPadding goes outside the card and the card's own margin is zeroed, so the props alone set
  // the gap between grid cells. Clipping keeps the photo and tint inside the card's corners.
  return make<Padding>({
      .padding = props.cardPadding,
      .child = make<Card>({
          .elevation = 4,
          .borderRadius = props.cardShape,
          .margin = EdgeInsets{},
          .clip = true,
          .child = make<Stack>({
              .fit = StackFit::expand,
              .children =
                  {
                      make<CachedNetworkImage>({
                          .imageUrl = user.photoLink,
                          .fit = BoxFit::cover,
                          .errorWidget = placeholderPhoto,
                      }),
                      make<DecoratedBox>({
                          .decoration = BoxDecoration{.gradient = BoxGradient{
                                                          .begin = Alignment::bottomRight(),
                                                          .end = Alignment::topLeft(),
                                                          .colors = {primary.withOpacity(0.55),
                                                                     primary.withOpacity(0)},
                                                      }},
                      }),
                      make<Positioned>({
                          .left = 10,
                          .right = 10,
                          .bottom = 10,
                          .child = make<Column>({
                              .mainAxisSize = MainAxisSize::min,
                              .crossAxisAlignment = CrossAxisAlignment::start,
                              .children =
                                  {
                                      make<Text>({.data = user.fullname + ", " +
                                                          std::to_string(ageOf(user)),
                                                  .style = nameStyle,
                                                  .softWrap = false,
                                                  .overflow = TextOverflow::ellipsis,
                                                  .maxLines = 1}),
                                      make<SizedBox>({.height = 8}),
                                      make<Row>({.children = {
                                                     make<SvgIcon>({
                                                         .assetPath = SvgIcon::pathOf(
                                                             "location_point_icon"),
                                                         .width = 24,
                                                         .height = 24,
                                                         .color = colors::white,
                                                     }),
                                                     make<Expanded>({.child = make<Text>({
                                                                         .data = user.locality +
                                                                                 ", " +
                                                                                 user.country,
                                                                         .style = {.fontSize = 16,
                                                                                   .color =
                                                                                       colors::white},
                                                                         .softWrap = false,
                                                                         .overflow =
                                                                             TextOverflow::ellipsis,
                                                                         .maxLines = 1,
                                                                     })}),
                                                 }}),
                                  },
                          }),
                      }),
                      make<Positioned>({
                          .left = 5,
                          .top = 5,
                          .child = make<CustomBadge>({.text = std::to_string(km) + "km"}),
                      }),
                  },
          }),
      }),
  });
}

}  // namespace app
