/*
 * Turns the limits of a filter into key form and moves a browse through the intervals they
 * describe. xpzSetMinMaxFilterGeneric writes one pair of bounds straight into the item's position,
 * whereas the xpzSetFilterGeneric pair builds an ISQLFilter and gives it to the access.
 * _xbContinueParsingOnNextBound works only with such a filter: it asks the access for interval
 * after interval, enters each through _xGoToBound or from the end of the index, and stops at the
 * first record that passes. The item's position is the shared state, holding bounds, search and
 * record number.
 */
#include <algorithm>
#include <cstring>

#include "access/TableAccess.h"
#include "base/AUString.h"
#include "base/ScratchArray.h"
#include "base/StringFunctions.h"
#include "host/SQLFilter.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/KeptSearch.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"
#include "values/Any.h"

namespace {

// Owns a block of the full key size, of which nSize bytes come from the value. A null key with
// size 0 means that there is no bound.
struct stBound {
    CHeapPtr<void> pKey;
    uint32_t nSize = 0;
};

/// The key form of a bound in `pKey`, which has the key's size, followed by what pads a shorter value in that key;
/// gives the size of the value's part.
uint32_t nMakeBound(const CItemData* pclItem, void* pKey, const void* pValue, uint32_t nSize, bool bConvert,
                    int32_t nConversion) {
    const CItem* pclDesc = pclItem->pclGetItem();
    const uint32_t nKeySize = pclDesc->nGetKeySize();
    const bool bInverted = (pclDesc->wGetKeyType() & keyword::Descending) && !pclDesc->bUnicode_();
    // The whole key is filled first, so the bytes after a short value are already its padding. A
    // raw "abc" in an ascending key of 10 bytes becomes those three bytes and seven zeros, and the
    // result is 3.
    std::memset(pKey, bInverted ? 0xFF : 0, nKeySize);
    // Receives the address of the local pointer: the key reaches the caller only by being written
    // into the buffer it supplied.
    if (bConvert) pclItem->xCalculateKeyValue(&pKey, pValue, &nSize, nConversion);
    // Comes before the copy, so that a raw value longer than the key is cut and does not run past
    // the buffer.
    nSize = std::min(nSize, nKeySize);
    if (!bConvert) std::memcpy(pKey, pValue, nSize);
    return nSize;
}

/// The same in a block of its own. Nothing for a null value.
stBound xstMakeBound(const CItemData* pclItem, const void* pValue, uint32_t nSize, bool bConvert, int32_t nConversion) {
    if (!pValue) return {};
    stBound stResult{CHeapPtr<void>(XXMALLOC_pNew_(pclItem->pclGetItem()->nGetKeySize())), 0};
    stResult.nSize = nMakeBound(pclItem, stResult.pKey.get(), pValue, nSize, bConvert, nConversion);
    return stResult;
}

/// A bound lets in every key that begins with it: a maximum takes its padding too, so that longer values stay out.
uint32_t nGetMaximumSize(const CTableAccess* pclAccess, const CItem* pclItem, uint32_t nSize) {
    // With a key size of 10, the maximum "abc" counts as 10 bytes in ascending order, zeros
    // included, and "abcd" stays out. In the other order the 3 bytes of the value are kept.
    if (!pclItem->bIsComposedKey())
        return pclAccess->eGetVOrder() == _eVORDER::Ascending ? pclItem->nGetKeySize() : nSize;

    // Rounds the size up to the end of the component in which it falls, so later components stay
    // free. With components of 4, 6 and 2 bytes, a size of 5 becomes 10, and a size of 4 stays 4.
    uint32_t nWhole = 0;
    for (const CItem::stCOMPONENT& stComponent : pclItem->tabGetComponents()) {
        if (nWhole >= nSize) break;
        // A component without a size of its own takes the whole key of its item.
        nWhole += stComponent.nKeySize ? stComponent.nKeySize : stComponent.pclItem->nGetKeySize();
    }
    // std::clamp needs nSize to be no larger than the key size, which holds because nMakeBound has
    // cut it.
    return std::clamp(nWhole, nSize, pclItem->nGetKeySize());
}

void xConvertMaximum(const CTableAccess* pclAccess, const CItemData* pclItem, const CAny* pclValue, CAny* pclKey) {
    const CItem* pclDesc = pclItem->pclGetItem();
    const bool bRawBytes = pclDesc->bBinary_() || pclDesc->bIsComposedKey();
    // Only binary and composite items of a Table access need the widened size worked out below;
    // others use the item's ordinary conversion.
    if (!bRawBytes || pclAccess->eGetAccessType() != eDATAACCESSTYPE::Table)
        return pclItem->xCalculateKeyValue(pclKey, pclValue);

    const std::string_view svBytes = pclValue->svGetUtilData();
    const stBound stMax =
        xstMakeBound(pclItem, svBytes.data(), static_cast<uint32_t>(svBytes.size()), true, keyconversion::Wide);
    pclKey->SetBinary(stMax.pKey.get(), nGetMaximumSize(pclAccess, pclDesc, stMax.nSize));
}

// Gives a new filter for this access, or throws the error that the service lookup filled in, with
// an internal message added.
CRef<ISQLFilter> __xAllocateISQLFilter(CTableManager* pclManager, CTableAccess* pclAccess) {
    CXError clError;
    const CSQLService<ISQLFilterManager> piFilters(service::SQLFilterManager, &clError);
    if (!piFilters) {
        clError.AddDebugMessageNoFormat(CInternalErrorText(family::GenericTable, 4).pszGet());
        xThrowError(&clError);
    }
    return CRef<ISQLFilter>::Share(piFilters->xpiCreateFilter(pclManager, pclAccess));
}

}  // namespace

