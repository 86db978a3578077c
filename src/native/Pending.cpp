// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "native/NativeError.h"
#include "native/TableAccessNative.h"
#include "native/TableNative.h"

CQueryAccessNative::CQueryAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CTableAccessNative(pszName, nullptr, pclParameters, pclContext) {
    xThrowPending("CQueryAccessNative::CQueryAccessNative");
}
