#include "items/RecordGeneric.h"

#include <memory>
#include <typeinfo>

CRecordGeneric::~CRecordGeneric() = default;

void CRecordGeneric::__CopyOrigin(const CRecord* pclSource) {
    // The class is final: comparing the type is the cast's answer, without its walk of the hierarchy, which a grouped
    // fill pays twice for every source row.
    if (pclSource && typeid(*pclSource) == typeid(CRecordGeneric)) {
        const auto* pclGeneric = static_cast<const CRecordGeneric*>(pclSource);
        m_llOriginalRecNum = pclGeneric->m_llOriginalRecNum;
        m_dwFlags = pclGeneric->m_dwFlags;
    }
}

void CRecordGeneric::vxClone(const CRecord* pclSource, uint32_t dwOptions) {
    __CopyOrigin(pclSource);
    CRecordVX::vxClone(pclSource, dwOptions);
}

CRecordGeneric* CRecordGeneric::vxpclGetClone(uint32_t dwOptions) const {
    std::unique_ptr<CRecordGeneric> pclClone;
    if (pGetBuffer()) {
        const auto nRoom = static_cast<uint32_t>(_nGetImageBytes());
        pclClone.reset(new (nRoom) CRecordGeneric());
        pclClone->_SetImageRoom(reinterpret_cast<uint8_t*>(pclClone.get() + 1), nRoom);
    } else {
        pclClone = std::make_unique<CRecordGeneric>();
    }
    pclClone->_xInitClone(*this, dwOptions);
    return pclClone.release();
}

void CRecordGeneric::vxCopyContext(CContext* pclContext, const CRecord* pclSource, CHashTableBounce* pclMap,
                                   ICopyContextInfo* piInfo, uint32_t dwOptions) {
    __CopyOrigin(pclSource);
    CRecordVX::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
}

CRecordGeneric* CRecordGeneric::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) const {
    auto pclCopy = std::make_unique<CRecordGeneric>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
