/*
 * Startup helpers: a debug console bound to the standard streams, the command line as UTF-8
 * arguments, and the UTF-16 to UTF-8 conversion both other helpers depend on.
 */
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

#include "engine/utf16.h"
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
  // Starting at 1 skips argv[0], the program path.
  for (int i = 1; i < argc; ++i)
    args.push_back(WideToUtf8(argv[i]));
  ::LocalFree(argv);
  return args;
}

std::string WideToUtf8(const wchar_t* utf16) {
  // The reinterpret_cast is only valid because wchar_t and char16_t have the same size here; the
  // assert stops a build where they differ.
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "winelib builds with a 2-byte wchar_t");
  return engine::utf16ToUtf8(reinterpret_cast<const char16_t*>(utf16));
}
