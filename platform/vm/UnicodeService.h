#pragma once

#include "host/UnicodeManager.h"

namespace vm {

/// Collation and folding, on ICU.
IUnicodeManager& iUnicodeService();

}  // namespace vm
