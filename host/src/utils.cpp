#include "utils.h"

#include <windows.h>
// windows.h first: the other system headers rely on its types.
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#if __has_include(<io.h>) && !defined(__WINE__)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "engine/win32/output.h"

void AttachDebugConsole() {
  if (!::AllocConsole()) return;
  if (!std::freopen("CONOUT$", "w", stdout)) {
    dup2(fileno(stdout), 1);
  }
  if (!std::freopen("CONOUT$", "w", stderr)) {
    dup2(fileno(stdout), 2);
  }
  std::ios::sync_with_stdio(true);
  engine::win32::syncOutputStreams();
}

std::vector<std::string> CollectCommandLineArguments() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr) return {};
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(WideToUtf8(argv[i]));
  ::LocalFree(argv);
  return args;
}

std::string WideToUtf8(const wchar_t* utf16) {
  if (utf16 == nullptr) return std::string();
  // lstrlenW rather than wcslen: under winelib wchar_t is 2 bytes but the C library's is 4.
  int input_length = ::lstrlenW(utf16);
  int target_length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0,
                                            nullptr, nullptr) -
                      1;
  if (target_length <= 0) return std::string();
  std::string utf8(static_cast<size_t>(target_length), '\0');
  int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, input_length,
                                        utf8.data(), target_length, nullptr, nullptr);
  if (converted == 0) return std::string();
  return utf8;
}
