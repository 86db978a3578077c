#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "support/Paths.h"
#include "values/Calculation.h"
#include "values/Conversion.h"

/// Binds the conversions, the calculations and the decimal factory of the built rz140vm.so to the values that are
/// linked into the test, and gives the library's handle. The library is loaded once and stays, since blocks that it
/// made may be held until the program ends; each call binds again, whatever an earlier test has bound.
inline void* BindMachine() {
    static void* const s_hMachine = [] {
        void* hMachine = dlopen(BuiltFile("rz140vm.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (hMachine == nullptr) throw std::runtime_error(dlerror());
        return hMachine;
    }();
    if (!bInitKLConvFromVM(s_hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion) ||
        !bInitKLCalcFromVM(s_hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion))
        throw std::runtime_error("rz140vm.so lacks an entry that the engine needs");
    return s_hMachine;
}
