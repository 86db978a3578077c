#pragma once

#include "values/MachineEntries.h"

// The machine's conversion entries, which CAny::nCastTo calls. Bound once at load, and read without a lock.

extern FnConversion* gpfnConvDep;
extern FnConversionEx* gpfnConvDepEx;
extern FnEndConversion* gpfnFinConv;
extern void* ghConvVM;
extern int gnVersionConvVM;
extern int gnVersionCompatConvVM;
/// Null until a machine is bound. A machine that uses CAny itself sets its own copy.
extern IDecimalFactory* gpiVMFactory;

extern "C" {
/// Binds the entries and the decimal factory of the library `hVM`. False for another version or a missing entry.
[[gnu::visibility("default")]] bool bInitKLConvFromVM(void* hVM, int nVersion, int nVersionCompat);
/// Passes the binding on to another library; true when that one takes none.
[[gnu::visibility("default")]] bool bInitKLConvFromServeur(void* hLibrary);
[[gnu::visibility("default")]] bool bInitFactory(void* hVM);
}
