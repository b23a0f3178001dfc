/*
 * Hosts the engine's picture in a Win32 child window and turns that window's messages into engine
 * input. create builds the window under a hidden message-only parent, swaps in windowProc, starts
 * a WakeRelay, hands the engine its platform callbacks and sends the first metrics, brightness and
 * locales. Engine tasks run on the window's thread: a wake posts kRunTasksMessage, runTasks drains
 * the due tasks and arms kTaskTimer for the next delayed one. scheduleFrame spaces frame requests
 * by kFrameInterval, renderNow draws into the Frame back buffer, and WM_PAINT copies the shown
 * buffer to the screen.
 */
#include <windows.h>
// windows.h first: the other system headers rely on its types.
#include <imm.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/trace.h"
#include "engine/win32/dpi.h"
#include "engine/win32/engine_view_controller.h"
#include "text.h"

namespace engine::win32 {
namespace {

// Registered once per process; registerViewClass returns early when a class of this name already
// exists.
constexpr WCHAR kViewClass[] = L"ORVELLA_ENGINE_VIEW";
// Wakes the view's message handling to run engine tasks posted from any thread.
constexpr UINT kRunTasksMessage = WM_APP + 0x31;
// WM_TIMER with any other id is passed on to DefWindowProcW rather than running tasks.
constexpr UINT_PTR kTaskTimer = 1;
// About one frame at 60 Hz; frames requested faster than this are delayed, not dropped.
constexpr ULONGLONG kFrameInterval = 16;
// Pixels scrolled per WHEEL_DELTA of wheel travel; a partial delta from a fine-grained wheel
// scrolls a proportional fraction.
constexpr double kWheelPixelsPerNotch = 53.0;

void registerViewClass() {
  WNDCLASSW wc{};
  if (GetClassInfoW(GetModuleHandleW(nullptr), kViewClass, &wc)) return;
  // With CS_DBLCLKS a quick second click arrives as a DBLCLK message, which handle treats exactly
  // like a button down.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;  // replaced below; set so the class is valid on its own
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpszClassName = kViewClass;
  RegisterClassW(&wc);
}

// Reads the key state as of the message being handled; bit 0x8000 of GetKeyState is set while the
// key is down, and either Windows key counts as meta.
int modifiers() {
  int m = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) m |= ORVELLA_MOD_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) m |= ORVELLA_MOD_CONTROL;
  if (GetKeyState(VK_MENU) & 0x8000) m |= ORVELLA_MOD_ALT;
  if ((GetKeyState(VK_LWIN) | GetKeyState(VK_RWIN)) & 0x8000) m |= ORVELLA_MOD_META;
  return m;
}

// Only the three MK_ button flags are mapped; the X buttons and the MK_SHIFT and MK_CONTROL bits
// are ignored.
int buttonsFrom(WPARAM wparam) {
  int b = 0;
  if (wparam & MK_LBUTTON) b |= ORVELLA_BUTTON_PRIMARY;
  if (wparam & MK_RBUTTON) b |= ORVELLA_BUTTON_SECONDARY;
  if (wparam & MK_MBUTTON) b |= ORVELLA_BUTTON_MIDDLE;
  return b;
}

bool prefersDark() {
  // value starts at 1, so a missing or unreadable setting counts as light and this returns false;
  // only a stored 0 means dark.
  DWORD value = 1, size = sizeof(value);
  LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS && value == 0;
}

std::vector<std::string> userLocales() {
  WCHAR name[LOCALE_NAME_MAX_LENGTH] = {};
  // Reports just the user's default locale, or en-US when its name cannot be read.
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0) return {toUtf8(name)};
  return {"en-US"};
}

