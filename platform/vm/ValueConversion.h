#pragma once

#include "Operand.h"

namespace vm {

/// Writes the source as a value of the type code `wType`, which owns what it points to. Nothing is owned on failure.
int nConvert(stOperand stSource, uint16_t wType, void* pResult);

}  // namespace vm
