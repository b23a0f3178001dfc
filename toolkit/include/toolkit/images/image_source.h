// Where an image comes from, and the key it is cached under.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/images/asset_bundle.h"
#include "toolkit/painting/color.h"
#include "toolkit/painting/image.h"

namespace toolkit {

struct ImageSource {
  enum class Kind { asset, file, memory, network };
  Kind kind = Kind::asset;
  // The asset path, the file path, the URL, or (memory) the caller's name for the bytes,
  // which must change whenever the bytes do.
  std::string location{};
  std::shared_ptr<const std::vector<uint8_t>> bytes{};  // memory only
  std::shared_ptr<const AssetBundle> bundle{};          // asset only; null: the default bundle

  static ImageSource asset(std::string path, std::shared_ptr<const AssetBundle> bundle = {});
  static ImageSource file(std::string path);
  static ImageSource memory(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string name);
  static ImageSource network(std::string url);

  // Equal sources show the same picture (same kind, location, bundle and bytes).
  bool operator==(const ImageSource& o) const {
    return kind == o.kind && location == o.location && bytes == o.bytes && bundle == o.bundle;
  }
  // The memory-cache key of this source decoded under `size`.
  std::string cacheKey(DecodeSize size) const;
};

// An SVG asset rendered to pixels of exactly pixelWidth x pixelHeight (the picture keeps its
// proportions inside), optionally tinted: every painted pixel takes the tint's colour and keeps
// its own coverage.
struct SvgRequest {
  std::string assetPath{};
  std::shared_ptr<const AssetBundle> bundle{};  // null: the default bundle
  int pixelWidth = 0;
  int pixelHeight = 0;
  std::optional<Color> tint{};

  std::string cacheKey() const;
};

}  // namespace toolkit
