/*
 * Finds the one type that several values can share and converts those that differ. The type is
 * settled over all arguments and array elements before anything is converted; arguments get a
 * pointer to their own data or to a copy held by the object, while array elements are replaced in
 * place.
 */
#include "values/HarmoniseAUB.h"

#include "base/CharTables.h"
#include "base/XMalloc.h"
#include "values/KLBIN.h"
#include "values/KLDSTRArray.h"

namespace {

uint16_t wCommonType(uint16_t wSoFar, uint16_t wNext) {
    // Binary wins over Unicode, and Unicode over ANSI, in whatever order they come; an empty type
    // gives way to the first real one.
    const bool bOverrides =
        wSoFar == type::Empty || wNext == type::Binary || (wNext == type::UnicodeString && wSoFar != type::Binary);
    return bOverrides ? wNext : wSoFar;
}

/// False, with `clOut` as it was, for a text that the current code page rejects.
bool xbConvert(const uint8_t* pbyBlock, uint16_t wType, CKLDSTR& clOut) {
    CKLDSTR clSource;
    clSource.Share(pbyBlock);
    CKLDSTR clCopy;
    int nResult = result::Ok;
    // ANSI yields to both other types, so no branch converts to it.
    if (wType == type::Binary) {
        CKLBIN clBytes;
        nResult = clBytes.nAssign(pbyBlock, clSource.dwGetLength());
        clCopy.Adopt(clBytes.pbyDetach());
    } else {
        nResult = clCopy.nAffecteToUNICODE(clSource, STR_dwGetCurrentCodePage());
    }
    // Only a lack of memory throws. Another failure leaves the argument's result null, or the
    // array element unchanged.
    if (nResult == result::NoMemory) throw CXExceptionMemory();
    if (nResult == result::Ok) clOut.Take(clCopy);
    return nResult == result::Ok;
}

}  // namespace

uint16_t CHarmoniseAUB::nHarmonise(const STManipAUB* pstA, const STManipAUB* pstB) {
    return __nHarmonise({pstA, pstB}, nullptr);
}

uint16_t CHarmoniseAUB::nHarmonise(const STManipAUB* pstA, const STManipAUB* pstB, const STManipAUB* pstC) {
    return __nHarmonise({pstA, pstB, pstC}, nullptr);
}

uint16_t CHarmoniseAUB::nHarmonise(const STManipAUB* pstA, CKLDSTRArray* pclArray) {
    return __nHarmonise({pstA}, pclArray);
}

uint16_t CHarmoniseAUB::__nHarmonise(std::initializer_list<const STManipAUB*> apstInputs, CKLDSTRArray* pclArray) {
    const int nElements = pclArray ? pclArray->nGetNbElement() : 0;
    // Called only for existing elements, so a null `pclArray` is not dereferenced. An element
    // without a block counts as ANSI.
    const auto wElementType = [&](int i) { return CKLDSTRBase::s_nGetTypeAUB(pclArray->pGetElementInterne(i)); };

    uint16_t wCommon = type::Empty;
    for (const STManipAUB* pstInput : apstInputs)
        if (pstInput) wCommon = wCommonType(wCommon, pstInput->wType);
    for (int i = 0; i < nElements; ++i) wCommon = wCommonType(wCommon, wElementType(i));

    // Clears the pointers of the last call, so that a skipped or failed argument reads as null.
    m_apbyResults = {};
    for (size_t i = 0; i < apstInputs.size(); ++i) {
        const STManipAUB* pstInput = apstInputs.begin()[i];
        if (!pstInput || !pstInput->pbyData) continue;
        if (pstInput->wType == wCommon)
            m_apbyResults[i] = pstInput->pbyData;
        else if (xbConvert(pstInput->pbyData, wCommon, m_aclCopies[i]))
            m_apbyResults[i] = m_aclCopies[i].pbyGetData();
    }
    for (int i = 0; i < nElements; ++i) {
        const uint8_t* pbyBlock = pclArray->pGetElementInterne(i);
        // The block converted here belongs to the element being replaced, so `xbConvert` holds its
        // own reference to it meanwhile.
        if (pbyBlock && wElementType(i) != wCommon) xbConvert(pbyBlock, wCommon, *(*pclArray)[i]);
    }
    return wCommon;
}
