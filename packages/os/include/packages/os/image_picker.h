#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace packages::os {

enum class ImageSource { gallery, camera };

// A picked local file.
struct PickedFile {
  std::string path;
  friend bool operator==(const PickedFile&, const PickedFile&) = default;
};

// Picks images. The gallery is the system's open-file dialog (through the file selector plugin)
// filtered to image files; this platform has no camera source. Main thread only; the messenger
// must outlive every call.
class ImagePicker {
 public:
  explicit ImagePicker(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}

  // The extensions the gallery offers, without dots.
  static const std::vector<std::string>& imageExtensions();

  // Completes with the chosen file, or nothing when the user cancelled. The camera fails with
  // Error(unsupported); a failing dialog fails with Error(platform).
  toolkit::Future<std::optional<PickedFile>> pickImage(ImageSource source) const;

 private:
  engine::BinaryMessenger* messenger_;
};

}  // namespace packages::os
