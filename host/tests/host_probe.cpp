// Drives and inspects the host's main window from a second process of the same Wine session.
// Runs its commands in order and prints one line per observation:
//   wait-window MS        wait for the window to exist            -> "window 1" | "window 0"
//   wait-child MS         wait for the window to hold a child     -> "child 1" | "child 0"
//   wait-visible MS       wait for it to become visible           -> "visible 1" | "visible 0"
//   report                geometry                                -> "report ..." (see below)
//   resize W H            resize the window (outer size) and wait until the view fills the
//                         new client area
//   pixel X Y             colour of the view at client point (X, Y)  -> "pixel X Y R G B"
//   wait-pixel MS X Y R G B  wait for that colour there -> the last "pixel X Y R G B" seen
//   input                 post a click at (30, 40), a wheel notch down there, the key A and
//                         the characters "h" and U+1F600 (as a surrogate pair) to the view
//   fontchange            send WM_FONTCHANGE
//   close                 post WM_CLOSE
//   sleep MS
//   started               print "started" at once (the probe's own start is over)
//   hold MS               create a hidden window (starting Wine's desktop if needed), print
//                         "ready 1" (or "ready 0" when windows cannot be made), then keep
//                         the session's desktop alive for MS while answering messages
//   set-dword KEY NAME V  write HKCU\KEY NAME = V (REG_DWORD)
//   delete-value KEY NAME remove HKCU\KEY NAME
//   version EXE           the version block's strings and numbers of EXE -> "version ..." lines
//   spawn EXE ARGS...     start EXE with ARGS (the token <lone> stands for an unpaired
//                         surrogate), wait for it and print "exit N"; consumes the rest
#include <windows.h>
// windows.h first: the other system headers rely on its types.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How long a command waits for the program when the test gives no time: long, for a loaded
// machine; a passing run waits only as long as the program takes.
constexpr int kWaitMs = 120000;

HWND g_window = nullptr;

HWND FindHostWindow() {
  return FindWindowW(L"HOST_RUNNER_WIN32_WINDOW", nullptr);
}

std::vector<WCHAR> Widen(const char* text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::vector<WCHAR> out(n > 0 ? n : 1, 0);
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  return out;
}

template <typename Condition>
bool WaitFor(int ms, Condition condition) {
  for (int waited = 0;; waited += 20) {
    if (condition()) return true;
    if (waited >= ms) return false;
    Sleep(20);
  }
}

// The colour the view shows at client point (x, y), read from the screen: another process's
// window DC does not see what that process drew.
COLORREF ViewPixel(int x, int y) {
  HWND content = GetWindow(g_window, GW_CHILD);
  POINT at{x, y};
  ClientToScreen(content, &at);
  HDC dc = GetDC(nullptr);
  COLORREF c = GetPixel(dc, at.x, at.y);
  ReleaseDC(nullptr, dc);
  return c;
}

