/*
 * Serves asset bytes by relative path, with a process-wide default bundle that defaultBundle()
 * creates on first use and setDefaultBundle() replaces, both under one mutex. Each bundle takes a
 * distinct id when it is built, which cache keys use to tell bundles apart.
 * FileAssetBundle::loadBytes runs checkAssetPath first, then resolves links and refuses any file
 * whose real location is not under the real root, so a caller gets either the whole file or an
 * Error.
 */
#include "toolkit/images/asset_bundle.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>

#include "toolkit/async/error.h"

namespace toolkit {

namespace {

// Starts at 1 and is atomic, so bundles built on different threads still get different ids.
std::atomic<uint64_t> nextBundleId{1};

struct DefaultBundleSlot {
  std::mutex mutex;
  std::shared_ptr<const AssetBundle> bundle;
};
DefaultBundleSlot& defaultSlot() {
  static DefaultBundleSlot slot;
  return slot;
}

}  // namespace

AssetBundle::AssetBundle() : id_(nextBundleId++) {}

std::string AssetBundle::loadString(std::string_view path) const {
  std::vector<uint8_t> bytes = loadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::shared_ptr<const AssetBundle> AssetBundle::defaultBundle() {
  DefaultBundleSlot& slot = defaultSlot();
  std::lock_guard lock(slot.mutex);
  // The relative root resolves against the process's working directory when files are read. After
  // setDefaultBundle(nullptr), the next call builds a fresh bundle with a new id.
  if (!slot.bundle) slot.bundle = std::make_shared<FileAssetBundle>("data/app_assets");
  return slot.bundle;
}

void AssetBundle::setDefaultBundle(std::shared_ptr<const AssetBundle> bundle) {
  DefaultBundleSlot& slot = defaultSlot();
  std::lock_guard lock(slot.mutex);
  slot.bundle = std::move(bundle);
}

void checkAssetPath(std::string_view path) {
  auto refuse = [&](const char* why) {
    throw Error(ErrorKind::argument, "asset path \"" + std::string(path) + "\" " + why);
  };
  if (path.empty()) refuse("is empty");
  if (path.front() == '/') refuse("is absolute");
  if (path.find('\\') != std::string_view::npos) refuse("contains a backslash");
  if (path.find('\0') != std::string_view::npos) refuse("contains NUL");
  size_t start = 0;
  // Using <= checks the last segment even after a trailing slash: "a/b/" yields "a", "b" and "",
  // and the empty one is refused, as is the middle one of "a//b".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") refuse("has an empty, \".\" or \"..\" segment");
    start = end + 1;
  }
}

FileAssetBundle::FileAssetBundle(std::filesystem::path root) : root_(std::move(root)) {}

std::vector<uint8_t> FileAssetBundle::loadBytes(std::string_view path) const {
  checkAssetPath(path);
  std::error_code ec;
  const std::filesystem::path file = root_ / std::filesystem::path(std::string(path));
  // A link inside the bundle may point anywhere; only files that really lie under the root
  // are assets.
  const std::filesystem::path realRoot = std::filesystem::weakly_canonical(root_, ec);
  const std::filesystem::path realFile = std::filesystem::weakly_canonical(file, ec);
  // A file outside the root gives a path starting with "..", e.g. root /r and file /x/y give
  // "../x/y"; paths that cannot be related give an empty path.
  auto rel = realFile.lexically_relative(realRoot);
  const bool inside = !ec && !rel.empty() && *rel.begin() != "..";
  if (!inside || !std::filesystem::is_regular_file(realFile, ec)) {
    throw Error(ErrorKind::notFound, "no asset \"" + std::string(path) + "\"");
  }
  std::ifstream in(realFile, std::ios::binary);
  if (!in) throw Error(ErrorKind::io, "cannot read asset \"" + std::string(path) + "\"");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) throw Error(ErrorKind::io, "cannot read asset \"" + std::string(path) + "\"");
  return bytes;
}

std::shared_ptr<const AssetBundle> DefaultAssetBundle::of(BuildContext& context) {
  if (const auto* scope = context.dependOnInherited<DefaultAssetBundle>()) {
    // A scope that holds no bundle falls back to the process default.
    if (scope->bundle) return scope->bundle;
  }
  return AssetBundle::defaultBundle();
}

}  // namespace toolkit
