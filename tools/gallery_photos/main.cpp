// gallery_photos --out <folder>: nine users whose photos are real files of a temporary file
// store, drawn from their download links in a three-column grid; then one photo flying
// into the full-screen view (start, middle, landed). Light and dark.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app_root.h"
#include "constants/fields.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/images/hero.h"
#include "toolkit/images/image_view.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/show_full_image_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace toolkit;

// A portrait stand-in: a coloured background, a lighter head and shoulders, its own per user.
void writePortrait(const fs::path& file, int n) {
  // Nine colours, one per user. (n - 1) % 9 maps n = 1..9 to indexes 0..8; a tenth user would wrap
  // to index 0.
  static const Color backgrounds[] = {Color(0xFF5C6BC0), Color(0xFF26A69A), Color(0xFFEF5350),
                                      Color(0xFFFFA726), Color(0xFF8D6E63), Color(0xFF42A5F5),
                                      Color(0xFFAB47BC), Color(0xFF66BB6A), Color(0xFF78909C)};
  const Color background = backgrounds[(n - 1) % 9];
  // The picture is 240x240. The head is a circle at (120, 96) with radius 46. The oval runs from y
  // 160 to 320, past the bottom edge, so only its top half shows as shoulders.
  Bitmap picture(240, 240);
  picture.fill(background);
  Canvas canvas(picture);
  const Paint light{.color = Color(0xFFFFFFFF).withOpacity(0.55)};
  canvas.drawCircle({120, 96}, 46, light);
  canvas.drawOval(Rect{40, 160, 200, 320}, light);
  picture.writePng(file.string());
}

// The name and download link of one seeded user. The link serves as both the image URL and the
// Hero tag.
struct SeededUser {
  std::string name;
  std::string photoLink;
};

// One cell: the photo cropped to a square, the name over its lower edge.
WidgetPtr cell(const SeededUser& user) {
  return make<GestureDetector>({
      .onTap =
          [link = user.photoLink] {
            // A tap pushes the full-screen view for the same link onto app::navigatorKey's
            // navigator.
            app::navigatorKey.currentState()->push(makePageRoute([link](BuildContext&) {
              return make<app::ShowFullImageScreen>({.imageUrl = link});
            }));
          },
      .child = make<Stack>({
          .fit = StackFit::expand,
          .children = {make<Hero>({.tag = user.photoLink,
                                   .child = make<CachedNetworkImage>(
                                       {.imageUrl = user.photoLink, .fit = BoxFit::cover})}),
                       make<Positioned>({
                           .left = 6.0,
                           .bottom = 6.0,
                           .child = make<Text>({.data = user.name,
                                                .style = {.fontSize = 14,
                                                          .weight = FontWeight::bold,
                                                          .color = colors::white}}),
                       })},
      }),
  });
}

WidgetPtr grid(const std::vector<SeededUser>& users) {
  WidgetList rows;
  // Users are grouped into rows of three, and the last row holds what is left. Nine users give
  // three full rows; seven would give 3, 3 and 1. Each cell is an Expanded square.
  for (size_t i = 0; i < users.size(); i += 3) {
    WidgetList cells;
    for (size_t j = i; j < i + 3 && j < users.size(); ++j)
      cells.push_back(make<Expanded>(
          {.child = make<AspectRatio>({.aspectRatio = 1.0, .child = cell(users[j])})}));
    rows.push_back(make<Row>({.children = std::move(cells)}));
  }
  return make<Scaffold>({
      .appBar = make<AppBar>({.title = make<Text>({.data = "People nearby"})}),
      .body = make<Column>({.children = std::move(rows)}),
  });
}

bool render(Brightness brightness, const fs::path& out) {
  // Each brightness gets its own harness and backend, so the files and users are seeded again for
  // dark.
  app::testing::ScreenHarness screen(
      {.tester = {
           .surfaceSize = {420, 760}, .brightness = brightness, .failOnUntakenErrors = false}});
  std::vector<SeededUser> users;
  for (int n = 1; n <= 9; ++n) {
    const std::string id = "seed" + std::to_string(n);
    // The portrait is written into the backend's folder and uploaded under
    // uploads/users/profiles/<id>/<id>0. Its download link goes into the user document and the
    // grid.
    const fs::path local = screen.backend().dir() / (id + ".png");
    writePortrait(local, n);
    const auto ref = screen.backend().storage.ref("uploads/users/profiles/" + id + "/" + id + "0");
    // await waits for the upload to finish before the download link is requested.
    screen.await(ref.putFile(local));
    const std::string link = screen.await(ref.getDownloadUrl());
    screen.backend().addUser(id, {{app::fields::kUserPhotoLink, link},
                                  {app::fields::kUserFullname, "User " + std::to_string(n)}});
    users.push_back({"User " + std::to_string(n), link});
  }
  auto& tester = screen.tester();
  // Wait until every photo has been decoded and drawn.
  screen.showScreen(grid(users));
  // drawn becomes true once there are nine RawImage widgets, one per cell. It is part of this
  // function's result.
  const bool drawn = screen.pumpUntil([&] { return find::byType<RawImage>().count() == 9; });
  tester.pumpAndSettle();
  const std::string suffix = brightness == Brightness::dark ? "_dark.png" : "_light.png";
  tester.writePng((out / ("photos_grid" + suffix)).string());

  // The fifth user's photo flies into the full-screen view.
  tester.tap(find::text("User 5"));
  // One pump starts the push, and one 16 ms frame starts the flight before the first picture.
  tester.pump();
  tester.pump(16ms);
  tester.writePng((out / ("photos_hero_start" + suffix)).string());
  // Half of kHeroFlightDuration later the photo is captured mid-flight.
  tester.pump(kHeroFlightDuration / 2);
  tester.writePng((out / ("photos_hero_middle" + suffix)).string());
  // A tenth RawImage means the full-screen view shows its own image.
  screen.pumpUntil([&] { return find::byType<RawImage>().count() >= 10; });
  tester.pumpAndSettle();
  tester.writePng((out / ("photos_hero_landed" + suffix)).string());

  // The errors from the grid and from the flight are all printed, and any error fails this
  // brightness.
  const auto errors = tester.takeErrors();
  for (const auto& e : errors)
    std::cerr << "error: " << e.description << "\n";
  return drawn && errors.empty();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = "/tmp/gallery-photos";
  // Only exactly `--out <folder>` or no argument at all is accepted. Anything else prints the
  // usage and exits with 2.
  if (argc == 3 && std::string(argv[1]) == "--out") {
    out = argv[2];
  } else if (argc != 1) {
    std::cerr << "usage: gallery_photos [--out <folder>]\n";
    return 2;
  }
  fs::create_directories(out);
  bool ok = true;
  for (Brightness b : {Brightness::light, Brightness::dark})
    ok = render(b, out) && ok;
  // This line is printed even when a rendering failed.
  std::cout << "wrote " << out.string() << "\n";
  return ok ? 0 : 1;
}
