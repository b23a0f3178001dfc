/*
 * Keeps listeners as id-tagged shared callbacks so that a listener can remove itself or others
 * while notifyListeners runs: removal only clears the entry, and cleared entries are erased once
 * no notification, nested or not, is in progress.
 */
#include "toolkit/shell/change_notifier.h"

#include <algorithm>
#include <exception>

namespace toolkit {

ChangeNotifier::ListenerId ChangeNotifier::addListener(std::function<void()> listener) {
  const ListenerId id = nextId_++;
  // The shared pointer lets notifyListeners hold a callback alive while it runs, even if it is
  // removed meanwhile.
  listeners_.push_back({id, std::make_shared<std::function<void()>>(std::move(listener))});
  return id;
}

void ChangeNotifier::removeListener(ListenerId id) {
  for (auto& e : listeners_) {
    if (e.id == id) e.fn.reset();
  }
  // While notifying, the loop below holds indices into the vector: compact afterwards.
  if (notifying_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
}

bool ChangeNotifier::hasListeners() const {
  return std::any_of(listeners_.begin(), listeners_.end(), [](const Entry& e) { return e.fn; });
}

void ChangeNotifier::notifyListeners() {
  ++notifying_;
  std::exception_ptr firstError;
  const size_t count = listeners_.size();
  // The size is taken before the loop: listeners added during a notification are first called by
  // the next one.
  for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
    auto fn = listeners_[i].fn;  // keeps the callback alive if it removes itself
    if (!fn) continue;
    try {
      (*fn)();
    } catch (...) {
      // Every listener still runs after one throws; the first exception is rethrown after
      // compaction and later ones are dropped.
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (--notifying_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace toolkit
