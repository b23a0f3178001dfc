#pragma once

#include <filesystem>
#include <optional>

namespace store {

// The backend folder: $ORVELLA_BACKEND_DIR when set and not empty, else
// "<localAppData>/orvellachat-backend". Without a localAppData (tools on Linux), the
// XDG data folder ($XDG_DATA_HOME, else ~/.local/share) stands in for it. The folder is
// created when missing; throws StoreError(kIo) when it cannot be.
std::filesystem::path resolveBackendDir(
    const std::optional<std::filesystem::path>& localAppData = std::nullopt);

}  // namespace store