// Under winelib the app is a Unix library and needs a Unix path; on Windows the path is as is.
std::string openablePath(const WCHAR* windowsPath) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  // The export is looked up at run time: where it does not exist GetProcAddress returns null and
  // the Windows path is only converted to UTF-8.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto toUnix = kernel ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
                             GetProcAddress(kernel, "wine_get_unix_file_name")))
                       : nullptr;
  if (toUnix) {
    if (char* unix = toUnix(windowsPath)) {
      std::string path(unix);
      // The Unix name comes back in a process-heap buffer, freed here once it is copied.
      HeapFree(GetProcessHeap(), 0, unix);
      return path;
    }
  }
  return toUtf8(windowsPath);
}

std::string roamingAppData() {
  PWSTR path = nullptr;
  std::string result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) {
    result = openablePath(path);
  }
  // Runs on both paths; path stays null when the lookup fails, and the result is then empty.
  CoTaskMemFree(path);
  return result;
}

std::optional<std::string> readClipboard(HWND owner) {
  // nullopt means the clipboard could not be opened or holds no Unicode text; an empty string
  // means it holds empty text.
  if (!OpenClipboard(owner)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
      text = toUtf8(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void writeClipboard(HWND owner, const std::string& text) {
  // Converted before the clipboard is opened so it stays open only for the copy; the buffer
  // already ends in the zero WCHAR that CF_UNICODETEXT needs.
  std::vector<WCHAR> wide = toUtf16(text);
  if (!OpenClipboard(owner)) return;
  // Drops the previous contents and makes owner the clipboard owner.
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, wide.size() * sizeof(WCHAR))) {
    if (void* dest = GlobalLock(memory)) {
      CopyMemory(dest, wide.data(), wide.size() * sizeof(WCHAR));
      GlobalUnlock(memory);
      // On success the system owns memory and it must not be freed here; on failure it is still
      // this code's to free.
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

// The none kind gives a null cursor, which SetCursor takes as hiding the pointer; unknown kinds
// fall back to the arrow.
HCURSOR cursorFor(int32_t kind) {
  switch (kind) {
    case ORVELLA_CURSOR_TEXT:
      return LoadCursorW(nullptr, MAKEINTRESOURCEW(32513));  // IDC_IBEAM
    case ORVELLA_CURSOR_HAND:
      return LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // IDC_HAND
    case ORVELLA_CURSOR_NONE:
      return nullptr;
    default:
      return LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  }
}

}  // namespace

// The back buffer the app paints into; the window shows it on WM_PAINT.
// Wakes the message loop from any thread. Under Wine only threads that Wine created may make
// Win32 calls; the app's and the plugins' workers are plain POSIX threads, where PostMessageW
// crashes. So those threads only touch a condition variable, and a thread created through the
// Win32 API posts the message for them. The main thread posts directly.
struct EngineView::WakeRelay {
  // mainThread is whichever thread constructs the relay; wake posts directly from it, and from
  // every thread when CreateThread failed and thread is null.
  explicit WakeRelay(HWND target) : hwnd(target), mainThread(std::this_thread::get_id()) {
    thread = CreateThread(nullptr, 0, &WakeRelay::run, this, 0, nullptr);
  }
  // stopping is set under the mutex so relay cannot miss it between its predicate check and its
  // wait; the join keeps the thread from touching the relay after it is freed. A wake not yet
  // posted is dropped.
  ~WakeRelay() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    if (thread) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }
  WakeRelay(const WakeRelay&) = delete;
  WakeRelay& operator=(const WakeRelay&) = delete;

  void wake() {
    if (std::this_thread::get_id() == mainThread || !thread) {
      PostMessageW(hwnd, kRunTasksMessage, 0, 0);
      return;
    }
    {
      std::lock_guard lock(mutex);
      pending = true;  // wakes coalesce: one message runs every task queued by then
    }
    changed.notify_one();
  }

  static DWORD WINAPI run(void* self) {
    static_cast<WakeRelay*>(self)->relay();
    return 0;
  }
  // pending is cleared before posting, so a wake that arrives while PostMessageW runs sets it
  // again and produces one more message rather than being lost.
  void relay() {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return stopping || pending; });
      if (stopping) return;
      pending = false;
      // Released around the post so threads calling wake never wait on PostMessageW.
      lock.unlock();
      PostMessageW(hwnd, kRunTasksMessage, 0, 0);
      lock.lock();
    }
  }

  HWND hwnd;
  std::thread::id mainThread;
  std::mutex mutex;
  std::condition_variable changed;
  // Written by wake and relay only while holding mutex.
  bool pending = false;
  bool stopping = false;
  HANDLE thread = nullptr;
};

