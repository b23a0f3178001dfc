/*
 * Picks an image file through the file selector channel. The gallery source opens the system file
 * dialog filtered to image extensions, while the camera source fails at once without any call. The
 * reply is a path, or null when no file was chosen.
 */
#include "packages/os/image_picker.h"

#include "contract/errors.h"
#include "contract/os.h"
#include "packages/os/channel_call.h"
#include "toolkit/async/error.h"

namespace packages::os {

namespace ch = contract::os;

const std::vector<std::string>& ImagePicker::imageExtensions() {
  static const std::vector<std::string> extensions = {"jpg", "jpeg", "png",  "bmp", "webp",
                                                      "gif", "tif",  "tiff", "apng"};
  return extensions;
}

toolkit::Future<std::optional<PickedFile>> ImagePicker::pickImage(ImageSource source) const {
  using Result = std::optional<PickedFile>;
  // Fails before any arguments are built, so the plugin never sees a camera request.
  if (source == ImageSource::camera) {
    return toolkit::Future<Result>::error(toolkit::Error(
        toolkit::ErrorKind::unsupported, "No camera source is available on this platform"));
  }
  engine::EncodableList extensions;
  for (const std::string& extension : imageExtensions())
    extensions.emplace_back(extension);
  engine::EncodableMap group{{"label", "Images"}, {"extensions", std::move(extensions)}};
  // A single type group, labelled Images, carries the extension list.
  engine::EncodableMap arguments{{"typeGroups", engine::EncodableList{std::move(group)}}};
  return detail::invokeChannel(*messenger_, ch::kFileSelector, ch::kOpenFile, arguments)
      .then([](const engine::EncodableValue& reply) -> Result {
        // Null means the dialog closed without a choice, which yields an empty result rather than
        // an error.
        if (reply.isNull()) return std::nullopt;
        // An empty path is rejected like any other malformed reply.
        if (!reply.is<std::string>() || reply.get<std::string>().empty()) {
          throw toolkit::Error(toolkit::ErrorKind::typeError,
                               "The file selector answered something other than a path");
        }
        return PickedFile{reply.get<std::string>()};
      });
}

}  // namespace packages::os
