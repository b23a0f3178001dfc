// Runs the four outside plugins with their real Win32 services under Wine (or Windows): the
// registration entries, the channel handlers and the system calls, end to end in one process.
// Prints one line per check and exits 1 when any fails.
#include <windows.h>

#ifdef __WINE__
#include <unistd.h>
#endif

#include <cstdio>
#include <optional>
#include <string>

#include "engine/messaging/method_channel.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"
#include "os_plugin_registration.h"
#include "utf16.h"

namespace {

// Both sides of the channels in one object: a send reaches this side's own handlers at once.
class SelfMessenger : public engine::BinaryMessenger {
 public:
  void send(std::string_view channel, engine::ByteBuffer message,
            engine::BinaryReply reply) override {
    handlers_.dispatch(channel, message, [&](const engine::ByteBuffer& bytes) {
      if (reply) reply(bytes);
    });
  }
  void setMessageHandler(std::string_view channel, engine::BinaryMessageHandler handler) override {
    handlers_.set(channel, std::move(handler));
  }

 private:
  engine::ChannelHandlers handlers_;
};

struct Outcome {
  std::optional<engine::EncodableValue> value;
  std::optional<engine::MethodError> error;
  bool notImplemented = false;
};

Outcome call(engine::BinaryMessenger& messenger, const char* channel, const char* method,
             const engine::EncodableValue& args) {
  Outcome outcome;
  engine::MethodChannel(messenger, channel)
      .invokeMethod(method, args,
                    {.onSuccess = [&](const engine::EncodableValue& v) { outcome.value = v; },
                     .onError = [&](const engine::MethodError& e) { outcome.error = e; },
                     .onNotImplemented = [&] { outcome.notImplemented = true; }});
  return outcome;
}

int failures = 0;

void check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok" : "FAILED", what);
  std::fflush(stdout);
  if (!ok) ++failures;
}

std::string clipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<cannot open clipboard>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = plugins::os::win32::toUtf8(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Answers the open-file dialog once it shows (it blocks the main thread): with Cancel, or by
// typing the file name `param` and pressing Open.
DWORD WINAPI answerDialog(void* param) {
  const auto* fileName = static_cast<const char16_t*>(param);
  for (int i = 0; i < 200; ++i) {
    Sleep(50);
    HWND dialog = FindWindowW(reinterpret_cast<LPCWSTR>(u"#32770"), nullptr);
    if (dialog == nullptr) continue;
    Sleep(200);  // let the dialog finish its set-up
    if (fileName == nullptr) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    } else {
      // The file-name box is an edit control (older layout) or a combo box holding one.
      SetDlgItemTextW(dialog, 0x47c /* cmb13 */, reinterpret_cast<LPCWSTR>(fileName));
      SetDlgItemTextW(dialog, 0x480 /* edt1 */, reinterpret_cast<LPCWSTR>(fileName));
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
    return 0;
  }
  return 1;
}

// Runs openFile for images while a helper thread answers the dialog.
Outcome openImage(engine::BinaryMessenger& messenger, const char16_t* answer, bool& shown) {
  HANDLE helper = CreateThread(nullptr, 0, answerDialog, const_cast<char16_t*>(answer), 0, nullptr);
  engine::EncodableList extensions{"jpg", "png"};
  Outcome picked = call(
      messenger, "orvella/file_selector", "openFile",
      engine::EncodableMap{{"typeGroups", engine::EncodableList{engine::EncodableMap{
                                              {"label", "Images"}, {"extensions", extensions}}}}});
  WaitForSingleObject(helper, 15000);
  DWORD result = 1;
  GetExitCodeThread(helper, &result);
  CloseHandle(helper);
  shown = result == 0;
  return picked;
}

}  // namespace

int main() {
  SelfMessenger messenger;
  engine::TaskRunner tasks;
  engine::PluginRegistrar fileSelector("FileSelectorPlugin", messenger, tasks);
  engine::PluginRegistrar geolocation("GeolocationPlugin", messenger, tasks);
  engine::PluginRegistrar share("SharePlugin", messenger, tasks);
  engine::PluginRegistrar urlLauncher("UrlLauncherPlugin", messenger, tasks);
  FileSelectorPluginRegisterWithRegistrar(&fileSelector);
  GeolocationPluginRegisterWithRegistrar(&geolocation);
  SharePluginRegisterWithRegistrar(&share);
  UrlLauncherPluginRegisterWithRegistrar(&urlLauncher);
  SharePluginRegisterWithRegistrar(nullptr);  // an engine that is not running: nothing happens

  const std::string text =
      "Join me \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA https://example.com/r/AB12";
  Outcome shared = call(messenger, "orvella/share", "share", engine::EncodableMap{{"text", text}});
  check(shared.value.has_value(), "share answers success");
  check(clipboardText() == text, "shared text is on the clipboard");

  Outcome web = call(messenger, "orvella/url_launcher", "canLaunch",
                     engine::EncodableMap{{"url", "https://example.com"}});
  check(web.value == engine::EncodableValue(true), "https links can be launched");
  Outcome file = call(messenger, "orvella/url_launcher", "canLaunch",
                      engine::EncodableMap{{"url", "file:///c:/windows/notepad.exe"}});
  check(file.value == engine::EncodableValue(false), "file links cannot be launched");
  Outcome refused = call(messenger, "orvella/url_launcher", "launch",
                         engine::EncodableMap{{"url", "c:\\windows\\notepad.exe"}});
  check(refused.error && refused.error->code == "unsupported-url", "a local program is refused");

  Outcome position = call(messenger, "orvella/geolocation", "getCurrentPosition", {});
  check(position.notImplemented, "geolocation answers not implemented");

  bool shown = false;
  Outcome cancelled = openImage(messenger, nullptr, shown);
  check(shown, "the open-file dialog was shown");
  check(cancelled.value && cancelled.value->isNull(), "a cancelled dialog answers null");

  const char16_t* imagePath = u"C:\\orvella smoke.png";
  HANDLE image = CreateFileW(reinterpret_cast<LPCWSTR>(imagePath), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(image);
  Outcome picked = openImage(messenger, imagePath, shown);
  const std::string* path = picked.value ? picked.value->getIf<std::string>() : nullptr;
  std::printf("picked: %s\n", path ? path->c_str() : "<none>");
#ifdef __WINE__
  // The app opens the file with the C library, so Wine must hand back the Unix path.
  check(path && path->front() == '/' && path->ends_with("/orvella smoke.png") &&
            access(path->c_str(), F_OK) == 0,
        "a chosen file answers its Unix path");
#else
  check(path && *path == "C:\\orvella smoke.png", "a chosen file answers its path");
#endif

  std::printf("%d failure(s)\n", failures);
  return failures == 0 ? 0 : 1;
}