// Two buffers of width*height*4 bytes with a stride of width*4; renderNow draws into back and
// swaps it with pixels, so both allocations are reused frame after frame.
struct EngineView::Frame {
  // Size of pixels, which can lag behind width_ and height_ after a resize until the next
  // successful draw.
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // what WM_PAINT shows
  // False until a draw succeeds; until then WM_PAINT fills black.
  bool painted = false;
  std::vector<std::uint8_t> back;  // what the app paints into next
};

EngineView::EngineView(Key, Engine& engine) : engine_(engine), frame_(std::make_unique<Frame>()) {}

// Returns nullptr when the window cannot be created or the engine fails to run; the half-built
// view is then destroyed, and its destructor undoes what was set so far.
std::unique_ptr<EngineView> EngineView::create(Engine& engine, int width, int height) {
  registerViewClass();
  auto view = std::make_unique<EngineView>(Key{}, engine);
  // Parked under a message-only window until the host embeds it in its client area.
  view->parkingParent_ = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
  view->hwnd_ =
      CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                      height, view->parkingParent_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!view->hwnd_) return nullptr;
  // USERDATA is stored before the procedure is swapped in, so windowProc finds the view from the
  // first message it receives.
  SetWindowLongPtrW(view->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.get()));
  SetWindowLongPtrW(view->hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EngineView::windowProc));
  view->width_ = width;
  view->height_ = height;

  HWND hwnd = view->hwnd_;
  // The relay records the calling thread as the one that posts wakes directly.
  view->wakeRelay_ = std::make_unique<WakeRelay>(hwnd);
  // The handler holds a raw relay pointer; the destructor clears it before destroying the relay.
  engine.taskRunner().setWakeHandler([relay = view->wakeRelay_.get()] { relay->wake(); });
  EngineView* self = view.get();
  // Callbacks hold a raw view pointer plus a weak reference to alive_; once the destructor resets
  // alive_, any callback the engine still makes does nothing.
  std::weak_ptr<bool> alive = view->alive_;
  engine.setPlatform({
      .requestFrame =
          [self, alive] {
            if (!alive.expired()) self->scheduleFrame();
          },
      .setCursor =
          [self, alive](int32_t cursor) {
            if (alive.expired()) return;
            self->cursor_ = cursor;
            SetCursor(cursorFor(cursor));
          },
      .clipboardText = [hwnd] { return readClipboard(hwnd); },
      .setClipboardText = [hwnd](const std::string& text) { writeClipboard(hwnd, text); },
      .appDataFolder = [] { return roamingAppData(); },
  });
  if (!engine.run()) return nullptr;
  // Stored so renderNow resends metrics only when the ratio later changes.
  view->lastDpr_ = view->devicePixelRatio();
  engine.sendMetrics(width, height, view->lastDpr_);
  engine.sendBrightness(prefersDark());
  engine.sendLocales(userLocales());
  return view;
}

EngineView::~EngineView() {
  // alive_ goes first so queued render tasks and callbacks see it expired; the wake handler is
  // cleared before its relay is destroyed; zeroing USERDATA sends the messages DestroyWindow
  // produces to DefWindowProcW instead of a view being torn down.
  alive_.reset();
  engine_.taskRunner().setWakeHandler({});
  wakeRelay_.reset();
  engine_.setPlatform({});
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (parkingParent_) DestroyWindow(parkingParent_);
}

