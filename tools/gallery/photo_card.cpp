/*
 * Builds a photo card widget tree from a PhotoCard value, and paints sample photos to put in it.
 * photoCard puts a coloured, rounded, shadowed Container around a ClipRRect with the same radius,
 * and inside it a Column holds the photo area at a fixed height above a padded title and subtitle.
 * photoArea chooses the picture: the image scaled to cover, or a flat placeholder box. Only when a
 * badge is set does it stack a gradient scrim and the badge text over that picture. samplePhoto
 * works apart from the card and paints a 300 x 200 bitmap chosen by a seed.
 */
#include "photo_card.h"

#include "toolkit/images/raw_image.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/shadow.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace gallery {

using namespace toolkit;

namespace {

WidgetPtr photoArea(const PhotoCard& card) {
  WidgetPtr picture;
  // A null image takes no part in the layout; a ColoredBox of placeholderColor fills the same
  // area.
  if (card.photo.isNull()) {
    picture = make<ColoredBox>({.color = card.placeholderColor});
  } else {
    picture = make<RawImage>({.image = card.photo, .fit = BoxFit::cover});
  }
  // With no badge the picture is returned alone, so there is neither a Stack nor a scrim.
  if (card.badge.empty()) return picture;
  TextStyleOverride badge;
  badge.fontSize = 11;
  badge.color = colors::white;
  BoxDecoration scrim;
  // The gradient runs from fully transparent at the top of the photo to a translucent black at its
  // foot, where the white 11-point badge is placed.
  scrim.gradient = BoxGradient{.begin = Alignment::topCenter(),
                               .end = Alignment::bottomCenter(),
                               .colors = {Color(0x00000000), Color(0x99000000)}};
  // StackFit::expand makes the picture and the scrim fill the whole photo area; only the badge is
  // positioned, 10 from the left and 8 from the bottom.
  return make<Stack>({
      .fit = StackFit::expand,
      .children =
          {
              std::move(picture),
              make<DecoratedBox>({.decoration = scrim}),
              make<Positioned>({
                  .left = 10,
                  .bottom = 8,
                  .child = make<Text>({.data = card.badge, .style = badge}),
              }),
          },
  });
}

}  // namespace

WidgetPtr photoCard(const PhotoCard& card) {
  TextStyleOverride title;
  title.fontSize = card.titleSize;
  title.weight = FontWeight::semiBold;
  title.color = card.titleColor;
  TextStyleOverride subtitle;
  subtitle.fontSize = card.subtitleSize;
  subtitle.color = card.subtitleColor;

  BoxDecoration surface;
  surface.color = card.surface;
  surface.borderRadius = BorderRadius::circular(card.radius);
  surface.boxShadow = elevationShadows(card.elevation);

  // The same radius is set twice. The decoration rounds the surface and its shadow, and the
  // ClipRRect keeps the photo's square corners inside that same curve.
  return make<Container>({
      .decoration = surface,
      .width = card.width,
      .height = card.height,
      .child = make<ClipRRect>({
          .borderRadius = BorderRadius::circular(card.radius),
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children =
                  {
                      make<SizedBox>({.height = card.photoHeight, .child = photoArea(card)}),
                      make<Padding>({
                          .padding = EdgeInsets::fromLTRB(12, 10, 12, 0),
                          .child = make<Column>({
                              .crossAxisAlignment = CrossAxisAlignment::start,
                              .spacing = 4,
                              .children =
                                  {
                                      make<Text>({.data = card.title,
                                                  .style = title,
                                                  .maxLines = 1}),
                                      make<Text>({.data = card.subtitle,
                                                  .style = subtitle,
                                                  .overflow = TextOverflow::ellipsis,
                                                  .maxLines = 1}),
                                  },
                          }),
                      }),
                  },
          }),
      }),
  });
}

Image samplePhoto(int seed) {
  const Color palettes[][2] = {{Color(0xFF90CAF9), Color(0xFFCE93D8)},
                               {Color(0xFFFFCC80), Color(0xFFEF5350)},
                               {Color(0xFFA5D6A7), Color(0xFF26A69A)}};
  // seed % 3 picks the colouring, so seeds 1 and 4 share a gradient. They differ only in where the
  // disc is drawn.
  const auto& pair = palettes[seed % 3];
  Bitmap px(300, 200);
  {
    Canvas c(px);
    c.drawRect(Rect::fromLTWH(0, 0, 300, 200),
               Paint{.shader = LinearGradient::evenly({0, 0}, {300, 200}, {pair[0], pair[1]})});
    // The disc moves 40 px to the right for each step of the seed and is not wrapped. Seed 0
    // centres it at x 90, seed 2 at x 170 and seed 5 at x 290.
    c.drawCircle({90.0 + 40 * seed, 80}, 46, Paint{.color = Color(0x99FFFFFF)});
  }
  return Image::fromBitmap(std::move(px));
}

}  // namespace gallery
