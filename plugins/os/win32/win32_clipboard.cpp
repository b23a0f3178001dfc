#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "utf16.h"
#include "win32_os_services.h"

namespace plugins::os::win32 {
namespace {

// Another program may hold the clipboard for a moment; try again briefly before failing.
constexpr int kOpenAttempts = 10;
constexpr DWORD kRetryDelayMs = 20;

class Win32Clipboard : public ClipboardService {
 public:
  Win32Clipboard() {
    // SetClipboardData fails when the clipboard was opened without an owner window, so keep a
    // hidden message-only window of our own for it.
    window_ =
        CreateWindowExW(0, reinterpret_cast<LPCWSTR>(u"STATIC"), reinterpret_cast<LPCWSTR>(u""), 0,
                        0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~Win32Clipboard() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }

  void setText(std::string_view text) override {
    if (window_ == nullptr) throw std::runtime_error("No clipboard owner window");
    const std::u16string utf16 = toUtf16(text);
    const std::size_t bytes = (utf16.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) throw std::runtime_error("Out of memory for the clipboard");
    void* target = GlobalLock(memory);
    if (target == nullptr) {
      GlobalFree(memory);
      throw std::runtime_error("Cannot lock clipboard memory");
    }
    std::memcpy(target, utf16.c_str(), bytes);
    GlobalUnlock(memory);

    bool opened = false;
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
      opened = OpenClipboard(window_) != FALSE;
      if (!opened) Sleep(kRetryDelayMs);
    }
    if (!opened) {
      GlobalFree(memory);
      throw std::runtime_error("The clipboard is in use by another program");
    }
    EmptyClipboard();
    const bool stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!stored) {
      GlobalFree(memory);  // ownership passes to the system only on success
      throw std::runtime_error("Cannot put the text on the clipboard");
    }
  }

 private:
  HWND window_ = nullptr;
};

}  // namespace

std::shared_ptr<ClipboardService> makeClipboardService() {
  return std::make_shared<Win32Clipboard>();
}

}  // namespace plugins::os::win32
