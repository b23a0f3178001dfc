// Tracks dirty elements and runs the build phase in depth order. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "toolkit/widgets/framework/function_ref.h"

namespace toolkit {

class Element;
class GlobalKeyIdentity;
class WidgetsBinding;

class BuildOwner {
 public:
  // Called when the first element becomes dirty since the last build (schedule a frame).
  std::function<void()> onBuildScheduled{};

  // The binding this owner belongs to; null in bare tests.
  WidgetsBinding* binding = nullptr;

  void scheduleBuildFor(Element& element);
  // Rebuilds every dirty element, parents before children, including elements dirtied while
  // building. `callback` runs first inside the scope (e.g. to attach a new root).
  void buildScope(FunctionRef<void()> callback);
  void buildScope();
  bool hasDirtyElements() const { return !dirty_.empty(); }
  bool isBuilding() const { return building_; }
  // Reports global keys that ended this build held by two mounted elements.
  void finalizeTree();

  // --- framework protocol ---
  void removeFromDirtyList(Element& element);
  void noteGlobalKeyConflict(GlobalKeyIdentity* key, Element* previous);
  void forgetGlobalKeyConflict(Element* element);

 private:
  std::vector<Element*> dirty_{};
  bool dirtyNeedsSort_ = false;
  bool building_ = false;
  struct Conflict {
    GlobalKeyIdentity* key{};
    Element* previous{};
  };
  std::vector<Conflict> conflicts_{};
};

}  // namespace toolkit
