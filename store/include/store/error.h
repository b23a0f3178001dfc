#pragma once

// Every failure of the store is thrown as the document error (document/error.h), the same one
// its values and paths throw, so a caller catches one type.

#include "document/error.h"

namespace store {

using ErrorCode = document::ErrorCode;
using StoreError = document::Error;

}  // namespace store