// 96 DPI is a ratio of 1, so a monitor at 144 DPI gives 1.5; monitorDpi falls back to the screen
// DC and then to 96.
double EngineView::devicePixelRatio() const {
  return monitorDpi(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST)) / 96.0;
}

void EngineView::scheduleFrame() {
  // Requests coalesce: until renderNow runs, further calls add nothing.
  if (framePending_) return;
  framePending_ = true;
  // With the last frame at tick 1000 and a request at 1010, since is 10 and the render waits 6 ms;
  // at 1016 or later it is posted at once.
  ULONGLONG since = GetTickCount64() - lastFrameTick_;
  std::weak_ptr<bool> alive = alive_;
  // The task checks alive because it may run after the view is gone.
  auto render = [this, alive] {
    if (alive.expired()) return;
    renderNow();
  };
  if (since >= kFrameInterval) {
    engine_.taskRunner().post(render);
  } else {
    engine_.taskRunner().postDelayed(std::chrono::milliseconds(kFrameInterval - since), render);
  }
}

void EngineView::renderNow() {
  // Cleared first so a frame requested while drawing schedules a new one.
  framePending_ = false;
  lastFrameTick_ = GetTickCount64();
  // Checked every frame so a move to a monitor with another DPI reaches the engine before it
  // draws.
  double dpr = devicePixelRatio();
  if (dpr != lastDpr_) {
    lastDpr_ = dpr;
    engine_.sendMetrics(width_, height_, dpr);
  }
  // A zero-sized window draws nothing; framePending_ is already clear, so a later resize can
  // schedule again.
  if (width_ <= 0 || height_ <= 0) return;
  // The app may repaint only what changed, so it starts from its previous picture (or from
  // black after a resize). The buffers are reused; only their contents are copied.
  auto& back = frame_->back;
  // Four bytes per pixel: 800 by 600 needs 1,920,000 bytes.
  const size_t bytes = size_t(width_) * height_ * 4;
  if (frame_->painted && frame_->width == width_ && frame_->height == height_) {
    back = frame_->pixels;
  } else {
    back.assign(bytes, 0);
  }
  // When drawFrame returns false, pixels and painted stay as they were and nothing is invalidated.
  if (engine_.drawFrame(back.data(), width_, height_, width_ * 4, dpr)) {
    std::swap(frame_->pixels, back);
    frame_->width = width_;
    frame_->height = height_;
    frame_->painted = true;
    // FALSE asks for no background erase; WM_PAINT repaints from pixels.
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

void EngineView::updateBrightness() {
  engine_.sendBrightness(prefersDark());
}

void EngineView::runTasks() {
  // next is the time until the earliest delayed task, or empty when none waits.
  auto next = engine_.taskRunner().runDueTasks();
  if (!hwnd_) return;
  if (next) {
    // Rounded up so the timer never fires before the task is due, then raised to
    // USER_TIMER_MINIMUM: 2.3 ms becomes 3 ms, then the minimum if that is larger.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next).count();
    // Reusing kTaskTimer replaces any earlier timer, so only one is armed at a time.
    SetTimer(hwnd_, kTaskTimer, static_cast<UINT>(std::max<long long>(ms, USER_TIMER_MINIMUM)),
             nullptr);
  } else {
    KillTimer(hwnd_, kTaskTimer);
  }
}

LRESULT CALLBACK EngineView::windowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that arrive while USERDATA is still or again zero get default handling.
  auto* view = reinterpret_cast<EngineView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!view) return DefWindowProcW(hwnd, message, wparam, lparam);
  return view->handle(message, wparam, lparam);
}

