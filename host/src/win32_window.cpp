/*
 * A top-level window whose static window procedure finds its C++ object through GWLP_USERDATA,
 * stored on WM_NCCREATE from the pointer passed to CreateWindowExW. A process-wide count of live
 * objects decides when the shared window class is unregistered, and a static flag lets
 * CreateHostWindow register the class on first use. Messages go through the virtual HandleMessage;
 * the base handles destruction, DPI changes, sizing and focus of the embedded child and theme
 * changes, and passes the rest on.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "engine/trace.h"
#include "engine/win32/dpi.h"

namespace {

// The test probe finds the host window by this class name, so renaming it breaks that lookup.
constexpr const wchar_t kWindowClassName[] = L"HOST_RUNNER_WIN32_WINDOW";
constexpr const wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// The probe also reads the icon group with this resource ID.
constexpr int kIconResource = 101;
// Older SDKs lack the name of this attribute.
constexpr DWORD kUseImmersiveDarkMode = 20;

// Process-wide: every window of this program lives on the main thread, so no lock.
int g_active_window_count = 0;

// A function-local static, so the flag is set up on first use, with no dependence on static
// initialization order.
bool& ClassRegisteredFlag() {
  static bool registered = false;
  return registered;
}

// Truncates toward zero: at 144 DPI the factor is 1.5, so a width of 1280 gives 1920 and an origin
// of 101 gives 151.
int Scale(unsigned int value, double factor) {
  return static_cast<int>(value * factor);
}

// Scales the title bar and borders with the DPI where the system offers it.
void EnableFullDpiSupportIfAvailable(HWND hwnd) {
  // Looked up at run time, so the program still starts where the export is absent; FreeLibrary
  // below balances this load.
  HMODULE user32 = ::LoadLibraryW(L"User32.dll");
  if (user32 == nullptr) return;
  using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
  // Without the export the title bar and borders are not scaled.
  if (enable != nullptr) enable(hwnd);
  ::FreeLibrary(user32);
}

}  // namespace

// Counted at construction, before any window exists, so the count is of objects, not of window
// handles.
Win32Window::Win32Window() {
  ++g_active_window_count;
}

// The count drops first so that for the last object it is zero when DestroyHostWindow checks it.
Win32Window::~Win32Window() {
  --g_active_window_count;
  // Inside the destructor the virtual OnDestroy called here resolves to this class's own version,
  // not a subclass's.
  DestroyHostWindow();
}

int Win32Window::ActiveWindowCount() {
  return g_active_window_count;
}

bool Win32Window::WindowClassRegistered() {
  return ClassRegisteredFlag();
}

void Win32Window::RegisterWindowClass() {
  WNDCLASSW window_class{};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = HostWindowProcedure;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = 0;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.hIcon = ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(kIconResource));
  window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // No background brush, so default erasing paints nothing; the child is expected to cover the
  // client area.
  window_class.hbrBackground = nullptr;
  window_class.lpszMenuName = nullptr;
  window_class.lpszClassName = kWindowClassName;
  ::RegisterClassW(&window_class);
  ClassRegisteredFlag() = true;
}

void Win32Window::UnregisterWindowClass() {
  ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr));
  ClassRegisteredFlag() = false;
}

bool Win32Window::CreateHostWindow(const wchar_t* title, const Point& origin, const Size& size) {
  // One object holds at most one window; OnDestroy runs here even when there was none.
  DestroyHostWindow();
  if (!WindowClassRegistered()) RegisterWindowClass();

  const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  // The monitor is chosen from the unscaled origin.
  HMONITOR monitor = ::MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
  double scale_factor = engine::win32::monitorDpi(monitor) / 96.0;

  // No WS_VISIBLE, so the window starts hidden; passing this lets HostWindowProcedure bind the
  // object during WM_NCCREATE, before CreateWindowExW returns.
  HWND window = ::CreateWindowExW(0, kWindowClassName, title, WS_OVERLAPPEDWINDOW,
                                  Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
                                  Scale(size.width, scale_factor), Scale(size.height, scale_factor),
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  if (window == nullptr) return false;
  // window_handle_ was set during WM_NCCREATE, so OnCreate can already use GetHandle.
  ApplySystemThemePreference(window);
  return OnCreate();
}

bool Win32Window::ShowHostWindow() {
  return ::ShowWindow(window_handle_, SW_SHOWNORMAL);
}

LRESULT CALLBACK Win32Window::HostWindowProcedure(HWND hwnd, UINT message, WPARAM wparam,
                                                  LPARAM lparam) noexcept {
  // Messages arriving before WM_NCCREATE find no object through FromHandle and go straight to
  // DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    auto* that = static_cast<Win32Window*>(create->lpCreateParams);
    // Non-client DPI scaling only takes effect when enabled while WM_NCCREATE is handled.
    EnableFullDpiSupportIfAvailable(hwnd);
    that->window_handle_ = hwnd;
  } else if (Win32Window* that = FromHandle(hwnd)) {
    return that->HandleMessage(hwnd, message, wparam, lparam);
  }
  // WM_NCCREATE also reaches DefWindowProcW, whose result lets creation go on.
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  return HandleHostMessage(hwnd, message, wparam, lparam);
}

bool Win32Window::OnCreate() {
  return OnHostCreated();
}

void Win32Window::OnDestroy() {
  OnHostDestroyed();
}

LRESULT Win32Window::HandleHostMessage(HWND hwnd, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so a later DestroyHostWindow skips DestroyWindow; OnDestroy can therefore
      // run more than once for one window.
      window_handle_ = nullptr;
      OnDestroy();
      // The count is zero here only when the last object's destructor destroys the window, having
      // already decremented it.
      if (ActiveWindowCount() == 0) UnregisterWindowClass();
      // Ends the GetMessageW loop of StartDesktopApp, which sets this flag.
      if (quit_when_closed_) ::PostQuitMessage(0);
      return 0;

    // lparam points to the system's suggested rectangle for the new DPI; applying it rescales the
    // window.
    case WM_DPICHANGED: {
      auto* suggested = reinterpret_cast<RECT*>(lparam);
      ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE: {
      // Before EmbedChildContent there is no child and nothing moves.
      RECT rect = QueryClientArea();
      if (child_content_ != nullptr) {
        ::MoveWindow(child_content_, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, TRUE);
      }
      return 0;
    }
    case WM_ACTIVATE:
      // Focus returns to the child on every activation change, deactivation included.
      if (child_content_ != nullptr) ::SetFocus(child_content_);
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemThemePreference(hwnd);
      return 0;
  }
  return ::DefWindowProcW(window_handle_, message, wparam, lparam);
}

void Win32Window::DestroyHostWindow() {
  OnDestroy();
  if (window_handle_ != nullptr) {
    ::DestroyWindow(window_handle_);
    window_handle_ = nullptr;
  }
  // Unregisters only when no Win32Window object is alive.
  if (ActiveWindowCount() == 0) UnregisterWindowClass();
}

Win32Window* Win32Window::FromHandle(HWND hwnd) {
  // Zero, hence nullptr, until WM_NCCREATE has stored the object.
  return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed) {
  quit_when_closed_ = quit_when_closed;
}

RECT Win32Window::QueryClientArea() const {
  // Zero-initialized, so a failed call yields an empty rectangle; a client rectangle's left and
  // top are 0.
  RECT frame{};
  ::GetClientRect(window_handle_, &frame);
  return frame;
}

// Call after CreateHostWindow; the child is sized at once rather than waiting for the next
// WM_SIZE.
void Win32Window::EmbedChildContent(HWND content) {
  child_content_ = content;
  ::SetParent(content, window_handle_);
  RECT frame = QueryClientArea();
  ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
  ::SetFocus(child_content_);
}

void Win32Window::ApplySystemThemePreference(HWND window) {
  DWORD light_mode = 0;
  DWORD light_mode_size = sizeof(light_mode);
  LSTATUS result = ::RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD,
                                  nullptr, &light_mode, &light_mode_size);
  if (result != ERROR_SUCCESS) return;
  // A setting of 0 means dark apps; a setting of 1 gives FALSE, a light title bar.
  BOOL enable_dark_mode = light_mode == 0;
  ::DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enable_dark_mode,
                          sizeof(enable_dark_mode));
  engine::traceEvent(enable_dark_mode ? "title bar dark" : "title bar light");
}
