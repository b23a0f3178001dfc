/*
 * A least-recently-used cache of decoded images with a byte budget. A list holds the entries with
 * the most recent first, and a hash map from key to list iterator gives lookup. get moves a hit to
 * the front. put replaces any entry under the same key, inserts at the front, then evicts from the
 * back until the byte total fits. bytes_ is always the sum of the stored entries' costs.
 */
#include "memory_cache.h"

namespace toolkit::images_detail {

// Cost counts whole rows including stride padding, so stride 4096 and height 100 cost 409600
// bytes. A null image costs 0.
std::size_t MemoryCache::costOf(const Image& image) {
  return image.isNull() ? 0 : std::size_t(image.bitmap().stride()) * std::size_t(image.height());
}

std::optional<Image> MemoryCache::get(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  // splice moves the node without invalidating iterators, so the index stays valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->image;
}

void MemoryCache::put(const std::string& key, const Image& image) {
  const std::size_t cost = costOf(image);
  // The old entry is removed before the size check, so putting an oversized image under an
  // existing key drops the old image as well.
  if (auto it = index_.find(key); it != index_.end()) {
    bytes_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
  }
  if (cost > maxBytes_) return;
  entries_.push_front(Entry{key, image, cost});
  index_[key] = entries_.begin();
  bytes_ += cost;
  // The new entry costs at most the budget and sits at the front, so eviction removes older
  // entries first and always stops before reaching it.
  evict();
}

void MemoryCache::clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}

// Example: budget 100 with an old entry of 60 and a new one of 50 gives 110 bytes; the old entry
// is popped, leaving 50.
void MemoryCache::evict() {
  while (bytes_ > maxBytes_ && !entries_.empty()) {
    bytes_ -= entries_.back().cost;
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

}  // namespace toolkit::images_detail