void EngineView::sendMouse(int phase, LPARAM lparam, WPARAM wparam, double dx, double dy) {
  OrvellaPointerEvent e{};
  e.phase = phase;
  // Cast through short so positions left of or above the window, reported during capture, come out
  // negative.
  e.x = static_cast<short>(LOWORD(lparam));
  e.y = static_cast<short>(HIWORD(lparam));
  // buttons_ keeps the last button state sent to the engine.
  e.buttons = buttons_ = buttonsFrom(wparam);
  e.modifiers = modifiers();
  e.scroll_dx = dx;
  e.scroll_dy = dy;
  engine_.sendPointer(e);
}

void EngineView::sendKey(int action, WPARAM wparam, LPARAM lparam) {
  OrvellaKeyEvent e{};
  e.action = action;
  e.key_code = static_cast<int32_t>(wparam);
  // Bits 16 to 23 of lparam hold the scan code and bit 24 the extended-key flag; the mask keeps
  // all nine.
  e.scan_code = static_cast<int32_t>((lparam >> 16) & 0x1FF);
  e.modifiers = modifiers();
  engine_.sendKey(e);
}

void EngineView::handleComposition(LPARAM lparam) {
  HIMC imc = ImmGetContext(hwnd_);
  if (!imc) return;
  // ImmGetCompositionStringW measures in bytes; the buffer gets one extra zeroed unit and the
  // conversion takes exactly bytes / 2 units.
  auto read = [imc](DWORD kind) {
    LONG bytes = ImmGetCompositionStringW(imc, kind, nullptr, 0);
    if (bytes <= 0) return std::string();
    std::vector<WCHAR> buffer(bytes / sizeof(WCHAR) + 1, 0);
    ImmGetCompositionStringW(imc, kind, buffer.data(), bytes);
    return toUtf8(buffer.data(), static_cast<int>(bytes / sizeof(WCHAR)));
  };
  // A commit first clears the shown composition, then delivers the text; a new composition string
  // carried by the same message is sent after it.
  if (lparam & GCS_RESULTSTR) {
    engine_.sendComposingText("");
    std::string text = read(GCS_RESULTSTR);
    if (!text.empty()) engine_.sendTextInput(text);
  }
  if (lparam & GCS_COMPSTR) engine_.sendComposingText(read(GCS_COMPSTR));
  ImmReleaseContext(hwnd_, imc);
}

