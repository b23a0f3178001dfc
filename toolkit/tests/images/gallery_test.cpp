// Renders the image widgets in light and dark to PNG files for looking at.
#include <gtest/gtest.h>

#include "toolkit/shell/icon_glyph.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"
#include "widgets_fixture.h"

namespace {

using namespace toolkit;
using namespace images_test;

// Accent colour for the larger icons and the shimmer highlight.
constexpr Color kPrimary{0xFF2884DF};

// Caption under a tile: 11-point text in the given colour, with padding.
WidgetPtr label(const std::string& text, Color color) {
  return make<Padding>(
      {.padding = EdgeInsets::only(0, 4),
       .child = make<Text>({.data = text, .style = {.fontSize = 11, .color = color}})});
}

// Shrink-wraps the picture over its caption, left-aligned, so each tile is as wide as its widest
// part.
WidgetPtr tile(WidgetPtr child, const std::string& caption, Color color) {
  return make<Column>({.mainAxisSize = MainAxisSize::min,
                       .crossAxisAlignment = CrossAxisAlignment::start,
                       .children = {child, label(caption, color)}});
}

// Builds one full gallery page in the scheme's colours. photoUrl must be served and missingUrl
// must fail, because the bottom row shows the error builder for it. The layout is a row of four
// raster images, two icon rows, then a row of failure and loading cases.
WidgetPtr page(const ColorScheme& scheme, const std::string& photoUrl,
               const std::string& missingUrl) {
  const Color ink = scheme.onSurface;
  // Icons and faint fills are derived from the on-surface ink, so they follow the scheme.
  const Color iconInk = ink.withOpacity(0.6);
  WidgetList icons;
  // The loop variable is a std::string so that the prefix + name + suffix below concatenates
  // strings. With const char* the + would not compile.
  for (std::string name :
       {"call_icon", "phone_icon", "camera_icon", "user_icon", "calendar_icon", "info_icon",
        "location_point_icon", "star_icon", "lock_icon", "bell_icon"}) {
    // No size is given, so these take SvgImage's own default size, tinted to 60% ink.
    icons.push_back(
        make<SvgImage>({.assetPath = "assets/icons/" + name + ".svg", .color = iconInk}));
  }
  WidgetList primaryIcons;
  for (std::string name :
       {"heart_icon", "message_icon", "eye_icon", "search_icon", "people_icon"}) {
    // An explicit 30 x 30 size with the accent colour, set against the default-size row above.
    primaryIcons.push_back(make<SvgImage>({.assetPath = "assets/icons/" + name + ".svg",
                                           .width = 30,
                                           .height = 30,
                                           .color = kPrimary}));
  }
  // Rounded bar of surface colour at the given opacity, standing for a line of text on the loading
  // card.
  auto bar = [&](double w, double h, double opacity) {
    return make<Container>(
        {.decoration = BoxDecoration{.color = scheme.surface.withOpacity(opacity),
                                     .borderRadius = BorderRadius::circular(6)},
         .width = w,
         .height = h});
  };
  // A 150 x 120 card with 8-radius corners. The shimmer fills it through an expanded black box,
  // and the two bars sit on top, 12 from the left and bottom edges. The bars' column is 12 + 8 +
  // 10 = 30 tall, well within the card.
  auto loadingCard = make<ClipRRect>({
      .borderRadius = BorderRadius::circular(8),
      .child = make<Container>({
          .color = scheme.surfaceContainerHighest,
          .width = 150,
          .height = 120,
          .child = make<Stack>({.children = {
              make<Shimmer>({.baseColor = scheme.surfaceContainerHighest.withOpacity(0.3),
                             .highlightColor = kPrimary.withOpacity(0.6),
                             .child = SizedBox::expand(make<ColoredBox>({.color = colors::black}))}),
              make<Positioned>({.left = 12, .bottom = 12, .child = make<Column>({
                  .mainAxisSize = MainAxisSize::min,
                  .crossAxisAlignment = CrossAxisAlignment::start,
                  .spacing = 8,
                  .children = {bar(110, 12, 0.6), bar(80, 10, 0.4)}})}),
          }}),
      }),
  });
  // There are 16 of padding and 16 between rows. The first row is 120 + 200 + 150 + 150 plus three
  // gaps of 16, which is 668 wide, inside the 900 - 32 = 868 the surface leaves.
  return make<Container>(
      {
          .padding = EdgeInsets::all(16),
          .color = scheme.surface,
          .child =
              make<Column>(
                  {
                      .crossAxisAlignment = CrossAxisAlignment::start,
                      .spacing = 16,
                      .children =
                          {
                              make<Row>(
                                  {.crossAxisAlignment = CrossAxisAlignment::start,
                                   .spacing = 16,
                                   .children =
                                       {
                                           tile(make<ImageView>({.source = ImageSource::asset(
                                                                     "assets/images/app_logo.png"),
                                                                 .width = 120,
                                                                 .height = 120}),
                                                "asset 120x120", ink),
                                           tile(
                                               make<ClipRRect>({.borderRadius =
                                                                    BorderRadius::circular(8),
                                                                .child = make<ImageView>({.source =
                                                                                              ImageSource::asset(
                                                                                                  "assets/images/background_image.jpg"),
                                                                                          .width =
                                                                                              200,
                                                                                          .height =
                                                                                              120,
                                                                                          .fit =
                                                                                              BoxFit::
                                                                                                  cover})}),
                                               "asset jpg, cover, radius 8", ink),
                                           tile(
                                               make<ClipRRect>({.borderRadius =
                                                                    BorderRadius::circular(8),
                                                                .child = make<CachedNetworkImage>({.imageUrl =
                                                                                                       photoUrl,
                                                                                                   .width = 150,
                                                                                                   .height = 120,
                                                                                                   .fit = BoxFit::cover,
                                                                                                   .memCacheHeight = 250})}),
                                               "network, cover", ink),
                                           tile(
                                               make<Container>({.color = ink.withOpacity(0.08),
                                                                .child = make<CachedNetworkImage>({.imageUrl =
                                                                                                       photoUrl,
                                                                                                   .width = 150,
                                                                                                   .height = 120,
                                                                                                   .fit = BoxFit::contain})}),
                                               "network, contain", ink),
                                       }}),
                              tile(make<Row>({.spacing = 12, .children = icons}),
                                   "SVG icons 23x23, on-surface 60%", ink),
                              tile(make<Row>({.spacing = 12, .children = primaryIcons}),
                                   "SVG icons 30x30, primary", ink),
                              make<Row>(
                                  {.crossAxisAlignment = CrossAxisAlignment::start,
                                   .spacing = 16,
                                   .children =
                                       {
                                           tile(make<CachedNetworkImage>(
                                                    {.imageUrl = missingUrl,
                                                     .width = 100,
                                                     .height = 100,
                                                     .errorWidget =
                                                         [ink](BuildContext&, std::exception_ptr)
                                                         -> WidgetPtr {
                                                       return make<SizedBox>(
                                                           {.width = 100,
                                                            .height = 100,
                                                            .child = make<Center>(
                                                                {.child = make<IconGlyph>(
                                                                     {.codepoint = 0xE3AD,
                                                                      .size = 64,
                                                                      .color = ink.withOpacity(
                                                                          0.4)})})});
                                                     }}),
                                                "404, error widget", ink),
                                           tile(make<ImageView>({.source =
                                                                     ImageSource::asset(
                                                                         "assets/images/none.png"),
                                                                 .width = 100,
                                                                 .height = 100}),
                                                "missing asset", ink),
                                           tile(
                                               make<SvgImage>({.assetPath = "assets/icons/none.svg",
                                                               .width = 100,
                                                               .height = 100}),
                                               "missing SVG", ink),
                                           tile(loadingCard, "shimmer", ink),
                                           tile(make<Hero>(
                                                    {.tag = photoUrl,
                                                     .child = make<ClipOval>({.child = make<CachedNetworkImage>({.imageUrl =
                                                                                                                     photoUrl,
                                                                                                                 .width = 80,
                                                                                                                 .height = 80,
                                                                                                                 .fit = BoxFit::cover})})}),
                                                "hero, round", ink),
                                       }}),
                          },
                  }),
      });
}

using ImagesGallery = ImageWidgetTest;

// Renders the page in light and then in dark, writing each frame to a PNG. The only checks are
// that all pictures arrive and that no frame error is raised.
TEST_F(ImagesGallery, RendersLightAndDark) {
  // Replaces the fixture's bundle with the application's asset folder, so the assets/ paths above
  // resolve to files there.
  bundle = std::make_shared<FileAssetBundle>(ORVELLA_APP_ASSETS_DIR);
  // Serves the background photo's bytes as /photo.jpg with status 200. Any other path, /none.jpg
  // included, gets the server's 404.
  LocalHttpServer photos(
      {{"/photo.jpg",
        {200, readFile(std::string(ORVELLA_APP_ASSETS_DIR) + "/assets/images/background_image.jpg"),
         ""}}});
  // Made before the loop so both PNGs can be written into it.
  std::filesystem::create_directories(ORVELLA_IMAGES_OUT_DIR);
  // 900 x 560 fits the widest row (668 plus 32 of padding) with room to spare.
  tester.setSurfaceSize({900, 560});
  // Both passes share the server and surface, and each pass pumps a new page built for that
  // scheme.
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    // Picks the stock scheme for this pass; every colour on the page comes from it or from the
    // accent.
    const ColorScheme scheme = b == Brightness::light ? ColorScheme::light() : ColorScheme::dark();
    // The background matches the page surface, so any area the page leaves uncovered blends in.
    tester.engine().binding().setBackgroundColor(scheme.surface);
    // /none.jpg has no route, so the 404 tile gets its error widget.
    tester.pumpWidget(host(page(scheme, photos.url("/photo.jpg"), photos.url("/none.jpg"))));
    // Every picture has arrived: 3 network copies of one photo, the raster assets, the icons.
    ASSERT_TRUE(pumpUntil(tester, [] {
      // 20 is two raster assets plus three network copies plus fifteen icons. The two
      // MissingImageBoxes are the missing asset and the missing SVG, since the 404 tile has its
      // own error widget.
      return find::byType<RawImage>().evaluate().size() == 20 &&
             find::byType<MissingImageBox>().evaluate().size() == 2;
    }));
    tester.pump(std::chrono::milliseconds(400));  // the sheen part-way
    // Each brightness gets its own file name so the dark pass does not overwrite the light one.
    const std::string name = b == Brightness::light ? "images_light.png" : "images_dark.png";
    tester.writePng(std::string(ORVELLA_IMAGES_OUT_DIR) + "/" + name);
  }
  // Checked once after both passes: the missing files and the 404 must stay inside their widgets
  // rather than reach the frame's error handlers.
  EXPECT_FALSE(tester.hasErrors());
}

}  // namespace
