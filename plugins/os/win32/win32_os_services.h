#pragma once

#include <memory>

#include "plugins/os/os_services.h"

// The Win32 implementations of the outside plugins' system calls. Built with winelib (wineg++)
// or a Windows compiler; this header has no Windows types so that the host's plugin
// registration can include it from either side. Create and use them on the main (UI) thread.
namespace plugins::os::win32 {

// GetOpenFileNameW, owned by the active window. Under Wine the chosen file is returned as a
// Unix path (the app opens it with the C library), on Windows as the Windows path in UTF-8.
std::shared_ptr<FileDialogService> makeFileDialogService();

// CF_UNICODETEXT through a hidden message-only window that owns the clipboard content.
std::shared_ptr<ClipboardService> makeClipboardService();

// ShellExecuteW with the "open" verb.
std::shared_ptr<UrlOpenerService> makeUrlOpenerService();

}  // namespace plugins::os::win32