LRESULT EngineView::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kRunTasksMessage:
    case WM_TIMER:
      // Other timers fall through to DefWindowProcW.
      if (message == WM_TIMER && wparam != kTaskTimer) break;
      runTasks();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      // Before the first successful draw there is nothing to show, so the invalid area is filled
      // black.
      if (frame_->painted) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = frame_->width;
        info.bmiHeader.biHeight = -frame_->height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Draws at the frame's own size, which after a resize may differ from the window until the
        // next frame is drawn.
        SetDIBitsToDevice(dc, 0, 0, frame_->width, frame_->height, 0, 0, 0, frame_->height,
                          frame_->pixels.data(), &info, DIB_RGB_COLORS);
      } else {
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased so Windows does not clear it; WM_PAINT covers the area
      // itself.
      return 1;
    case WM_SIZE: {
      // LOWORD and HIWORD of lparam are the new client width and height.
      int w = LOWORD(lparam), h = HIWORD(lparam);
      if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        // Refreshing lastDpr_ here keeps renderNow from sending the same metrics again.
        lastDpr_ = devicePixelRatio();
        engine_.sendMetrics(w, h, lastDpr_);
        scheduleFrame();
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      // The view starts under parkingParent_; the first position change under any other parent
      // marks it embedded. The message still reaches DefWindowProcW, which produces WM_SIZE and
      // WM_MOVE from it.
      if (!embedded_ && GetParent(hwnd_) != parkingParent_) {
        embedded_ = true;
        traceEvent("view embedded");
      }
      break;
    case WM_DPICHANGED_AFTERPARENT:
      // renderNow reads the new ratio and sends it with the metrics.
      scheduleFrame();
      return 0;
    case WM_SETFOCUS:
      engine_.sendFocus(true);
      return 0;
    case WM_KILLFOCUS:
      engine_.sendFocus(false);
      return 0;
    case WM_SETCURSOR:
      // Only the client area gets the engine's cursor; borders and other hit areas keep the
      // default handling.
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(cursorFor(cursor_));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      // TrackMouseEvent arms a single WM_MOUSELEAVE; the flag is cleared there so the next move
      // arms it again.
      if (!trackingMouse_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
        trackingMouse_ = TrackMouseEvent(&track);
      }
      sendMouse(ORVELLA_POINTER_MOVE, lparam, wparam);
      return 0;
    case WM_MOUSELEAVE: {
      trackingMouse_ = false;
      // A leave event carries no position or buttons.
      OrvellaPointerEvent e{};
      e.phase = ORVELLA_POINTER_LEAVE;
      e.modifiers = modifiers();
      engine_.sendPointer(e);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // Capture keeps moves and the release coming here when the pointer leaves the window while a
      // button is held; a press also takes keyboard focus.
      SetCapture(hwnd_);
      SetFocus(hwnd_);
      sendMouse(ORVELLA_POINTER_DOWN, lparam, wparam);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      sendMouse(ORVELLA_POINTER_UP, lparam, wparam);
      // wparam shows the buttons still down after this release, so capture ends only with the last
      // one.
      if (!(wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) ReleaseCapture();
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // Wheel positions come in screen coordinates.
      POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ScreenToClient(hwnd_, &p);
      // The high word of wparam is the signed delta: WHEEL_DELTA of 120 forward gives dy = -53,
      // half of that -26.5, and a tilt of 120 to the right gives dx = 53.
      double notches = static_cast<short>(HIWORD(wparam)) / double(WHEEL_DELTA);
      double dx = message == WM_MOUSEHWHEEL ? notches * kWheelPixelsPerNotch : 0;
      double dy = message == WM_MOUSEWHEEL ? -notches * kWheelPixelsPerNotch : 0;
      // GET_KEYSTATE_WPARAM keeps the MK_ flags so buttonsFrom can read them.
      sendMouse(ORVELLA_POINTER_WHEEL, MAKELPARAM(p.x, p.y), GET_KEYSTATE_WPARAM(wparam), dx, dy);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Bit 30 of lparam is set when the key was already down, so auto-repeat reports as repeat.
      sendKey((lparam & (1 << 30)) ? ORVELLA_KEY_REPEAT : ORVELLA_KEY_DOWN, wparam, lparam);
      if (message == WM_SYSKEYDOWN) break;  // Alt+F4 and the system menu still work
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      sendKey(ORVELLA_KEY_UP, wparam, lparam);
      if (message == WM_SYSKEYUP) break;
      return 0;
    case WM_CHAR: {
      auto unit = static_cast<WCHAR>(wparam);
      // A high surrogate is held until its low half arrives: a character beyond the basic plane
      // comes as 0xD83D then 0xDE00 and is sent once.
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = unit;
        return 0;
      }
      WCHAR pair[2] = {highSurrogate_, unit};
      bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      // A low unit without a held high one is converted alone and becomes U+FFFD; a held high unit
      // followed by anything but a low one is dropped.
      std::string text = low && highSurrogate_ ? toUtf8(pair, 2) : toUtf8(&unit, 1);
      highSurrogate_ = 0;
      // Control characters arrive as key events already.
      if (unit >= 0x20 && unit != 0x7F && !text.empty()) engine_.sendTextInput(text);
      return 0;
    }
    case WM_IME_COMPOSITION:
      handleComposition(lparam);
      // The result was taken here; letting it through would repeat it as WM_CHAR.
      if (lparam & GCS_RESULTSTR) return 0;
      break;
    case WM_IME_ENDCOMPOSITION:
      // Clears any composition the engine still shows when the IME ends, a cancelled one included.
      engine_.sendComposingText("");
      break;
    default:
      break;
  }
  // Messages not answered above get default handling.
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace engine::win32
