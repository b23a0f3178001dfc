/*
 * Lists the scenes the golden-image tests draw: the gallery pages except "controls" and "layout",
 * in their order, and after them a grid of photo cards. photoCards builds six cards with
 * goldenCard, and the index of each card sets its elevation, its name, its second line and its
 * sample photo. The cards are laid out in a padded Wrap on the palette's background. The
 * photo-card scene is appended last, at 640 x 480.
 */
#include "golden_scenes.h"

#include <string>

#include "photo_card.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/stack.h"

namespace gallery {

using namespace toolkit;

namespace {

// Sizes off the pixel grid at every ratio, so that clip edges fall inside pixels.
constexpr double kCardWidth = 183.5, kCardHeight = 201.25, kPhotoHeight = 120.5, kRadius = 14;

WidgetPtr goldenCard(int index, const Palette& p) {
  const char* const names[] = {"Somchai, 27", "สมหญิง, 24", "សុខា, 31",
                               "Emily, 29",   "ดารา, 22",  "ចន្ធា, 26"};
  const char* const lines[] = {"3 km away · online now", "5 กม. · ออนไลน์", "២ គ.ម. · ទើបតែ",
                               "12 km away · 4 min ago", "8 กม. · เมื่อวาน", "១ គ.ម. · អនឡាញ"};
  // Odd indices get elevation 2 and even ones 6. Index 3 therefore gets a low shadow, the palette
  // 3 % 3 = 0 and a disc at x 210.
  return photoCard({.width = kCardWidth,
                    .height = kCardHeight,
                    .photoHeight = kPhotoHeight,
                    .radius = kRadius,
                    .elevation = index % 2 ? 2.0 : 6.0,
                    .surface = p.surface,
                    .titleColor = p.onSurface,
                    .subtitleColor = p.muted,
                    .titleSize = 15,
                    .subtitleSize = 12,
                    .title = names[index % 6],
                    .subtitle = lines[index % 6],
                    .photo = samplePhoto(index),
                    .badge = "● online"});
}

WidgetPtr photoCards(const Palette& p) {
  WidgetList cards;
  for (int i = 0; i < 6; ++i)
    cards.push_back(goldenCard(i, p));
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