char* CTableGeneric::xpzSetMinMaxFilterGeneric(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin,
                                               uint32_t nMinSize, bool bIncludeMin, const void* pMax, uint32_t nMaxSize,
                                               bool bIncludeMax, bool bConvert, int32_t nConversion) {
    const CItem* pclDesc = pclItem->pclGetItem();
    const uint32_t nKeySize = pclDesc->nGetKeySize();
    // A join sets the bounds of its inner side for each outer row: they are made on the stack, and the position
    // keeps copies.
    CScratchArray<uint8_t, 512> abyMin(pMin ? nKeySize : 0);
    CScratchArray<uint8_t, 512> abyMax(pMax ? nKeySize : 0);
    uint32_t nMin = pMin ? nMakeBound(pclItem, abyMin.pGet(), pMin, nMinSize, bConvert, nConversion) : 0;
    // With its terminator the minimum shuts out itself alone, and not the values that begin with it.
    const uint32_t nTerminator = pclDesc->bUnicode_() ? 4 : 1;
    // The terminator is taken from the padding already in the buffer. An excluded "abc" in a key
    // of 10 bytes grows from 3 to 4, so "abc" itself is shut out and "abcd" is let in. A value
    // that fills the key stays at 10.
    if (pMin && !bIncludeMin) nMin = std::min(nMin + nTerminator, nKeySize);
    uint32_t nMax = pMax ? nMakeBound(pclItem, abyMax.pGet(), pMax, nMaxSize, bConvert, nConversion) : 0;
    if (pMax) nMax = nGetMaximumSize(pclAccess, pclDesc, nMax);

    // A side without a limit is passed as null with size 0.
    pclItem->pclGetLastItem()->InitParsing(pMin ? abyMin.pGet() : nullptr, nMin, bIncludeMin,
                                           pMax ? abyMax.pGet() : nullptr, nMax, bIncludeMax);
    return STR_pszCreate(pclDesc->pszGetName());
}

char* CTableGeneric::xpzSetFilterGeneric(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin,
                                         bool bIncludeMin, const CAny* pclMax, bool bIncludeMax,
                                         const CAUStringManip& clCondition, bool bConvert) {
    // Declared at function level because pclMin and pclMax may point to them until xAddBounds has
    // run. Without bConvert the caller's values are used as they are, and a null limit stays null.
    CAny clMinKey;
    CAny clMaxKey;
    if (bConvert && pclMin) {
        pclItem->xCalculateKeyValue(&clMinKey, pclMin);
        pclMin = &clMinKey;
    }
    if (bConvert && pclMax) {
        xConvertMaximum(pclAccess, pclItem, pclMax, &clMaxKey);
        pclMax = &clMaxKey;
    }

    const char* pszItem = pclItem->pclGetItem()->pszGetName();
    const CRef<ISQLFilter> piFilter = __xAllocateISQLFilter(pclAccess->pclGetTableManager(), pclAccess);
    piFilter->xAddBounds(pszItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition);
    pclAccess->vxSetFilter(piFilter.get(), true, true);
    return STR_pszCreate(pszItem);
}

char* CTableGeneric::xpzSetFilterGeneric(CTableAccess* pclAccess, const CAUStringManip& clCondition) {
    const CRef<ISQLFilter> piFilter = __xAllocateISQLFilter(pclAccess->pclGetTableManager(), pclAccess);
    piFilter->xAddCondition(clCondition);
    pclAccess->vxSetFilter(piFilter.get(), true, true);
    // The caller named no item, so the name is taken from the filter, which piFilter still holds
    // after the access has received it.
    return STR_pszCreate(piFilter->pszGetParseItem());
}

