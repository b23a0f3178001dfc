#pragma once

#include <optional>

#include "backend/documents.h"

namespace app {

// Which page of a newest-first list to read: the first page, or (loadMore) the page that follows
// userLastDoc, the last document of the page already shown. loadMore without userLastDoc is
// refused with toolkit::Error(argument).
struct PageRequest {
  bool loadMore = false;
  std::optional<backend::DocumentSnapshot> userLastDoc;
};

}  // namespace app
