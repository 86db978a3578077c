#pragma once

#include "values/MachineEntries.h"

namespace vm {

/// Makes the decimals of the machine and of the engine, from any thread. Gives null when memory is exhausted.
IDecimalFactory& iDecimalFactory();

}  // namespace vm
