#include "golden_scenes.h"

#include <string>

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

// Sizes off the pixel grid at every ratio, so that clip edges fall inside pixels.
constexpr double kCardWidth = 183.5, kCardHeight = 201.25, kPhotoHeight = 120.5, kRadius = 14;

// A photo stand-in with detail in it: a diagonal gradient with a light disc, so that scaling
// and clipping show in the pixels.
Image photo(int seed) {
  const Color palettes[][2] = {{Color(0xFF90CAF9), Color(0xFFCE93D8)},
                               {Color(0xFFFFCC80), Color(0xFFEF5350)},
                               {Color(0xFFA5D6A7), Color(0xFF26A69A)}};
  const auto& pair = palettes[seed % 3];
  Bitmap px(300, 200);
  {
    Canvas c(px);
    c.drawRect(Rect::fromLTWH(0, 0, 300, 200),
               Paint{.shader = LinearGradient::evenly({0, 0}, {300, 200}, {pair[0], pair[1]})});
    c.drawCircle({90.0 + 40 * seed, 80}, 46, Paint{.color = Color(0x99FFFFFF)});
  }
  return Image::fromBitmap(std::move(px));
}

WidgetPtr photoCard(int index, const Palette& p) {
  const char* const names[] = {"Somchai, 27", "สมหญิง, 24", "សុខា, 31",
                               "Emily, 29",   "ดารา, 22",  "ចន្ធា, 26"};
  const char* const lines[] = {"3 km away · online now", "5 กม. · ออนไลน์", "២ គ.ម. · ទើបតែ",
                               "12 km away · 4 min ago", "8 กม. · เมื่อวาน", "១ គ.ម. · អនឡាញ"};
  TextStyleOverride title;
  title.fontSize = 15;
  title.weight = FontWeight::semiBold;
  title.color = p.onSurface;
  TextStyleOverride subtitle;
  subtitle.fontSize = 12;
  subtitle.color = p.muted;
  TextStyleOverride badge;
  badge.fontSize = 11;
  badge.color = colors::white;

  BoxDecoration surface;
  surface.color = p.surface;
  surface.borderRadius = BorderRadius::circular(kRadius);
  surface.boxShadow = elevationShadows(index % 2 ? 2 : 6);
  BoxDecoration scrim;
  scrim.gradient = BoxGradient{.begin = Alignment::topCenter(),
                               .end = Alignment::bottomCenter(),
                               .colors = {Color(0x00000000), Color(0x99000000)}};

  return make<Container>({
      .decoration = surface,
      .width = kCardWidth,
      .height = kCardHeight,
      .child = make<ClipRRect>({
          .borderRadius = BorderRadius::circular(kRadius),
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children =
                  {
                      make<SizedBox>({
                          .height = kPhotoHeight,
                          .child = make<Stack>({
                              .fit = StackFit::expand,
                              .children =
                                  {
                                      make<RawImage>({.image = photo(index),
                                                      .fit = BoxFit::cover}),
                                      make<DecoratedBox>({.decoration = scrim}),
                                      make<Positioned>({
                                          .left = 10,
                                          .bottom = 8,
                                          .child = make<Text>({.data = "● online",
                                                               .style = badge}),
                                      }),
                                  },
                          }),
                      }),
                      make<Padding>({
                          .padding = EdgeInsets::fromLTRB(12, 10, 12, 0),
                          .child = make<Column>({
                              .crossAxisAlignment = CrossAxisAlignment::start,
                              .spacing = 4,
                              .children =
                                  {
                                      make<Text>({.data = names[index % 6],
                                                  .style = title,
                                                  .maxLines = 1}),
                                      make<Text>({.data = lines[index % 6],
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

WidgetPtr photoCards(const Palette& p) {
  WidgetList cards;
  for (int i = 0; i < 6; ++i)
    cards.push_back(photoCard(i, p));
  return make<ColoredBox>({
      .color = p.background,
      .child = make<Padding>({
          .padding = EdgeInsets::all(20),
          .child = make<Wrap>({.spacing = 17.3, .runSpacing = 17.3, .children = std::move(cards)}),
      }),
  });
}

}  // namespace

std::vector<Page> goldenScenes() {
  std::vector<Page> out;
  for (const Page& page : pages()) {
    // The controls page is the controls tests' own screens, and the layout page's plain boxes
    // are in every other page too.
    if (page.name != "controls" && page.name != "layout") out.push_back(page);
  }
  out.push_back({"photo-cards", Size{640, 480}, photoCards, ""});
  return out;
}

}  // namespace gallery
