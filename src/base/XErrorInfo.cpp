/*
 * Keeps the typed details attached to an error, with at most one entry per kind. eFormOf decides
 * for each kind how its value is stored, owned, read and freed, and nearly all methods here branch
 * on it. Additions go through AddInfo to StoreInfo, which makes the entry own its text or object
 * reference; FreeInfo gives that up again. The XInfo flags are an ordinary 32-bit entry used as a
 * bit set.
 */
#include <cstring>

#include "base/Scope.h"
#include "base/XError.h"

CXError::eINFOFORM CXError::eFormOf(eERRORINFOTYPE eKind) {
    switch (eKind) {
    case EIT_RECNUM: return eINFOFORM::Number64;
    case EIT_BASECODE:
    case EIT_NATIVECODE:
    case EIT_ADOCODE:
    case EIT_XINFO: return eINFOFORM::Number32;
    case EIT_DATAACCESS: return eINFOFORM::Object;
    case EIT_CONNECTION: return eINFOFORM::Pointer;
    // The range test relies on the enum order: a kind between EIT_SRCFILE and EIT_PILEC is text
    // unless it has a case above. A kind outside the range without a case is Invalid, and AddInfo
    // drops it.
    default: return eKind >= EIT_SRCFILE && eKind <= EIT_PILEC ? eINFOFORM::Text : eINFOFORM::Invalid;
    }
}

int CXError::nFindInfo(eERRORINFOTYPE eKind) const {
    for (int i = 0; i < m_tabInfos.nGetNbElement(); ++i)
        if (m_tabInfos[i].eKind == eKind) return i;
    return -1;
}

/// Copies the text or takes a reference before letting go of the old value, which may be the same one.
void CXError::StoreInfo(_stERRORINFO stInfo) {
    if (eFormOf(stInfo.eKind) == eINFOFORM::Text && !__vpszAllocString(&stInfo.pszText, stInfo.pszText)) return;
    if (eFormOf(stInfo.eKind) == eINFOFORM::Object) stInfo.pclObject->dwAddRef();

    if (const int i = nFindInfo(stInfo.eKind); i >= 0) {
        // After the swap stInfo holds the old entry, so FreeInfo releases the old value while the
        // new one keeps the same index.
        std::swap(m_tabInfos[i], stInfo);
        FreeInfo(stInfo);
    } else {
        // If growing the table throws, the copy or reference taken above is given back.
        const ScopeFail clUndo([&] { FreeInfo(stInfo); });
        m_tabInfos.xAjoute(stInfo);
    }
}

// Numbers and plain pointers own nothing, so a Pointer value must be kept alive by whoever added
// it.
void CXError::FreeInfo(_stERRORINFO& stInfo) {
    if (eFormOf(stInfo.eKind) == eINFOFORM::Text) __vDeleteString(&stInfo.pszText);
    if (eFormOf(stInfo.eKind) == eINFOFORM::Object) stInfo.pclObject->dwRelease();
}

void CXError::AddInfo(eERRORINFOTYPE eKind, const void* pValue) {
    // Numbers come by address too, so a number 0 is stored while a null pointer is ignored.
    if (!pValue) return;
    _stERRORINFO stInfo{eKind, {}};
    switch (eFormOf(eKind)) {
    case eINFOFORM::Invalid: return;
    case eINFOFORM::Text: stInfo.pszText = static_cast<char*>(const_cast<void*>(pValue)); break;
    case eINFOFORM::Object: stInfo.pclObject = static_cast<CRZUnknown*>(const_cast<void*>(pValue)); break;
    case eINFOFORM::Pointer: stInfo.pPointer = pValue; break;
    case eINFOFORM::Number64: std::memcpy(&stInfo.llNumber, pValue, sizeof(int64_t)); break;
    case eINFOFORM::Number32: {
        int32_t nNumber = 0;
        std::memcpy(&nNumber, pValue, sizeof nNumber);
        stInfo.llNumber = nNumber;
        break;
    }
    }
    StoreInfo(stInfo);
}

