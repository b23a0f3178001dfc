// windows.h first: the other system headers rely on its types.
#include <windows.h>

#include <commdlg.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "utf16.h"
#include "win32_os_services.h"

namespace plugins::os::win32 {
namespace {

// Long paths are possible on current systems; the classic MAX_PATH buffer would truncate them.
constexpr DWORD kPathBufferLength = 32768;

// "Label\0*.a;*.b\0...\0\0": the dialog's filter format, one display text and one pattern per
// group. A group without extensions matches every file.
std::u16string buildFilter(const std::vector<FileTypeGroup>& groups) {
  std::u16string filter;
  for (const FileTypeGroup& group : groups) {
    std::string pattern;
    for (const std::string& extension : group.extensions) {
      if (!pattern.empty()) pattern += ';';
      pattern += "*." + extension;
    }
    if (pattern.empty()) pattern = "*.*";
    // For the label "Images" with jpg and png this gives "Images (*.jpg;*.png)"; an empty label
    // shows the pattern alone.
    const std::string label = group.label.empty() ? pattern : group.label + " (" + pattern + ")";
    filter += toUtf16(label);
    filter += u'\0';
    filter += toUtf16(pattern);
    filter += u'\0';
  }
  // The extra null after the last pattern closes the list, which the dialog reads up to a double
  // null.
  filter += u'\0';
  return filter;
}

#ifdef __WINE__
std::string toAppPath(const std::u16string& windowsPath) {
  // The returned string lives on the process heap, so it is copied before HeapFree releases it.
  char* unixPath = wine_get_unix_file_name(wide(windowsPath));
  if (unixPath == nullptr) throw std::runtime_error("The chosen file has no Unix path");
  std::string out(unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  return out;
}
#else
std::string toAppPath(const std::u16string& windowsPath) {
  // On Windows the chosen path stays a Windows path and is only converted to UTF-8.
  return toUtf8(windowsPath.c_str());
}
#endif

class Win32FileDialog : public FileDialogService {
 public:
  std::optional<std::string> openFile(const OpenFileRequest& request) override {
    std::u16string filter =
        request.typeGroups.empty() ? std::u16string() : buildFilter(request.typeGroups);
    std::u16string title = toUtf16(request.title);
    // Zero-filled so the dialog opens with no preset file name; nMaxFile counts characters,
    // matching this length.
    std::vector<char16_t> path(kPathBufferLength, u'\0');

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.empty() ? nullptr : wide(filter);
    // Index 1 preselects the first type group.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = reinterpret_cast<LPWSTR>(path.data());
    ofn.nMaxFile = kPathBufferLength;
    ofn.lpstrTitle = title.empty() ? nullptr : wide(title);
    // Only an existing file in an existing folder can be picked, and the process's current
    // directory is left as it was.
    ofn.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn)) {
      const DWORD error = CommDlgExtendedError();
      if (error == 0) return std::nullopt;  // the user cancelled
      throw std::runtime_error("The open-file dialog failed (error " + std::to_string(error) + ")");
    }
    // Without multi-select the buffer holds one null-terminated path, read up to its first null.
    return toAppPath(std::u16string(path.data()));
  }
};

}  // namespace

std::shared_ptr<FileDialogService> makeFileDialogService() {
  return std::make_shared<Win32FileDialog>();
}

}  // namespace plugins::os::win32
