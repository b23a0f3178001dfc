#pragma once

#include <windows.h>

// A top-level window on the Win32 API, scaled for its monitor's DPI, following the user's
// light/dark preference in its title bar and keeping one child window filling its client area.
// Subclasses hook creation, destruction and message handling. Main thread only.
class Win32Window {
 public:
  struct Point {
    unsigned int x;
    unsigned int y;
  };
  struct Size {
    unsigned int width;
    unsigned int height;
  };

  Win32Window();
  virtual ~Win32Window();

  // Creates the window hidden at `origin` and `size` (logical pixels, scaled by the DPI of the
  // monitor nearest to the origin) and runs the on-create hook; false when either fails.
  bool CreateHostWindow(const wchar_t* title, const Point& origin, const Size& size);
  // Shows the window normally; whether it was visible before.
  bool ShowHostWindow();
  // Runs the on-destroy hook and destroys the window.
  void DestroyHostWindow();
  // When set, destroying the window ends the message loop.
  void SetQuitWhenClosed(bool quit_when_closed);
  HWND GetHandle() const { return window_handle_; }
  // The client rectangle of the top-level window.
  RECT QueryClientArea() const;

  // The number of window objects alive in the process.
  static int ActiveWindowCount();
  // Whether this program's window class is currently registered.
  static bool WindowClassRegistered();

 protected:
  // The overridable hooks; the base forwards to HandleHostMessage, OnHostCreated and
  // OnHostDestroyed.
  virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool OnCreate();
  virtual void OnDestroy();

  LRESULT HandleHostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  bool OnHostCreated() { return true; }
  void OnHostDestroyed() {}

  // Makes `content` the child filling the client area and gives it the keyboard focus.
  void EmbedChildContent(HWND content);
  // Sets the title bar dark or light from the user's app theme; a missing setting changes
  // nothing.
  static void ApplySystemThemePreference(HWND window);

 private:
  static LRESULT CALLBACK HostWindowProcedure(HWND hwnd, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept;
  static Win32Window* FromHandle(HWND hwnd);
  static void RegisterWindowClass();
  static void UnregisterWindowClass();

  bool quit_when_closed_ = false;
  HWND window_handle_ = nullptr;
  HWND child_content_ = nullptr;
};
