#pragma once

#include <cstdint>

#include "base/RZUnknown.h"

class CContext;
class CHashInfoCpyCtx;
class CHashTableBounce;
class ICopyContextInfo;

/// The read-ahead window of one browse item of a server data access. The item's browse position holds it.
class CCachePage : public CRZUnknown {
public:
    void Unvalidate();
    /// Takes the cache settings of its item anew.
    void UpdateInfoCache();
    CCachePage* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                 uint32_t dwOptions);
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);
};
