#pragma once

// The bottom-sheet content that asks where a photo comes from: the gallery (the system's
// open-file dialog) or the camera. Callers open it as a modal bottom sheet with a transparent
// background and close it themselves once they have used the file; the sheet never closes
// itself after a pick. A picked file whose bytes are no picture is not handed on: an error
// dialog over the sheet says so (the text of kNotAnImageKey) and the sheet stays open. A file that
// cannot be read at all is handed on; the caller's own read of it fails and says so.

#include <filesystem>
#include <functional>
#include <optional>

#include "packages/os/image_picker.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

// The string key of what is shown when the picked file is not a picture the app can show.
inline constexpr char kNotAnImageKey[] = "this_file_is_not_an_image";

class ImageSourceSheet final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    // Told the picked file unless its bytes are no picture, on the main thread; required.
    std::function<void(const std::filesystem::path& file)> onImageSelected{};
    // Required. The camera has no source on this platform: its failure is left uncaught, so it
    // reaches the loop's uncaught-error handler.
    std::optional<packages::os::ImagePicker> picker{};
  };
  // Throws std::invalid_argument without a callback or a picker.
  explicit ImageSourceSheet(Props p);
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;

  // Hands the callback the file at the picked path unless its bytes are no picture (above).
  void selectedImage(const packages::os::PickedFile& file) const;
};

}  // namespace app
