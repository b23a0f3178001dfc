#pragma once

// A photo the user picks in the system's open-file dialog: a small PNG on disk, the dialog's
// channel answering every request with its path, and the app's image picker bound to that
// channel as the app's start binds it. Unbinds the picker when destroyed.

#include <filesystem>
#include <memory>

#include "engine/messaging/method_channel.h"
#include "helpers/app_helper.h"
#include "packages/os/image_picker.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/widget_tester.h"
#include "widgets/svg_icon.h"

namespace app::testing {

class PickedPhoto {
 public:
  PickedPhoto(toolkit::WidgetTester& tester, std::filesystem::path file, toolkit::Color colour)
      : file_(std::move(file)) {
    toolkit::Bitmap picture(32, 32);
    picture.fill(colour);
    picture.writePng(file_.string());
    engine::MethodChannel(tester.engine().messengers().pluginSide(), "orvella/file_selector")
        .setMethodCallHandler(
            [path = file_.string()](const engine::MethodCall&, engine::MethodResult result) {
              result.success(engine::EncodableValue(path));
            });
    AppHelper::bindPlatform({.imagePicker = std::make_shared<packages::os::ImagePicker>(
                                 tester.engine().messengers().appSide())});
  }
  ~PickedPhoto() { AppHelper::bindPlatform({}); }
  PickedPhoto(const PickedPhoto&) = delete;
  PickedPhoto& operator=(const PickedPhoto&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // The composer's camera button, which opens the image source sheet.
  static toolkit::Finder cameraButton() {
    const toolkit::Finder pictogram =
        toolkit::Finder::where("camera pictogram", [](const toolkit::Element& e) {
          const auto* icon = dynamic_cast<const SvgIcon*>(&e.widget());
          return icon && icon->props.assetPath == "assets/icons/camera_icon.svg";
        });
    return toolkit::find::ancestor({pictogram, toolkit::find::byType<toolkit::IconButton>()})
        .last();
  }

 private:
  std::filesystem::path file_;
};

}  // namespace app::testing
