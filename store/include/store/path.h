#pragma once

// The store checks paths and makes ids with the one shared check (document/path.h).

#include "document/path.h"

namespace store {

using document::CollectionPath;
using document::DocumentPath;
using document::FieldPath;
using document::generateDocumentId;
using document::isValidUtf8;
using document::kMaxSegmentBytes;

}  // namespace store
