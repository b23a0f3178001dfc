// The system place table, read on a worker thread so that opening a picker never stalls a frame.
#pragma once

#include <string>

#include "packages/pickers/places.h"

namespace packages::pickers::detail {

// Starts the read on first call. The table once read; null while it is still being read, and
// null with `error` set when it could not be read.
const PlaceTable* systemPlacesIfReady(std::string& error);

}  // namespace packages::pickers::detail
