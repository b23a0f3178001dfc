/*
 * Builds the app's image loader, whose URL resolver asks the storage client for the local file
 * behind each link. Also names the on-disk cache folder under the local application data.
 */
#include "helpers/image_files.h"

#include <string>

namespace app {

std::shared_ptr<toolkit::ImageLoader> makeImageLoader(backend::Storage& storage,
                                                      std::filesystem::path diskCacheFolder) {
  return std::make_shared<toolkit::ImageLoader>(toolkit::ImageLoaderOptions{
      .diskCacheFolder = std::move(diskCacheFolder),
      .resolveUrl = [&storage](std::string_view url) -> toolkit::Future<std::filesystem::path> {
        return storage.refFromUrl(url).localFile();
      },
  });
}

std::filesystem::path imageCacheFolder(const std::filesystem::path& localAppData) {
  return localAppData / "velkar" / "orvellachat" / "image_cache";
}

}  // namespace app
