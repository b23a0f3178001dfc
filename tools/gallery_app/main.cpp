// gallery_app --out <folder>: writes <scene>_<light|dark>.png for each of the app's feedback
// dialogs, the progress dialog, the photo source sheet, a grid of loading cards and the empty
// state, inside the app's own themes and string tables.
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app_root.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "localization/app_localizations.h"
#include "packages/os/image_picker.h"
#include "packages/os/preferences.h"
#include "toolkit/controls/circle_avatar.h"
#include "toolkit/controls/icons.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/headless/headless_engine.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/build_title.h"
#include "widgets/custom_badge.h"
#include "widgets/image_source_sheet.h"
#include "widgets/loading_card.h"
#include "widgets/no_data.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace toolkit;

// The name becomes the file name. body is called while the first screen is built, and act is
// called once that screen's context exists.
struct Scene {
  std::string name;
  // The first screen's body.
  std::function<WidgetPtr()> body;
  // Opens what the scene shows over it, from the first screen's context.
  std::function<void(BuildContext&, engine::HeadlessEngine&)> act;
};

// Eight padded rows of text, "Conversation 1" to "Conversation 8", left-aligned, drawn behind each
// dialog scene.
WidgetPtr listBackdrop() {
  WidgetList rows;
  for (int i = 1; i <= 8; ++i)
    rows.push_back(make<Padding>({.padding = EdgeInsets::all(16),
                                  .child = make<Text>({.data = "Conversation " + std::to_string(i),
                                                       .style = {.fontSize = 16}})}));
  return make<Column>({.crossAxisAlignment = CrossAxisAlignment::start, .children = rows});
}

std::vector<Scene> scenes() {
  // For scenes whose picture is the body alone and need nothing opened over it.
  const auto nothing = [](BuildContext&, engine::HeadlessEngine&) {};
  return {
      {"confirm_dialog", listBackdrop,
       [](BuildContext& c, engine::HeadlessEngine&) {
         // The callbacks are empty because no tap is ever sent; the dialog is only painted.
         app::confirmDialog(c, "Do you really want to block this user?", [] {}, "BLOCK",
                            {.negativeAction = [] {}});
       }},
      {"error_dialog", listBackdrop,
       [](BuildContext& c, engine::HeadlessEngine&) {
         app::errorDialog(c, "The photo could not be uploaded. Please try again.");
       }},
      {"success_dialog", listBackdrop,
       [](BuildContext& c, engine::HeadlessEngine&) {
         app::successDialog(c, "Your report has been sent.");
       }},
      {"info_dialog", listBackdrop,
       [](BuildContext& c, engine::HeadlessEngine&) {
         app::infoDialog(c, "Points are earned by inviting friends.",
                         {.negativeAction = [] {}, .negativeText = "LATER"});
       }},
      {"info_dialog_custom_icon", listBackdrop,
       [](BuildContext& c, engine::HeadlessEngine&) {
         app::infoDialog(
             c, "You received a gift.",
             {.icon = make<CircleAvatar>(
                  {.backgroundColor = Color(0xFF9C27B0),
                   .child = make<Icon>({.icon = Icons::cardGiftcard, .color = colors::white})}),
              .title = "Gift"});
       }},
      {"progress_dialog", listBackdrop,
       [](BuildContext& c, engine::HeadlessEngine&) {
         (void)app::ProgressDialog(c, false).show("Uploading your photo...");
       }},
      {"image_source_sheet", listBackdrop,
       [](BuildContext& c, engine::HeadlessEngine& e) {
         // The picker is built on the engine's app-side messenger and captured by value in the
         // sheet's builder, so each build gets its own copy.
         packages::os::ImagePicker picker(e.messengers().appSide());
         (void)showModalBottomSheet(
             c, {.builder =
                     [picker](BuildContext&) {
                       return make<app::ImageSourceSheet>(
                           {.onImageSelected = [](const fs::path&) {}, .picker = picker});
                     },
                 .backgroundColor = colors::transparent});
       }},
      {"loading_cards",
       [] {
         WidgetList cards;
         for (int i = 0; i < 6; ++i)
           cards.push_back(make<app::LoadingCard>());
         return make<Column>(
             {.children = {
                  make<Padding>({.padding = EdgeInsets::all(12),
                                 .child = make<app::BuildTitle>(
                                     {.iconName = "people_icon", .text = "People nearby"})}),
                  make<Expanded>(
                      {.child = make<GridView>(
                           {.crossAxisCount = 2, .childAspectRatio = 0.75, .children = cards})}),
              }});
       },
       nothing},
      {"no_data",
       [] {
         return make<app::NoData>({.iconName = "heart_icon", .text = "Nobody has liked you yet"});
       },
       nothing},
      {"snack_and_badge",
       [] {
         return make<Center>(
             {.child = make<app::CustomBadge>(
                  {.icon = make<Icon>(
                       {.icon = Icons::locationOn, .size = 14.0, .color = colors::white}),
                   .text = "12km"})});
       },
       [](BuildContext&, engine::HeadlessEngine&) {
         // No context is passed here; the App in render is given app::scaffoldMessengerKey.
         app::showScaffoldMessage("Profile saved", {.bgcolor = app::kMessageSuccessColor});
       }},
  };
}

