// Answers the program's open-file dialog as a person would: waits for the dialog to open, types
// the file's path into its file-name box, and presses Open. Runs under Wine in the program's
// own prefix (the same wine server), so it sees the program's windows.
//
//   e2e_file_dialog.exe <windows path> <timeout ms>
//
// Prints "typed" once the dialog took the path and was told to open it, "closed" once the
// dialog is gone, or "no dialog" when none opened in time (exit code 2).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The dialog's file-name box: a combo box with an edit on current systems, a plain edit in
// the old layout.
constexpr int kFileNameCombo = 0x47c;
constexpr int kFileNameEdit = 0x480;

HWND g_dialog = nullptr;

BOOL CALLBACK findDialog(HWND window, LPARAM) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window) &&
      (GetDlgItem(window, kFileNameCombo) || GetDlgItem(window, kFileNameEdit))) {
    g_dialog = window;
    return FALSE;
  }
  return TRUE;
}

HWND openDialog() {
  g_dialog = nullptr;
  EnumWindows(findDialog, 0);
  return g_dialog;
}

BOOL CALLBACK findEdit(HWND window, LPARAM found) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpW(name, L"Edit") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The edit a person types into: inside the combo box (nested in an extended combo box on
// current systems), or the old layout's own edit.
HWND fileNameEdit(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) {
    HWND edit = nullptr;
    EnumChildWindows(combo, findEdit, reinterpret_cast<LPARAM>(&edit));
    return edit ? edit : combo;
  }
  return GetDlgItem(dialog, kFileNameEdit);
}

bool waitFor(int timeoutMs, bool (*condition)(HWND), HWND window) {
  const DWORD until = GetTickCount() + DWORD(timeoutMs);
  while (!condition(window)) {
    if (int(GetTickCount() - until) > 0) return false;
    Sleep(50);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: e2e_file_dialog.exe <windows path> <timeout ms>\n");
    return 1;
  }
  const int timeoutMs = std::atoi(argv[2]);
  std::vector<WCHAR> path(MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, nullptr, 0));
  MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, path.data(), int(path.size()));

  if (!waitFor(
          timeoutMs, [](HWND) { return openDialog() != nullptr; }, nullptr)) {
    std::printf("no dialog\n");
    return 2;
  }
  HWND dialog = g_dialog;
  HWND edit = fileNameEdit(dialog);
  // Typed key by key into the box, then Open pressed, as from the keyboard.
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  for (size_t i = 0; i + 1 < path.size(); ++i)
    SendMessageW(edit, WM_CHAR, path[i], 0);
  std::vector<WCHAR> shown(path.size() + 16);
  // Asked of the edit itself: GetWindowText of another process's window reads only its title.
  SendMessageW(edit, WM_GETTEXT, shown.size(), reinterpret_cast<LPARAM>(shown.data()));
  if (lstrcmpW(shown.data(), path.data()) != 0) {
    char said[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, shown.data(), -1, said, sizeof said, nullptr, nullptr);
    WCHAR kind[64] = {};
    GetClassNameW(edit, kind, 64);
    char kindText[64] = {};
    WideCharToMultiByte(CP_UTF8, 0, kind, -1, kindText, sizeof kindText, nullptr, nullptr);
    std::printf("the file-name box (%s) did not take the path; it shows \"%s\"\n", kindText, said);
    return 3;
  }
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  std::printf("typed\n");
  std::fflush(stdout);
  const bool closed = waitFor(
      timeoutMs, [](HWND d) { return !IsWindow(d) || !IsWindowVisible(d); }, dialog);
  std::printf(closed ? "closed\n" : "still open\n");
  return closed ? 0 : 4;
}