bool CTableGeneric::_xbContinueParsingOnNextBound(int64_t* pllRecord, CTableAccess* pclAccess, CItemData** ppclItem,
                                                  ePARSEDIRECTION eDirection, uint64_t ullOptions) {
    // Current asks for no movement, and without an active filter there is no further interval.
    if (eDirection == ePARSEDIRECTION::Current || !pclAccess->bActiveISQLFilter()) return false;
    const ePARSEDIRECTION eFollowing = eFollowingDirection(eDirection);
    const bool bForward = eFollowing == ePARSEDIRECTION::Next;
    // KeepFilter is passed on only for First and Last; a call that is already going on with Next
    // or Previous drops it.
    if (eDirection == eFollowing) ullOptions &= ~uint64_t{opt::KeepFilter};

    // New bounds end the item's search, which the records of the next interval must still be tested against.
    CLastItem* const pclSearched = (*ppclItem)->pclGetLastItem();
    const CKeptSearch clSearch(*pclSearched);
    bool bEntered = false;
    bool bFound = false;
    // The caller's direction serves for the first interval only: Last is followed by Previous. A
    // hit ends the loop before further bounds are set, so the position keeps the interval of the
    // record found.
    for (; !bFound && pclAccess->xbFilter_SetNextBounds(eDirection, ppclItem, nullptr, ullOptions);
         eDirection = eFollowing) {
        bEntered = true;
        CItemData* pclItem = *ppclItem;
        CLastItem* pclPosition = pclItem->pclGetLastItem();
        // A forward browse enters at the minimum and a backward one at the maximum. Where that
        // side is open, it starts from the first or last entry of the index.
        if (bForward ? pclPosition->bActiveFilterMin() : pclPosition->bActiveFilterMax()) {
            _xGoToBound(pllRecord, pclAccess, pclItem, bForward, bForward);
        } else {
            _xIndexedRead(pllRecord, pclAccess, pclItem, bForward ? ePARSEDIRECTION::First : ePARSEDIRECTION::Last, 1,
                          false, nullptr);
        }
        CTable* pclTable = pclAccess->pclGetTable();
        // An interval without entries gives None, and one whose record fails the test is passed
        // over too; both lead on to the next interval.
        bFound = *pllRecord != recnum::None &&
                 (pclTable ? pclTable->xbVTrouve(pclAccess, pclItem) : pclAccess->bGetVTrouve());
    }
    // The setting of bounds may have switched to another item, and the kept search belongs only to
    // the position it was taken from.
    if (bEntered && (*ppclItem)->pclGetLastItem() == pclSearched) clSearch.xRestore(*pclSearched);
    return bFound;
}

void CTableGeneric::_xGoToBound(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, bool bFromMin,
                                bool bForward) {
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    const void* pBound = bFromMin ? pclPosition->pGetMin() : pclPosition->pGetMax();
    const uint32_t nSize = bFromMin ? pclPosition->nGetMin() : pclPosition->nGetMax();
    const bool bInclude = bFromMin ? pclPosition->bIncludeMin() : pclPosition->bIncludeMax();
    // The bound is a key form already, so nothing is converted, and an excluded bound passes over
    // its own value. The result is ignored because a miss also moves to the nearest entry, which
    // is the one wanted.
    _xbIndexedSearch(pllRecord, pclAccess, pclItem, pBound, nSize, false, false, bForward, !bInclude, 0);
    // The search has just stored the bound in the position, where it would otherwise count as the
    // item's own search.
    pclPosition->vForgetSearch();
}

void CTableGeneric::_SequentialFollowingRecNum(int64_t* pllRecord, CItemData* pclItem, ePARSEDIRECTION eDirection) {
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    // With 5 records, Next goes from 4 to 5 and then gives None; Previous gives None from 1. A
    // position at None gives None both ways.
    const int64_t llAt = pclPosition->llGetRecNum();
    switch (eDirection) {
    case ePARSEDIRECTION::First: *pllRecord = 1; break;
    case ePARSEDIRECTION::Last: *pllRecord = _xllGetLastRecNum(); break;
    case ePARSEDIRECTION::Next:
        *pllRecord = llAt != recnum::None && llAt < _xllGetLastRecNum() ? llAt + 1 : recnum::None;
        break;
    case ePARSEDIRECTION::Previous: *pllRecord = llAt > 1 ? llAt - 1 : recnum::None; break;
    default: *pllRecord = llAt;
    }
    // At either end the position keeps its last record, so after a failed Next at 5, Previous
    // gives 4.
    if (*pllRecord != recnum::None) pclPosition->SetRecNum(*pllRecord);
}

bool CTableGeneric::_bAlreadyReturned(const CTableAccess* pclAccess, int64_t llRecord, ePARSEDIRECTION eDirection) {
    const __stQUERYRECCOUNT* pstEntry = nullptr;
    // The order matters: bSearchRecordNumber supplies the entry that the last test reads. A number
    // that was found but is hidden for this direction does not count as returned.
    return pclAccess->bActiveISQLFilter() && pclAccess->bSearchRecordNumber(llRecord, &pstEntry) &&
           !pclAccess->bRecordNumberHiddenByRestorePosition(pstEntry, eDirection);
}
