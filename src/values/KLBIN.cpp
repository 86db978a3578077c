/*
 * Adds searching, slicing and direct control of size to binary blocks, by way of the base class.
 */
#include "values/KLBIN.h"

int32_t CKLBINBase::nPos(const void* pPattern, uint32_t dwLength, uint32_t dwStart) const {
    return pPattern ? _nFind({static_cast<const char*>(pPattern), dwLength}, dwStart) : -1;
}

CKLBIN CKLBINBase::clMilieu(uint32_t dwStart, int32_t nCount) const {
    CKLBIN clPiece;
    nMilieu(clPiece, dwStart, nCount);
    return clPiece;
}

int CKLBINBase::nSetSize(uint32_t dwSize) {
    // The length must follow a successful growth, since it has to stay within the capacity.
    if (const int nResult = _nGrow(dwSize)) return nResult;
    SetUtilSize(dwSize);
    return result::Ok;
}

int CKLBINBase::nSetMemorySize(uint32_t dwSize) {
    return _nGrow(dwSize);
}

void CKLBINBase::SetUtilSize(uint32_t dwLength) {
    if (m_pbyData) _SetLength(dwLength);
}