void PrintPixel(int x, int y, COLORREF c) {
  std::printf("pixel %d %d %d %d %d\n", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
}

// The window has the outer size (w, h) and its child fills the client area.
bool HasSize(int w, int h) {
  RECT window{}, client{}, child{};
  HWND content = GetWindow(g_window, GW_CHILD);
  if (!content || !GetWindowRect(g_window, &window) || !GetClientRect(g_window, &client)) {
    return false;
  }
  GetWindowRect(content, &child);
  MapWindowPoints(nullptr, g_window, reinterpret_cast<POINT*>(&child), 2);
  return window.right - window.left == w && window.bottom - window.top == h && child.left == 0 &&
         child.top == 0 && child.right == client.right && child.bottom == client.bottom;
}

void Report() {
  RECT window{}, client{}, child{};
  GetWindowRect(g_window, &window);
  GetClientRect(g_window, &client);
  HWND content = GetWindow(g_window, GW_CHILD);
  if (content) {
    GetWindowRect(content, &child);
    MapWindowPoints(nullptr, g_window, reinterpret_cast<POINT*>(&child), 2);
  }
  auto i = [](LONG v) { return static_cast<int>(v); };
  std::printf("report window %d %d %d %d visible %d client %d %d child %d %d %d %d %d\n",
              i(window.left), i(window.top), i(window.right - window.left),
              i(window.bottom - window.top), IsWindowVisible(g_window) ? 1 : 0, i(client.right),
              i(client.bottom), content ? 1 : 0, i(child.left), i(child.top),
              i(child.right - child.left), i(child.bottom - child.top));
}

// The wide command line, since the narrow argv has been through the ANSI code page.
int Spawn(int first) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  std::vector<WCHAR> line;
  for (int i = first; i < argc; ++i) {
    if (i > first) line.push_back(L' ');
    if (lstrcmpW(argv[i], L"<lone>") == 0) {
      line.push_back(0xD800);
      continue;
    }
    line.push_back(L'"');
    line.insert(line.end(), argv[i], argv[i] + lstrlenW(argv[i]));
    line.push_back(L'"');
  }
  LocalFree(argv);
  line.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::printf("spawn failed %u\n", static_cast<unsigned>(GetLastError()));
    return 1;
  }
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::printf("exit %u\n", static_cast<unsigned>(code));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string cmd = argv[i];
    auto next = [&](int fallback = 0) { return i + 1 < argc ? std::atoi(argv[++i]) : fallback; };
    if (!g_window) g_window = FindHostWindow();
    if (cmd == "wait-window") {
      bool found = WaitFor(next(10000), [] { return (g_window = FindHostWindow()) != nullptr; });
      std::printf("window %d\n", found ? 1 : 0);
      if (!found) return 2;
    } else if (cmd == "wait-child") {
      bool found = WaitFor(next(10000), [] {
        g_window = FindHostWindow();
        return g_window && GetWindow(g_window, GW_CHILD) != nullptr;
      });
      std::printf("child %d\n", found ? 1 : 0);
    } else if (cmd == "wait-visible") {
      int ms = next(10000);
      bool seen = WaitFor(ms, [] {
        g_window = FindHostWindow();
        return g_window && IsWindowVisible(g_window);
      });
      std::printf("visible %d\n", seen ? 1 : 0);
    } else if (cmd == "report") {
      Report();
    } else if (cmd == "resize") {
      int w = next(), h = next();
      SetWindowPos(g_window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      WaitFor(kWaitMs, [&] { return HasSize(w, h); });
    } else if (cmd == "pixel") {
      int x = next(), y = next();
      PrintPixel(x, y, ViewPixel(x, y));
    } else if (cmd == "wait-pixel") {
      int ms = next(), x = next(), y = next(), r = next(), g = next(), b = next();
      COLORREF seen = 0;
      WaitFor(ms, [&] { return (seen = ViewPixel(x, y)) == RGB(r, g, b); });
      PrintPixel(x, y, seen);
    } else if (cmd == "input") {
      HWND view = GetWindow(g_window, GW_CHILD);
      POINT screen{30, 40};
      ClientToScreen(view, &screen);
      PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
      PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
      PostMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                   MAKELPARAM(screen.x, screen.y));
      PostMessageW(view, WM_KEYDOWN, 'A', 0x001E0001);
      PostMessageW(view, WM_KEYUP, 'A', 0xC01E0001);
      PostMessageW(view, WM_CHAR, 'h', 0);
      PostMessageW(view, WM_CHAR, 0xD83D, 0);
      PostMessageW(view, WM_CHAR, 0xDE00, 0);
    } else if (cmd == "fontchange") {
      DWORD_PTR result = 0;
      SendMessageTimeoutW(g_window, WM_FONTCHANGE, 0, 0, SMTO_NORMAL, kWaitMs, &result);
    } else if (cmd == "close") {
      PostMessageW(g_window, WM_CLOSE, 0, 0);
    } else if (cmd == "hold") {
      int ms = next();
      HWND holder = CreateWindowExW(0, L"Static", L"holder", 0, 0, 0, 10, 10, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
      std::printf("ready %d\n", holder ? 1 : 0);
      std::fflush(stdout);
      ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ms);
      while (GetTickCount64() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
          DispatchMessageW(&msg);
      }
    } else if (cmd == "sleep") {
      Sleep(next());
    } else if (cmd == "started") {
      std::printf("started\n");
      std::fflush(stdout);
    } else if (cmd == "set-dword" && i + 3 < argc) {
      std::vector<WCHAR> key = Widen(argv[i + 1]), name = Widen(argv[i + 2]);
      DWORD value = static_cast<DWORD>(std::atol(argv[i + 3]));
      i += 3;
      HKEY handle;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, key.data(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &handle, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(handle, name.data(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                       sizeof(value));
        RegCloseKey(handle);
      }
    } else if (cmd == "delete-value" && i + 2 < argc) {
      std::vector<WCHAR> key = Widen(argv[i + 1]), name = Widen(argv[i + 2]);
      i += 2;
      RegDeleteKeyValueW(HKEY_CURRENT_USER, key.data(), name.data());
    } else if (cmd == "version" && i + 1 < argc) {
      std::vector<WCHAR> path = Widen(argv[++i]);
      // A winelib program is not a PE file, so read its resources through the loader.
      HMODULE module = LoadLibraryExW(path.data(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
      HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION) : nullptr;
      HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
      if (!loaded) {
        std::printf("version none\n");
        continue;
      }
      DWORD size = SizeofResource(module, found);
      std::vector<BYTE> block(static_cast<const BYTE*>(LockResource(loaded)),
                              static_cast<const BYTE*>(LockResource(loaded)) + size);
      HRSRC icons = FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
      if (icons) {
        // A group icon directory: reserved, type, count, then one entry per image.
        auto* dir = static_cast<const WORD*>(LockResource(LoadResource(module, icons)));
        std::printf("version icons=%u\n", dir[2]);
      }
      HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
      if (manifest) {
        std::string xml(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                        SizeofResource(module, manifest));
        std::printf("version manifest=%s%s%s%s\n",
                    xml.find("asInvoker") != std::string::npos ? "asInvoker " : "",
                    xml.find("uiAccess=\"false\"") != std::string::npos ? "noUiAccess " : "",
                    xml.find("PerMonitorV2") != std::string::npos ? "PerMonitorV2 " : "",
                    xml.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a") != std::string::npos
                        ? "Windows10"
                        : "");
      }
      VS_FIXEDFILEINFO* fixed = nullptr;
      UINT length = 0;
      if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        std::printf("version number %u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                    LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                    LOWORD(fixed->dwFileVersionLS));
      }
      for (const char* name : {"CompanyName", "FileDescription", "FileVersion", "InternalName",
                               "OriginalFilename", "ProductName", "ProductVersion"}) {
        std::vector<WCHAR> query =
            Widen((std::string("\\StringFileInfo\\040904e4\\") + name).c_str());
        WCHAR* text = nullptr;
        if (VerQueryValueW(block.data(), query.data(), reinterpret_cast<void**>(&text), &length)) {
          int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
          std::string utf8(n > 0 ? n - 1 : 0, '\0');
          WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
          std::printf("version %s=%s\n", name, utf8.c_str());
        }
      }
    } else if (cmd == "spawn") {
      return Spawn(i + 1);
    } else {
      std::printf("unknown command %s\n", cmd.c_str());
      return 3;
    }
    std::fflush(stdout);
  }
  return 0;
}
