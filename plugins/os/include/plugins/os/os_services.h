#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The operating-system calls the outside plugins make, behind interfaces so that the plugins
// build and test with g++ while the real implementations (plugins/os/win32/) are built with
// winelib. Every member is called on the main thread. Texts are UTF-8.
namespace plugins::os {

// One entry of an open-file dialog's type list, e.g. {"Images", {"jpg", "png"}}.
struct FileTypeGroup {
  std::string label;
  std::vector<std::string> extensions;  // without the dot; empty means every file
};

struct OpenFileRequest {
  std::vector<FileTypeGroup> typeGroups;
  std::string title;  // empty: the system's default title
};

// A modal open-file dialog.
class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // Blocks until the user chooses or cancels. Returns the chosen file as a path the app's own
  // file functions can open, or nothing when cancelled. Throws std::runtime_error when the
  // dialog cannot be shown.
  virtual std::optional<std::string> openFile(const OpenFileRequest& request) = 0;
};

// The system clipboard.
class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  // Replaces the clipboard's content with `text`. Throws std::runtime_error on failure.
  virtual void setText(std::string_view text) = 0;
};

// Opens a URL in the user's default handler (browser, mail program).
class UrlOpenerService {
 public:
  virtual ~UrlOpenerService() = default;
  // Called only with URLs that passed isLaunchableUrl. Throws std::runtime_error when the
  // system cannot open it (e.g. no handler for the scheme).
  virtual void open(std::string_view url) = 0;
};

}  // namespace plugins::os
