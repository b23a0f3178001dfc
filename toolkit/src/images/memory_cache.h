// A least-recently-used cache of decoded images bounded by their pixel bytes. Main thread only.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "toolkit/painting/image.h"

namespace toolkit::images_detail {

class MemoryCache {
 public:
  explicit MemoryCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  std::optional<Image> get(const std::string& key);
  // An image larger than the whole budget is not kept (it would evict everything else).
  void put(const std::string& key, const Image& image);
  void clear();
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

  static std::size_t costOf(const Image& image);

 private:
  struct Entry {
    std::string key;
    Image image;
    std::size_t cost;
  };
  void evict();

  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace toolkit::images_detail
