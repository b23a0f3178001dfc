#include "local_app_data.h"

#include <windows.h>
// windows.h first: the other system headers rely on its types.
#include <knownfolders.h>
#include <shlobj.h>

#include "utils.h"

namespace {

// Under winelib a Unix path, found through Wine's own export; elsewhere the path as is.
std::string OpenablePath(const wchar_t* windows_path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto to_unix = kernel ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
                              ::GetProcAddress(kernel, "wine_get_unix_file_name")))
                        : nullptr;
  if (to_unix) {
    if (char* unix_path = to_unix(windows_path)) {
      std::string path(unix_path);
      ::HeapFree(::GetProcessHeap(), 0, unix_path);
      return path;
    }
  }
  return WideToUtf8(windows_path);
}

}  // namespace

std::string LocalAppDataFolder() {
  PWSTR folder = nullptr;
  std::string result;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder))) {
    result = OpenablePath(folder);
  }
  ::CoTaskMemFree(folder);
  return result;
}
