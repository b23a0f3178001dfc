// A cache of pictures drawn once and copied after: kept from the second time one is asked for
// (the first may never come back: an animation's frames), the least recently used dropped past a
// budget of bytes. Main thread only.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cairo_util.h"

namespace toolkit {

// Key: equality-comparable. `alive` tells whether what a key was made from still exists (an
// image's pixels); an entry whose source died is dropped, as its key could name a new one.
template <typename Key>
class SurfaceCache {
 public:
  explicit SurfaceCache(size_t budgetBytes) : budget_(budgetBytes) {}

  // The picture for `key`, drawn by `draw` (returns a new surface, or null when it cannot) the
  // second time it is asked for; null the first time. Valid until the next call.
  cairo_surface_t* get(const Key& key, std::weak_ptr<const void> alive,
                       const std::function<cairo_surface_t*()>& draw) {
    for (size_t i = entries_.size(); i-- > 0;) {
      if (!(entries_[i].key == key) || entries_[i].alive.expired()) continue;
      std::rotate(entries_.begin() + std::ptrdiff_t(i), entries_.begin() + std::ptrdiff_t(i) + 1,
                  entries_.end());
      return entries_.back().surface.get();
    }
    forgetDead();
    auto seen =
        std::find_if(seen_.begin(), seen_.end(), [&key](const auto& s) { return s.first == key; });
    if (seen == seen_.end()) {
      if (seen_.size() >= kMaxSeen) seen_.erase(seen_.begin());
      seen_.emplace_back(key, std::move(alive));
      return nullptr;
    }
    seen_.erase(seen);
    cairo_surface_t* s = draw();
    if (!s) return nullptr;
    const size_t bytes =
        size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s));
    while (!entries_.empty() && bytes_ + bytes > budget_) {
      bytes_ -= entries_.front().bytes;
      entries_.erase(entries_.begin());
    }
    entries_.push_back({key, std::move(alive), OwnedSurface(s), bytes});
    bytes_ += bytes;
    return s;
  }

  size_t size() const { return entries_.size(); }
  size_t budget() const { return budget_; }

 private:
  static constexpr size_t kMaxSeen = 256;
  struct Entry {
    Key key;
    std::weak_ptr<const void> alive;
    OwnedSurface surface;
    size_t bytes = 0;
  };

  void forgetDead() {
    std::erase_if(seen_, [](const auto& s) { return s.second.expired(); });
    for (size_t i = 0; i < entries_.size();) {
      if (entries_[i].alive.expired()) {
        bytes_ -= entries_[i].bytes;
        entries_.erase(entries_.begin() + std::ptrdiff_t(i));
      } else {
        ++i;
      }
    }
  }

  size_t budget_;
  size_t bytes_ = 0;
  std::vector<Entry> entries_;  // most recently used last
  std::vector<std::pair<Key, std::weak_ptr<const void>>> seen_;
};

// A new ARGB surface of w x h, or null when it cannot be made.
inline cairo_surface_t* newArgbSurface(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// A new ARGB surface of w x h that `paint` draws into through a context of its own (destroyed
// and the surface flushed before it is returned), or null when it cannot be made.
template <class Paint>
cairo_surface_t* paintedArgbSurface(int w, int h, Paint&& paint) {
  cairo_surface_t* out = newArgbSurface(w, h);
  if (!out) return nullptr;
  cairo_t* cr = cairo_create(out);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

}  // namespace toolkit