void CXError::AddInfoNumber(eERRORINFOTYPE eKind, int64_t llValue) {
    const auto nValue = static_cast<int32_t>(llValue);
    if (eFormOf(eKind) == eINFOFORM::Number32) AddInfo(eKind, &nValue);
    if (eFormOf(eKind) == eINFOFORM::Number64) AddInfo(eKind, &llValue);
}

// The entry leaves the table before its value is freed, so the table never holds a dead pointer,
// even while dwRelease runs.
void CXError::DeleteInfo(eERRORINFOTYPE eKind) {
    const int i = nFindInfo(eKind);
    if (i < 0) return;
    _stERRORINFO stInfo = m_tabInfos[i];
    m_tabInfos.Supprime(i);
    FreeInfo(stInfo);
}

void CXError::DeleteAllInfo() {
    while (!m_tabInfos.bEstVide()) DeleteInfo(m_tabInfos[0].eKind);
}

// For a 64-bit number *ppValue is also an input: it must be null or the address of 8 writable
// bytes. Texts and objects are lent, without a copy or an added reference. An index out of range
// gives EIT_NONE and leaves *ppValue alone.
void CXError::GetInfo(uint32_t i, eERRORINFOTYPE* peKind, const void** ppValue) const {
    *peKind = EIT_NONE;
    if (i >= nNumInfo()) return;
    const _stERRORINFO& stInfo = m_tabInfos[static_cast<int>(i)];
    *peKind = stInfo.eKind;
    if (!ppValue) return;
    switch (eFormOf(stInfo.eKind)) {
    case eINFOFORM::Invalid: break;
    case eINFOFORM::Text: *ppValue = stInfo.pszText; break;
    case eINFOFORM::Object: *ppValue = stInfo.pclObject; break;
    case eINFOFORM::Pointer: *ppValue = stInfo.pPointer; break;
    case eINFOFORM::Number32: *ppValue = reinterpret_cast<const void*>(static_cast<intptr_t>(stInfo.llNumber)); break;
    case eINFOFORM::Number64:
        if (*ppValue) std::memcpy(const_cast<void*>(*ppValue), &stInfo.llNumber, sizeof(int64_t));
        break;
    }
}

bool CXError::bGetInfo(eERRORINFOTYPE eKind, const void** ppValue) const {
    const int i = nFindInfo(eKind);
    if (i >= 0) GetInfo(i, &eKind, ppValue);
    return i >= 0;
}

const char* CXError::pszGetInfo(eERRORINFOTYPE eKind) const {
    const int i = nFindInfo(eKind);
    return i >= 0 && eFormOf(eKind) == eINFOFORM::Text ? m_tabInfos[i].pszText : nullptr;
}

bool CXError::bGetInfoNumber(eERRORINFOTYPE eKind, int64_t* pllValue) const {
    const int i = nFindInfo(eKind);
    if (i < 0 || (eFormOf(eKind) != eINFOFORM::Number32 && eFormOf(eKind) != eINFOFORM::Number64)) return false;
    *pllValue = m_tabInfos[i].llNumber;
    return true;
}

CRZUnknown* CXError::pclGetDataAccess() const {
    const int i = nFindInfo(EIT_DATAACCESS);
    return i >= 0 ? m_tabInfos[i].pclObject : nullptr;
}

// Without an entry the flags start from 0, since bGetInfoNumber leaves llFlags untouched on
// failure. With flags 5, setting 2 stores 7 and clearing 4 stores 1. Clearing the last bit keeps
// an entry of 0.
void CXError::SetXInfo(uint32_t dwBits, bool bSet) {
    int64_t llFlags = 0;
    bGetInfoNumber(EIT_XINFO, &llFlags);
    AddInfoNumber(EIT_XINFO, bSet ? llFlags | dwBits : llFlags & ~dwBits);
}

bool CXError::__bGetXInfo(uint32_t dwBits) const {
    int64_t llFlags = 0;
    // One matching bit is enough: flags 5 tested with 6 share bit 4 and give true.
    return bGetInfoNumber(EIT_XINFO, &llFlags) && (llFlags & dwBits) != 0;
}

void CXError::SetErreurDroitOnSystemError(uint32_t dwCode) {
    if (m_dwSystemErrorCode == dwCode) SetErreurDroit(true);
}