// Frames and fake time, with real pauses so that pictures rendered on worker threads arrive.
// Spinners and sheens never settle, so the count is fixed.
void run(engine::HeadlessEngine& e, int frames) {
  // Each frame runs pending work, draws, moves fake time 16 ms on and sleeps 2 ms of real time.
  // After the last frame, pending work runs again and one more frame is drawn, so the last step of
  // time is painted too. run(e, 60) therefore covers 960 ms of fake time.
  for (int i = 0; i < frames; ++i) {
    e.loop().runUntilIdle();
    e.drawFrame();
    e.loop().advance(16ms);
    std::this_thread::sleep_for(2ms);
  }
  e.loop().runUntilIdle();
  e.drawFrame();
}

// Returns 0 when a PNG was written and 1 when the first screen never appeared; main adds the
// result to the failure count.
int render(const Scene& scene, Brightness brightness, const fs::path& out) {
  engine::HeadlessEngine e({.surfaceSize = {420, 760}, .brightness = brightness});
  BuildContext* home = nullptr;
  const bool dark = brightness == Brightness::dark;
  // themeMode is fixed to light, so the App always uses its theme field. Dark scenes get their
  // look from the app's dark theme put in that field.
  e.setRootWidget(make<App>({
      .title = "Orvella Chat",
      .theme = dark ? app::MyApp::_darkTheme() : app::MyApp::_lightTheme(),
      .themeMode = ThemeMode::light,
      .navigatorKey = app::navigatorKey,
      .messengerKey = app::scaffoldMessengerKey,
      .home = make<Scaffold>({
          .appBar = make<AppBar>({.title = make<Text>({.data = "Orvella Chat"})}),
          .body = make<Builder>({.builder =
                                     [&home, body = scene.body](BuildContext& c) {
                                       // Keeps the Builder's context so that act can open dialogs
                                       // from the first screen after the frames have run.
                                       home = &c;
                                       return body();
                                     }}),
      }),
      .localizationsDelegates = {std::make_shared<const app::_AppLocalizationsDelegate>()},
      .supportedLocales = app::appSupportedLocales(),
      .localeResolution = app::appLocaleResolution,
  }));
  // The first screen may appear only after several frames; the wait gives up after 300.
  for (int i = 0; i < 300 && home == nullptr; ++i)
    run(e, 1);
  if (home == nullptr) {
    std::cerr << scene.name << ": the first screen was never built\n";
    return 1;
  }
  // The scene is opened only once the first screen exists. The 60 frames after it let dialogs and
  // sheets finish coming in before the file is written.
  scene.act(*home, e);
  run(e, 60);
  // Files are named <scene>_<light|dark>.png, for example confirm_dialog_dark.png.
  const auto file = out / (scene.name + "_" + (dark ? "dark" : "light") + ".png");
  e.writePng(file.string());
  std::cout << file.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = "gallery-app-out";
  // Only --out followed by a value is read. A --out given as the last argument, and every other
  // argument, is ignored, and the default folder is used.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--out") out = argv[i + 1];
  }
  fs::create_directories(out);
  // Assets are read from ORVELLA_APP_DIR, and the preferences file is kept in the output folder.
  AssetBundle::setDefaultBundle(std::make_shared<FileAssetBundle>(fs::path(ORVELLA_APP_DIR)));
  packages::os::SharedPreferences::configure(out / "prefs.json");
  int failures = 0;
  // Each scene is rendered in both brightnesses. An exception counts as one failure and the loop
  // goes on to the next render.
  for (const auto& scene : scenes()) {
    for (auto b : {Brightness::light, Brightness::dark}) {
      try {
        failures += render(scene, b, out);
      } catch (const std::exception& ex) {
        std::cerr << scene.name << ": " << ex.what() << "\n";
        ++failures;
      }
    }
  }
  // The exit status is 1 if any render failed, even when every other file was written.
  return failures == 0 ? 0 : 1;
}
