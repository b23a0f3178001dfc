#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/messaging/method_channel.h"
#include "plugin_args.h"
#include "plugins/os/channels.h"
#include "plugins/os/os_plugins.h"

namespace plugins::os {
namespace {

bool isPlainExtension(const std::string& extension) {
  if (extension.empty() || extension.size() > 32) return false;
  for (char c : extension) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// Reads the request; nothing when any part is malformed. Extensions are limited to letters and
// digits because they end up inside the dialog's filter pattern, where ';', '*' or a NUL would
// change what the filter matches.
std::optional<OpenFileRequest> parseRequest(const engine::EncodableValue& arguments) {
  OpenFileRequest request;
  if (arguments.isNull()) return request;
  const engine::EncodableMap* args = detail::argumentMap(arguments);
  if (args == nullptr) return std::nullopt;
  if (const engine::EncodableValue* title = engine::findInMap(*args, "title")) {
    if (!title->is<std::string>()) return std::nullopt;
    request.title = title->get<std::string>();
  }
  const engine::EncodableValue* groups = engine::findInMap(*args, "typeGroups");
  if (groups == nullptr || groups->isNull()) return request;
  if (!groups->is<engine::EncodableList>()) return std::nullopt;
  for (const engine::EncodableValue& groupValue : groups->get<engine::EncodableList>()) {
    const engine::EncodableMap* group = groupValue.getIf<engine::EncodableMap>();
    if (group == nullptr) return std::nullopt;
    FileTypeGroup parsed;
    if (const engine::EncodableValue* label = engine::findInMap(*group, "label")) {
      if (!label->is<std::string>()) return std::nullopt;
      parsed.label = label->get<std::string>();
    }
    if (const engine::EncodableValue* extensions = engine::findInMap(*group, "extensions")) {
      if (!extensions->is<engine::EncodableList>()) return std::nullopt;
      for (const engine::EncodableValue& extension : extensions->get<engine::EncodableList>()) {
        if (!extension.is<std::string>() || !isPlainExtension(extension.get<std::string>())) {
          return std::nullopt;
        }
        parsed.extensions.push_back(extension.get<std::string>());
      }
    }
    request.typeGroups.push_back(std::move(parsed));
  }
  return request;
}

}  // namespace

void installFileSelectorHandler(engine::BinaryMessenger& messenger,
                                std::shared_ptr<FileDialogService> dialog) {
  // The dialog is modal and runs a nested message loop, in which the app can send another call;
  // one dialog at a time, the second caller is told so.
  auto dialogOpen = std::make_shared<bool>(false);
  engine::MethodChannel(messenger, channels::kFileSelector)
      .setMethodCallHandler([dialog = std::move(dialog), dialogOpen](const engine::MethodCall& call,
                                                                     engine::MethodResult result) {
        if (call.method != channels::kOpenFile) {
          result.notImplemented();
          return;
        }
        std::optional<OpenFileRequest> request = parseRequest(call.arguments);
        if (!request) {
          result.error(channels::kBadArguments,
                       "openFile expects {typeGroups: [{label, "
                       "extensions: [letters and digits]}], title}");
          return;
        }
        if (*dialogOpen) {
          result.error("already-active", "An open-file dialog is already showing");
          return;
        }
        *dialogOpen = true;
        try {
          std::optional<std::string> path = dialog->openFile(*request);
          *dialogOpen = false;
          result.success(path ? engine::EncodableValue(*path) : engine::EncodableValue());
        } catch (const std::exception& e) {
          *dialogOpen = false;
          result.error(channels::kPlatformError, e.what());
        }
      });
}

FileSelectorPlugin::FileSelectorPlugin(const PluginHost& host,
                                       std::shared_ptr<FileDialogService> dialog)
    : messenger_(&host.messenger) {
  installFileSelectorHandler(*messenger_, std::move(dialog));
}

FileSelectorPlugin::~FileSelectorPlugin() {
  engine::MethodChannel(*messenger_, channels::kFileSelector).setMethodCallHandler({});
}

}  // namespace plugins::os
