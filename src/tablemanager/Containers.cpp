#include "tablemanager/Containers.h"

#include <memory>

#include "items/Link.h"
#include "items/RecordedPosition.h"
#include "storage/CopyContext.h"

void CIndexedBagRecordedPosition::vxCopyContext(CContext* pclContext, CIndexedBagRecordedPosition* pclSource,
                                                CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                                uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    xCopyIndices(*pclSource);
    pclSource->ForEach([&](int nIndex, CRecordedPosition& clPosition) {
        GetAt(nIndex) = xpclCopyOf(&clPosition, pclContext, pclMap, piInfo, dwOptions);
        if (GetAt(nIndex)) GetAt(nIndex)->dwAddRef();
    });
}

CIndexedBagRecordedPosition* CIndexedBagRecordedPosition::vxpclCopyContext(CContext* pclContext,
                                                                           CHashTableBounce* pclMap,
                                                                           ICopyContextInfo* piInfo,
                                                                           uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CIndexedBagRecordedPosition>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

void CIndexedBagRecordedPosition::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences,
                                                     bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    ForEach(
        [&](int, CRecordedPosition& clPosition) { clPosition.vxPatchCopyContext(pclMap, pclNewReferences, false); });
}

uint32_t CHashLink::dwHashVal(const void* pKey) {
    return hashtable::dwSumOfBytes(static_cast<const CLink*>(pKey)->pzGetNAME());
}

int CHashLink::nCompare(const void* pKey, const void* pStored) {
    return static_cast<const CLink*>(pStored)->operator==(*static_cast<const CLink*>(pKey)) ? 0 : 1;
}
