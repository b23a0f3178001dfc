/*
 * Serves the open-file method of the file-selector channel. decodeOpenFile turns the call's map
 * into an OpenFileRequest. The handler from installFileSelectorHandler refuses a second dialog
 * while one is showing; otherwise it passes the request to the FileDialogService and answers with
 * the chosen path, null on cancel, or platform-error when the service throws. FileSelectorPlugin
 * installs that handler on the host's messenger and clears it again when destroyed.
 */
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "contract/arguments.h"
#include "contract/errors.h"
#include "contract/os.h"
#include "decode_request.h"
#include "engine/messaging/method_channel.h"
#include "plugins/os/os_plugins.h"

namespace plugins::os {
namespace {

// Accepts 1 to 32 ASCII letters or digits, so "png" passes while "", "jpg;*.exe", "*" and a
// 33-character name fail.
bool isPlainExtension(const std::string& extension) {
  if (extension.empty() || extension.size() > 32) return false;
  for (char c : extension) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// The request of openFile; MalformedMessage when any part is malformed. Extensions are limited to
// letters and digits because they end up inside the dialog's filter pattern, where ';', '*' or
// a NUL would change what the filter matches.
OpenFileRequest decodeOpenFile(const engine::EncodableValue& arguments) {
  namespace key = contract::os::key;
  OpenFileRequest request;
  // Null arguments mean a dialog with no type list and the default title; a non-map such as a
  // plain string ends in bad-request, as the tests check.
  if (arguments.isNull()) return request;
  const engine::EncodableMap& args = contract::asMap(arguments);
  if (const std::string* title = contract::optionalString(args, key::kTitle))
    request.title = *title;
  const engine::EncodableList* groups = contract::optionalList(args, key::kTypeGroups);
  // An absent type list leaves typeGroups empty, and a group without extensions is kept with an
  // empty list, which the service reads as every file.
  if (groups == nullptr) return request;
  for (const engine::EncodableValue& groupValue : *groups) {
    const engine::EncodableMap& group = contract::asMap(groupValue);
    FileTypeGroup parsed;
    if (const std::string* label = contract::optionalString(group, key::kLabel)) {
      parsed.label = *label;
    }
    if (const engine::EncodableList* extensions = contract::optionalList(group, key::kExtensions)) {
      for (const engine::EncodableValue& extension : *extensions) {
        if (!extension.is<std::string>() || !isPlainExtension(extension.get<std::string>())) {
          throw contract::MalformedMessage("extensions must be letters and digits");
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
  // The busy flag lives in a shared_ptr captured by value, so every copy of the handler sees the
  // same state.
  engine::MethodChannel(messenger, contract::os::kFileSelector)
      .setMethodCallHandler([dialog = std::move(dialog), dialogOpen](const engine::MethodCall& call,
                                                                     engine::MethodResult result) {
        if (call.method != contract::os::kOpenFile) {
          result.notImplemented();
          return;
        }
        // Decoding comes before the busy check, so a malformed call is answered bad-request even
        // while a dialog is showing.
        std::optional<OpenFileRequest> request =
            decodeRequest(call.arguments, decodeOpenFile, result,
                          "openFile expects {typeGroups: [{label, extensions: [letters and "
                          "digits]}], title}");
        if (!request) return;
        if (*dialogOpen) {
          result.error("already-active", "An open-file dialog is already showing");
          return;
        }
        *dialogOpen = true;
        // The flag is cleared on both the success path and the throw path before answering, so a
        // failed dialog does not block later calls.
        try {
          std::optional<std::string> path = dialog->openFile(*request);
          *dialogOpen = false;
          result.success(path ? engine::EncodableValue(*path) : engine::EncodableValue());
        } catch (const std::exception& e) {
          *dialogOpen = false;
          result.error(contract::errors::kPlatformError, e.what());
        }
      });
}

FileSelectorPlugin::FileSelectorPlugin(const PluginHost& host,
                                       std::shared_ptr<FileDialogService> dialog)
    : messenger_(&host.messenger) {
  installFileSelectorHandler(*messenger_, std::move(dialog));
}

FileSelectorPlugin::~FileSelectorPlugin() {
  engine::MethodChannel(*messenger_, contract::os::kFileSelector).setMethodCallHandler({});
}

}  // namespace plugins::os
