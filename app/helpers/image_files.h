#pragma once

// The image loader the app's screens draw through: web images with a disk cache between runs,
// and the download links of the backend's file store mapped to their files by the storage
// client, so the backend alone decides which file a link may name. A link of another store, a
// path leaving the store or a missing file fails the load (the widgets show their error image).

#include <filesystem>
#include <memory>

#include "backend/storage.h"
#include "toolkit/images/image_loader.h"

namespace app {

// A loader resolving store links through `storage`, which must outlive it (release the loader,
// e.g. ImageLoader::setShared(nullptr), before the client goes). Main thread only.
std::shared_ptr<toolkit::ImageLoader> makeImageLoader(backend::Storage& storage,
                                                      std::filesystem::path diskCacheFolder);

// Where fetched images are kept between runs, inside the local application data.
std::filesystem::path imageCacheFolder(const std::filesystem::path& localAppData);

}  // namespace app
