// Checks of Win32Window inside one process: the title-bar attribute it sets from the theme
// preference (seen through a stand-in for the system call), DPI changes, the quit message and
// the window class's lifetime. Runs under Wine; prints one line per failed check and exits
// non-zero when any failed.
#include <windows.h>
// windows.h first: the other system headers rely on its types.
#include <dwmapi.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "win32_window.h"

namespace {

struct AttributeCall {
  DWORD attribute;
  BOOL value;
};
std::vector<AttributeCall> g_calls;

constexpr const wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

int g_failures = 0;
void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAIL %s\n", what);
    ++g_failures;
  }
}

void SetLightTheme(const DWORD* value) {
  if (value == nullptr) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
    return;
  }
  HKEY key;
  RegCreateKeyExW(HKEY_CURRENT_USER, kThemeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                  nullptr);
  RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value),
                 sizeof(*value));
  RegCloseKey(key);
}

// Exposes the protected parts under test.
class TestWindow : public Win32Window {
 public:
  using Win32Window::EmbedChildContent;
  int destroyed = 0;

 protected:
  void OnDestroy() override { ++destroyed; }
};

}  // namespace

// Stands in for the system's function in this program, so the test sees what the window asks.
extern "C" HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID data, DWORD size) {
  if (size == sizeof(BOOL)) g_calls.push_back({attribute, *static_cast<const BOOL*>(data)});
  return S_OK;
}

// The engine's trace is not linked into this program; the window's trace lines go nowhere.
namespace engine {
void traceEvent(std::string_view) {}
}  // namespace engine

int main() {
  const DWORD dark = 0, light = 1;
  struct Case {
    const char* name;
    const DWORD* setting;
    bool expectCall;
    BOOL expectDark;
  };
  const Case cases[] = {
      {"dark preference", &dark, true, TRUE},
      {"light preference", &light, true, FALSE},
      {"missing preference", nullptr, false, FALSE},
  };
  for (const Case& c : cases) {
    SetLightTheme(c.setting);
    g_calls.clear();
    TestWindow window;
    bool created = window.CreateHostWindow(L"theme", {10, 10}, {200, 100});
    Check(created, c.name);
    if (c.expectCall) {
      bool one = g_calls.size() == 1 && g_calls[0].attribute == 20;
      Check(one, c.name);
      if (one) Check(g_calls[0].value == c.expectDark, c.name);
    } else {
      Check(g_calls.empty(), c.name);
    }
    // A colourisation change re-reads the preference.
    g_calls.clear();
    SetLightTheme(&dark);
    SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    Check(g_calls.size() == 1 && g_calls[0].value == TRUE, "colourisation change");
  }

  // A DPI change moves the window to the rectangle the system suggests.
  {
    TestWindow window;
    window.CreateHostWindow(L"dpi", {10, 10}, {200, 100});
    RECT suggested{40, 50, 40 + 300, 50 + 150};
    SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT now{};
    GetWindowRect(window.GetHandle(), &now);
    Check(now.left == 40 && now.top == 50 && now.right - now.left == 300 &&
              now.bottom - now.top == 150,
          "moved to the suggested rectangle");
  }

  // Destroying with the quit flag posts the quit message; without it, nothing is posted.
  for (bool quit : {false, true}) {
    TestWindow window;
    window.CreateHostWindow(L"quit", {10, 10}, {200, 100});
    window.SetQuitWhenClosed(quit);
    DestroyWindow(window.GetHandle());
    MSG msg;
    bool posted = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    Check(posted == quit, quit ? "quit posted" : "no quit without flag");
    Check(window.GetHandle() == nullptr, "handle cleared on destroy");
    Check(window.destroyed >= 1, "on-destroy hook ran");
  }

  // The class stays registered while a window object lives and goes with the last one.
  {
    TestWindow a;
    a.CreateHostWindow(L"a", {0, 0}, {100, 100});
    {
      TestWindow b;
      b.CreateHostWindow(L"b", {0, 0}, {100, 100});
      Check(Win32Window::ActiveWindowCount() == 2, "two windows counted");
    }
    Check(Win32Window::WindowClassRegistered(), "class kept while a window lives");
    Check(a.CreateHostWindow(L"again", {0, 0}, {100, 100}), "re-creation after a destroy");
  }
  Check(Win32Window::ActiveWindowCount() == 0, "count back to zero");
  Check(!Win32Window::WindowClassRegistered(), "class unregistered with the last window");

  std::printf("%s\n", g_failures == 0 ? "PASS" : "FAILED");
  return g_failures == 0 ? 0 : 1;
}
