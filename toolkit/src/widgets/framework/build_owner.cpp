#include "toolkit/widgets/framework/build_owner.h"

#include <algorithm>

#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/framework/errors.h"

namespace toolkit {

void BuildOwner::scheduleBuildFor(Element& element) {
  if (element.inDirtyList_) return;
  if (dirty_.empty() && !building_ && onBuildScheduled) onBuildScheduled();
  element.inDirtyList_ = true;
  dirty_.push_back(&element);
  dirtyNeedsSort_ = true;
}

void BuildOwner::buildScope() {
  buildScope([] {});
}

void BuildOwner::buildScope(FunctionRef<void()> callback) {
  if (building_) {
    // Already inside a build: the running scope picks up whatever this dirties, in order.
    callback();
    return;
  }
  building_ = true;
  try {
    callback();
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::build, "build scope callback");
  }
  auto byDepth = [](Element* a, Element* b) {
    // Removed entries (null) sort last; they are skipped.
    if (!a || !b) return a != nullptr && b == nullptr;
    return a->depth() < b->depth();
  };
  size_t i = 0;
  while (i < dirty_.size()) {
    if (dirtyNeedsSort_) {
      // Parents first, so a child rebuilt by its parent is not built twice.
      std::stable_sort(dirty_.begin() + i, dirty_.end(), byDepth);
      dirtyNeedsSort_ = false;
    }
    Element* e = dirty_[i++];
    if (!e) continue;
    // Leaving the list before building lets the element be scheduled again by later builds.
    e->inDirtyList_ = false;
    try {
      e->rebuild();
    } catch (...) {
      FrameworkErrors::reportCurrent(FrameworkPhase::build, "rebuilding " + e->widget().typeName());
    }
  }
  dirty_.clear();
  dirtyNeedsSort_ = false;
  building_ = false;
}

void BuildOwner::removeFromDirtyList(Element& element) {
  auto it = std::find(dirty_.begin(), dirty_.end(), &element);
  if (it != dirty_.end()) *it = nullptr;
  element.inDirtyList_ = false;
  if (!building_ && std::all_of(dirty_.begin(), dirty_.end(), [](Element* e) { return !e; })) {
    dirty_.clear();
  }
}

void BuildOwner::noteGlobalKeyConflict(GlobalKeyIdentity* key, Element* previous) {
  conflicts_.push_back({key, previous});
}

void BuildOwner::forgetGlobalKeyConflict(Element* element) {
  for (auto it = conflicts_.begin(); it != conflicts_.end();) {
    if (it->previous == element) {
      it = conflicts_.erase(it);
    } else if (it->key->element() == nullptr && it->previous->isActive()) {
      // The newer holder went away while the older one is still mounted: it holds the key again.
      it->key->element_ = it->previous;
      it = conflicts_.erase(it);
    } else {
      ++it;
    }
  }
}

void BuildOwner::finalizeTree() {
  for (const Conflict& c : conflicts_) {
    if (c.previous->isActive() && c.key->element() && c.key->element() != c.previous) {
      FrameworkErrorDetails d;
      d.phase = FrameworkPhase::build;
      d.message = "Duplicate GlobalKey: held by two mounted widgets of type " +
                  c.previous->widget().typeName() + " and " + c.key->element()->widget().typeName();
      d.context = "finalizing the tree";
      FrameworkErrors::report(d);
    }
  }
  conflicts_.clear();
}

}  // namespace toolkit
