/*
 * Picks the store's backend folder and makes sure it exists. A non-empty override environment
 * variable wins, then the given local app-data folder, then XDG_DATA_HOME, then HOME's
 * .local/share; each of the last three gets a fixed subfolder name. Empty variables count as
 * unset. If none of these is usable, or the folder cannot be created, it throws StoreError(kIo).
 */
#include "store/backend_dir.h"

#include <cstdlib>

#include "store/error.h"

namespace store {

std::filesystem::path resolveBackendDir(const std::optional<std::filesystem::path>& localAppData) {
  std::filesystem::path dir;
  const char* env = std::getenv("ORVELLA_BACKEND_DIR");
  if (env && *env) {
    dir = env;
  } else if (localAppData) {
    dir = *localAppData / "orvellachat-backend";
  } else {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) {
      dir = std::filesystem::path(xdg) / "orvellachat-backend";
    } else if (home && *home) {
      dir = std::filesystem::path(home) / ".local" / "share" / "orvellachat-backend";
    } else {
      throw StoreError(ErrorCode::kIo,
                       "no backend folder: set ORVELLA_BACKEND_DIR (no HOME to default to)");
    }
  }
  std::error_code ec;
  // create_directories also makes missing parents and succeeds when the folder already exists;
  // failures arrive through ec, not as exceptions.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    throw StoreError(ErrorCode::kIo,
                     "cannot create the backend folder " + dir.string() + ": " + ec.message());
  }
  return dir;
}

}  // namespace store
