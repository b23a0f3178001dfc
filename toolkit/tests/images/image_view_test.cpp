#include <gtest/gtest.h>

#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"
#include "widgets_fixture.h"

namespace {

using namespace toolkit;
using namespace images_test;

using ImageViewTest = ImageWidgetTest;

bool showsImage() {
  return find::byType<RawImage>().evaluate().size() == 1;
}

TEST_F(ImageViewTest, PlaceholderStandsInUntilTheNetworkImageArrives) {
  tester.pumpWidget(host(make<CachedNetworkImage>({
      .imageUrl = server.url("/ok.png"),
      .width = 40,
      .height = 40,
      .placeholder = [](BuildContext&) { return make<Text>({.data = "loading"}); },
  })));
  EXPECT_THAT(find::text("loading"), findsOneWidget());
  ASSERT_TRUE(pumpUntil(tester, showsImage));
  EXPECT_THAT(find::text("loading"), findsNothing());
  EXPECT_EQ(pixel(5, 20), colors::red);
  EXPECT_EQ(pixel(35, 20), colors::blue);
}

TEST_F(ImageViewTest, BrokenAnd404ImagesShowTheErrorBuilderAndTellTheCallback) {
  struct Case {
    std::string path;
    ErrorKind kind;
  };
  for (const Case& c :
       {Case{"/broken.png", ErrorKind::format}, Case{"/missing.png", ErrorKind::notFound}}) {
    std::vector<ErrorKind> reported;
    tester.pumpWidget(host(make<CachedNetworkImage>({
        .key = std::make_shared<ValueKey>(c.path),
        .imageUrl = server.url(c.path),
        .width = 64,
        .height = 64,
        .errorWidget = [](BuildContext&,
                          std::exception_ptr) { return make<Text>({.data = "broken"}); },
        .errorListener = [&](std::exception_ptr e) { reported.push_back(errorKindOf(e)); },
    })));
    ASSERT_TRUE(pumpUntil(tester, [] { return find::text("broken").evaluate().size() == 1; }))
        << c.path;
    EXPECT_EQ(reported, std::vector<ErrorKind>{c.kind}) << c.path;
    EXPECT_FALSE(tester.hasErrors()) << c.path;
  }
}

TEST_F(ImageViewTest, WithoutAnErrorBuilderAFailureShowsTheMissingImageBox) {
  tester.pumpWidget(host(make<Column>(
      {.children = {
           make<ImageView>(
               {.source = ImageSource::asset("assets/images/none.png"), .width = 48, .height = 48}),
           make<ImageView>({.source = ImageSource::network(server.url("/broken.png")),
                            .width = 48,
                            .height = 48}),
           make<SvgImage>({.assetPath = "assets/icons/none.svg"}),
           make<SvgImage>({.assetPath = "assets/icons/bad.svg"}),
       }})));
  ASSERT_TRUE(
      pumpUntil(tester, [] { return find::byType<MissingImageBox>().evaluate().size() == 4; }));
  // Failures are the widget's business, not the frame's: nothing reached the error handlers.
  EXPECT_FALSE(tester.hasErrors());
  auto* box = dynamic_cast<RenderBox*>(
      find::byType<MissingImageBox>().evaluate().front()->renderObjectBelow());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size(), (Size{48, 48}));
}

TEST_F(ImageViewTest, CoverFitCropsIntoARoundedClip) {
  const Color background = Color(0xFF00FF00);
  tester.engine().binding().setBackgroundColor(background);
  // A square red|blue image in a tall 50 x 100 box: cover scales it to 100 x 100 and shows
  // its middle, so the box's left half is red and its right half blue, top to bottom.
  tester.pumpWidget(host(make<ClipRRect>({
      .borderRadius = BorderRadius::circular(8),
      .child = make<ImageView>({.source = ImageSource::asset("assets/images/rb.png"),
                                .width = 50,
                                .height = 100,
                                .fit = BoxFit::cover}),
  })));
  ASSERT_TRUE(pumpUntil(tester, showsImage));
  EXPECT_EQ(pixel(0, 0), background);  // cut off by the corner radius
  EXPECT_EQ(pixel(49, 99), background);
  EXPECT_EQ(pixel(5, 5), colors::red);  // contain would leave this row empty
  EXPECT_EQ(pixel(45, 95), colors::blue);
  EXPECT_EQ(pixel(20, 50), colors::red);
  EXPECT_EQ(pixel(30, 50), colors::blue);
  EXPECT_EQ(pixel(60, 50), background);  // nothing spills out of the box
}

