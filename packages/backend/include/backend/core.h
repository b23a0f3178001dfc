#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace backend {

// The backend project's registration the app starts with. Deployment settings, not secrets of
// this client: the embedded backend ignores them.
struct BackendOptions {
  std::string apiKey;
  std::string appId;
  std::string messagingSenderId;
  std::string projectId;
  std::string storageBucket;
  std::string iosClientId;
  std::string iosBundleId;
  // The download link of the stock photo accounts may share, so never deleted; empty when the
  // deployment has none (the embedded backend's built-in value).
  std::string defaultPhotoLink;

  // The values built in for the embedded backend.
  static BackendOptions builtInDefaults();
  // The built-in defaults overlaid with the string members of the JSON object in `file`
  // (keys as the member names above). A missing file gives the defaults; an unreadable or
  // malformed file, or a member that is not a string, throws toolkit::Error(format).
  static BackendOptions fromSettingsFile(const std::filesystem::path& file);
  // "backend_options.json" in the program's folder: the folder of the app library, or its
  // parent when the library sits in the program's "data" folder.
  static std::filesystem::path settingsFileBesideProgram();

  bool operator==(const BackendOptions&) const = default;
};

// The default backend app once it is ready.
class BackendApp {
 public:
  static constexpr const char* kDefaultName = "[DEFAULT]";

  // Starts the backend with `options` and completes when it is ready; fails with
  // BackendError when the backend cannot be opened (damaged or newer database, I/O).
  // Main thread; the messenger must outlive the call.
  static toolkit::Future<BackendApp> initializeApp(engine::BinaryMessenger& messenger,
                                                   BackendOptions options,
                                                   std::string name = kDefaultName);

  const std::string& name() const { return name_; }
  const BackendOptions& options() const { return options_; }

  // The app initializeApp last made ready under `name` in this process; nothing before that.
  // Main thread only.
  static std::optional<BackendApp> app(const std::string& name = kDefaultName);

 private:
  BackendApp(std::string name, BackendOptions options)
      : name_(std::move(name)), options_(std::move(options)) {}
  std::string name_;
  BackendOptions options_;
};

}  // namespace backend
