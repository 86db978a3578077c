#include "DecimalFactory.h"
#include "ValueEntries.h"

void* pQueryProxy(int nIdentifier) {
    return nIdentifier == IDecimalFactory::ms_nProxy ? &vm::iDecimalFactory() : nullptr;
}
