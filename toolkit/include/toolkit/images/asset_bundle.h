// The asset bundle: read-only files shipped with the app ("assets/images/app_logo.png",
// "assets/lang/en.json"), addressed by a relative slash path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/widgets/framework/inherited.h"

namespace toolkit {

class AssetBundle {
 public:
  AssetBundle();
  virtual ~AssetBundle() = default;
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  // The asset's bytes. Throws Error(notFound) for a missing asset and Error(argument) for a
  // path that is not a plain relative path inside the bundle. Safe from any thread.
  virtual std::vector<uint8_t> loadBytes(std::string_view path) const = 0;
  // The asset as text (UTF-8 as stored). Errors as loadBytes.
  std::string loadString(std::string_view path) const;

  // Distinguishes bundles in cache keys (two bundles may hold different files under one path).
  uint64_t id() const { return id_; }

  // The app's bundle where no DefaultAssetBundle scope says otherwise: set by the app at start
  // (main thread); until then a FileAssetBundle over "data/app_assets" in the working folder.
  static std::shared_ptr<const AssetBundle> defaultBundle();
  static void setDefaultBundle(std::shared_ptr<const AssetBundle> bundle);

 private:
  uint64_t id_;
};

// Assets as files under a folder. Paths with empty segments, ".", "..", backslashes, a leading
// '/' or NUL are refused, and a symbolic link leading out of the folder is not followed out.
class FileAssetBundle final : public AssetBundle {
 public:
  explicit FileAssetBundle(std::filesystem::path root);
  std::vector<uint8_t> loadBytes(std::string_view path) const override;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Checks an asset path as FileAssetBundle does; throws Error(argument) when it is unsafe.
void checkAssetPath(std::string_view path);

// Gives a subtree its asset bundle.
class DefaultAssetBundle final : public InheritedWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::shared_ptr<const AssetBundle> bundle{};
    WidgetPtr child{};
  };
  explicit DefaultAssetBundle(Props p)
      : InheritedWidget(p.key, p.child), bundle(std::move(p.bundle)) {}
  const std::shared_ptr<const AssetBundle> bundle;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const DefaultAssetBundle&>(old).bundle != bundle;
  }
  // The nearest scope's bundle, else AssetBundle::defaultBundle(). Never null.
  static std::shared_ptr<const AssetBundle> of(BuildContext& context);
};

}  // namespace toolkit
