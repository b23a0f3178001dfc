/*
 * Builds the backend's options from built-in values or a JSON settings file, asks the native
 * plugin to start a named app with them, and keeps each started app in a process-wide table by
 * name. kMembers pairs each settings and wire key with its BackendOptions field, so reading the
 * file and encoding the call both walk the same list. An app can be found through app() only after
 * the plugin has answered initializeApp successfully.
 */
#include "backend/core.h"

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "contract/backend_core.h"
#include "toolkit/async/error.h"
#include "wire.h"

namespace backend {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// One string option: its key in the settings file and on the wire, and a pointer to the member it
// fills.
struct Member {
  const char* key;
  std::string BackendOptions::*field;
};

constexpr Member kMembers[] = {
    {"apiKey", &BackendOptions::apiKey},
    {"appId", &BackendOptions::appId},
    {"messagingSenderId", &BackendOptions::messagingSenderId},
    {"projectId", &BackendOptions::projectId},
    {"storageBucket", &BackendOptions::storageBucket},
    {"iosClientId", &BackendOptions::iosClientId},
    {"iosBundleId", &BackendOptions::iosBundleId},
    {"defaultPhotoLink", &BackendOptions::defaultPhotoLink},
};

// The apps made ready in this process, by name (main thread only).
std::map<std::string, BackendApp>& readyApps() {
  static std::map<std::string, BackendApp> apps;
  return apps;
}

// Throws a format error whose text names the file, so the caller sees which settings file was
// wrong.
[[noreturn]] void badSettings(const std::filesystem::path& file, const std::string& why) {
  throw toolkit::Error(toolkit::ErrorKind::format,
                       "backend settings " + file.string() + ": " + why);
}

}  // namespace

BackendOptions BackendOptions::builtInDefaults() {
  // The embedded backend checks none of these; they only fill the record the app expects.
  return BackendOptions{
      .apiKey = "embedded-backend-needs-no-api-key-00000",
      .appId = "1:000000000000:ios:0000000000000000000000",
      .messagingSenderId = "000000000000",
      .projectId = "orvellachat-embedded",
      .storageBucket = "orvellachat-embedded.local",
      .iosClientId = "000000000000-embedded.apps.local",
      .iosBundleId = "app.velkar.orvellachat",
  };
}

BackendOptions BackendOptions::fromSettingsFile(const std::filesystem::path& file) {
  BackendOptions options = builtInDefaults();
  std::error_code error;
  // A missing file, or one whose existence cannot be checked, is not an error: the built-in
  // defaults are returned as they are.
  if (!std::filesystem::exists(file, error)) return options;
  std::ifstream in(file, std::ios::binary);
  if (!in) badSettings(file, "cannot be read");
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) badSettings(file, "is not valid JSON");
  if (!json.is_object()) badSettings(file, "is not a JSON object");
  // Only keys listed in kMembers are read and other keys are ignored; an absent key keeps its
  // default, so a file holding just projectId changes only that field.
  for (const auto& member : kMembers) {
    auto it = json.find(member.key);
    if (it == json.end()) continue;
    if (!it->is_string()) badSettings(file, std::string(member.key) + " is not a string");
    options.*member.field = it->get<std::string>();
  }
  return options;
}

std::filesystem::path BackendOptions::settingsFileBesideProgram() {
  Dl_info info{};
  std::filesystem::path folder;
  // dladdr on one of this code's own functions gives the file of the binary that holds it; if that
  // fails the folder stays empty and the result is the bare relative name backend_options.json.
  if (dladdr(reinterpret_cast<void*>(&BackendOptions::settingsFileBesideProgram), &info) != 0 &&
      info.dli_fname != nullptr) {
    std::error_code error;
    folder = std::filesystem::weakly_canonical(info.dli_fname, error).parent_path();
  }
  // A binary kept in a folder named data looks one level up, so /opt/app/data/lib.so gives
  // /opt/app/backend_options.json.
  if (folder.filename() == "data") folder = folder.parent_path();
  return folder / "backend_options.json";
}

toolkit::Future<BackendApp> BackendApp::initializeApp(engine::BinaryMessenger& messenger,
                                                      BackendOptions options, std::string name) {
  EncodableMap wireOptions;
  for (const auto& member : kMembers)
    wireOptions.emplace_back(member.key, options.*member.field);
  return wire::call<BackendApp>(
      engine::MethodChannel(messenger, contract::core::kChannel),
      contract::core::method::kInitializeApp,
      EncodableMap{{contract::core::key::kName, name},
                   {contract::core::key::kOptions, std::move(wireOptions)}},
      [name, options](const EncodableValue&) {
        BackendApp ready(name, options);
        readyApps().insert_or_assign(name, ready);
        return ready;
      });
}

std::optional<BackendApp> BackendApp::app(const std::string& name) {
  const auto it = readyApps().find(name);
  if (it == readyApps().end()) return std::nullopt;
  return it->second;
}

}  // namespace backend