TEST_F(ImageViewTest, FitsPlaceTheImageInTheBox) {
  tester.engine().binding().setBackgroundColor(colors::white);
  struct Case {
    BoxFit fit;
    Alignment alignment;
    Offset red, blue, empty;  // probes in a 100 x 50 box; the image is 40 x 40 red|blue
  };
  const std::vector<Case> cases = {
      {BoxFit::contain, Alignment::center(), {30, 25}, {70, 25}, {10, 25}},
      {BoxFit::scaleDown, Alignment::topLeft(), {10, 10}, {30, 10}, {60, 10}},
      {BoxFit::fill, Alignment::center(), {10, 45}, {90, 5}, {-1, -1}},
      {BoxFit::cover, Alignment::topLeft(), {10, 45}, {90, 45}, {-1, -1}},
  };
  for (const auto& c : cases) {
    tester.pumpWidget(host(make<ImageView>({.source = ImageSource::asset("assets/images/rb.png"),
                                            .width = 100,
                                            .height = 50,
                                            .fit = c.fit,
                                            .alignment = c.alignment})));
    ASSERT_TRUE(pumpUntil(tester, showsImage));
    EXPECT_EQ(pixel(int(c.red.dx), int(c.red.dy)), colors::red) << int(c.fit);
    EXPECT_EQ(pixel(int(c.blue.dx), int(c.blue.dy)), colors::blue) << int(c.fit);
    if (c.empty.dx >= 0) {
      EXPECT_EQ(pixel(int(c.empty.dx), int(c.empty.dy)), colors::white) << int(c.fit);
    }
  }
}

TEST_F(ImageViewTest, ANewSourceReplacesTheOldOneAndALateResultIsDropped) {
  auto view = [&](ImageSource s) {
    return host(make<ImageView>({.source = std::move(s), .width = 40, .height = 40}));
  };
  // The slow network load is overtaken by an asset that is already cached.
  tester.pumpWidget(view(ImageSource::asset("assets/images/rb.png")));
  ASSERT_TRUE(pumpUntil(tester, showsImage));
  tester.pumpWidget(view(ImageSource::network(server.url("/broken.png"))));
  tester.pumpWidget(view(ImageSource::asset("assets/images/rb.png")));
  ASSERT_TRUE(showsImage());
  // Let the broken network load finish: it must not replace the shown image.
  ASSERT_TRUE(pumpUntil(tester, [&] { return server.hits("/broken.png") == 1; }));
  for (int i = 0; i < 20; ++i) {
    tester.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(showsImage());
  EXPECT_THAT(find::byType<MissingImageBox>(), findsNothing());
}

TEST_F(ImageViewTest, ThumbnailHintDecodesSmall) {
  tester.pumpWidget(host(make<ImageView>({.source = ImageSource::asset("assets/images/rb.png"),
                                          .width = 20,
                                          .height = 20,
                                          .cacheWidth = 10})));
  ASSERT_TRUE(pumpUntil(tester, showsImage));
  auto* ro =
      dynamic_cast<RenderImage*>(find::byType<RawImage>().evaluate().front()->renderObjectBelow());
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(ro->image().width(), 10);
}

TEST_F(ImageViewTest, ViewsGoneBeforeTheirDecodeLeaveOneCachedImageAndNothingElse) {
  // A dozen cards ask for one photo at once and are scrolled away before it is decoded (a
  // large picture, so the decode outlasts the frame that removes them).
  auto bytes = std::make_shared<const Bytes>([] {
    const std::string png = twoColourPng(1600, 1600, colors::red, colors::blue);
    return Bytes(png.begin(), png.end());
  }());
  const ImageSource photo = ImageSource::memory(bytes, "photo");
  std::vector<WidgetPtr> cards;
  for (int i = 0; i < 12; ++i)
    cards.push_back(make<ImageView>({.source = photo, .width = 16, .height = 16}));
  tester.pumpWidget(host(make<Row>({.children = cards})));
  tester.pumpWidget(host(make<Text>({.data = "elsewhere"})));
  // The one decode lands in the cache with nobody waiting: no error, no late rebuild of a
  // view that is gone.
  ASSERT_TRUE(pumpUntil(tester, [&] { return loader->cached(photo).has_value(); }));
  for (int i = 0; i < 5; ++i)
    tester.pump();
  EXPECT_FALSE(tester.hasErrors());
  EXPECT_EQ(loader->stats().decodes, 1);
  // A card shown later finds it at once: its first frame has the photo.
  tester.pumpWidget(
      host(make<ImageView>({.source = photo, .width = 40, .height = 40, .fit = BoxFit::fill})));
  EXPECT_TRUE(showsImage());
  EXPECT_EQ(pixel(5, 20), colors::red);
  EXPECT_EQ(loader->stats().decodes, 1);
}

// A menu row measures its children for their intrinsic width: a sized icon must keep its room
// once its picture has arrived, or the row's text is cut at the menu's edge.
TEST_F(ImageViewTest, ASizedImageKeepsItsIntrinsicWidthWhenItsPictureArrives) {
  tester.pumpWidget(
      host(make<Align>({.alignment = Alignment::topLeft(),
                        .child = make<IntrinsicWidth>(
                            {.child = make<Row>({.key = valueKey("row"),
                                                 .children = {
                                                     make<CachedNetworkImage>({
                                                         .imageUrl = server.url("/ok.png"),
                                                         .width = 20,
                                                         .height = 20,
                                                     }),
                                                     make<SizedBox>({.width = 50, .height = 10}),
                                                 }})})})));
  const double pending = find::byKey(valueKey("row")).rect().width();
  ASSERT_TRUE(pumpUntil(tester, showsImage));
  EXPECT_EQ(pending, 70);
  EXPECT_EQ(find::byKey(valueKey("row")).rect().width(), 70);
}

}  // namespace
