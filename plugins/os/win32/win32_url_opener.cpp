// windows.h first: the other system headers rely on its types.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "utf16.h"
#include "win32_os_services.h"

namespace plugins::os::win32 {
namespace {

class Win32UrlOpener : public UrlOpenerService {
 public:
  Win32UrlOpener() {
    // Some URL handlers are reached through COM; ShellExecute expects it to be initialised.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    comInitialised_ = SUCCEEDED(hr);
  }
  ~Win32UrlOpener() override {
    if (comInitialised_) CoUninitialize();
  }

  void open(std::string_view url) override {
    const std::u16string target = toUtf16(url);
    const HINSTANCE result = ShellExecuteW(nullptr, reinterpret_cast<LPCWSTR>(u"open"),
                                           wide(target), nullptr, nullptr, SW_SHOWNORMAL);
    const auto code = reinterpret_cast<std::intptr_t>(result);
    // ShellExecute reports success as a value above 32.
    if (code <= 32) {
      throw std::runtime_error("No program could open the link (error " + std::to_string(code) +
                               ")");
    }
  }

 private:
  bool comInitialised_ = false;
};

}  // namespace

std::shared_ptr<UrlOpenerService> makeUrlOpenerService() {
  return std::make_shared<Win32UrlOpener>();
}

}  // namespace plugins::os::win32
