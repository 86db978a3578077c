// What the reads of local and memory tables have in common.
#include "access/TableAccess.h"
#include "base/CodePages.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"
#include "values/Any.h"

namespace {

/// Whether the item's value in a record, which begins with the `nSize` bytes searched for, has no more than these.
bool xbEndsAfter(CItemData* pclItem, CRecord* pclRecord, uint32_t nSize) {
    const CItem* pclDesc = pclItem->pclGetItem();
    // Anything but text has a size of its own, so equal sizes are enough.
    if (!pclDesc->bLiteralAll_()) {
        const void* pStored = nullptr;
        uint32_t nStoredSize = 0;
        pclItem->xGetAddress(&pStored, &nStoredSize, 0, pclRecord);
        return nStoredSize == nSize;
    }
    // The searched text may come with its terminator.
    const auto* pbyText = static_cast<const uint8_t*>(pclRecord->vpGetValue(pclDesc, 0));
    const uint32_t nWidth = pclDesc->bUnicode_() ? sizeof(uint16_t) : 1;
    // Looks at the first and last byte of one character, which are the same byte when the width is
    // 1.
    const auto bTerminatorAt = [&](uint32_t nOffset) {
        return pbyText[nOffset] == 0 && pbyText[nOffset + nWidth - 1] == 0;
    };
    // The size test comes first because it keeps the next one from reading past the item. With abc
    // stored, a search for abc finds the zero at 3, one for abc and its terminator finds it at 4 -
    // 1, and one for ab finds neither.
    return nSize >= pclDesc->nGetUsefulSize() || bTerminatorAt(nSize) ||
           (nSize >= nWidth && bTerminatorAt(nSize - nWidth));
}

}  // namespace

// The same step for callers that treat the end as an exception instead of a false result.
int64_t CTableGeneric::_xllStepInIndex(CTable& clTable, CTableAccess* pclAccess, CItemData** ppclItem,
                                       ePARSEDIRECTION eDirection, uint64_t ullOptions, bool* pbFound) {
    int64_t llRecord = recnum::None;
    if (!_xbStepInIndex(clTable, pclAccess, ppclItem, eDirection, ullOptions, pbFound, &llRecord))
        throw CXException_EOF();
    return llRecord;
}

// Returns false when no bound is left, and writes `*pllRecord` only on success. `*ppclItem` is
// passed by address to the move to the next bound, so it must be read again after that.
bool CTableGeneric::_xbStepInIndex(CTable& clTable, CTableAccess* pclAccess, CItemData** ppclItem,
                                   ePARSEDIRECTION eDirection, uint64_t ullOptions, bool* pbFound, int64_t* pllRecord) {
    const auto dwOptions = static_cast<uint32_t>(ullOptions);
    for (;; eDirection = eFollowingDirection(eDirection)) {
        int64_t llRecord = recnum::None;
        _xIndexedRead(&llRecord, pclAccess, *ppclItem, eDirection, 1, dwOptions & opt::Distinct, nullptr);
        // Turned already here, as the calls below need the direction in which the parse goes on,
        // not the one of the first read.
        if (eDirection != ePARSEDIRECTION::Current) eDirection = eFollowingDirection(eDirection);

        bool bInBounds = false;
        // With no record read, `bInBounds` stays false, so the end of the index is handled like
        // the end of a bound.
        if (llRecord != recnum::None) clTable.xEvalVTrouve(pclAccess, *ppclItem, pbFound, &bInBounds, dwOptions);
        if (!bInBounds) {
            if (!_xbContinueParsingOnNextBound(&llRecord, pclAccess, ppclItem, eDirection, ullOptions)) return false;
            *pbFound = clTable.xbVTrouve(pclAccess, *ppclItem);
        }
        // A record that was already returned is passed over and the loop steps on; an active
        // search takes it regardless.
        if ((*ppclItem)->pclGetLastItem()->bActiveSearch() || !_bAlreadyReturned(pclAccess, llRecord, eDirection)) {
            *pllRecord = llRecord;
            return true;
        }
    }
}

// Tests the value of the record given, and sets the position's states only when it passes.
bool CTableGeneric::_xbPassesPosition(CItemData* pclItem, CRecord* pclRecord) {
    const void* pValue = nullptr;
    uint32_t nSize = 0;
    pclItem->xGetAddress(&pValue, &nSize, -1, pclRecord);
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    if (!pclPosition->xbTestParseSuccess(pValue, nSize, true)) return false;
    // The found state would otherwise be taken from the current record, which may not be this one.
    pclPosition->SetSearch(true);
    pclPosition->SetFilter(true);
    return true;
}

bool CTableGeneric::_xbHoldsValue(CItemData* pclItem, CRecord* pclRecord, const void* pValue, uint32_t nSize,
                                  bool bExact) {
    // The order matters: xbEndsAfter presumes that the value begins with the searched bytes, which
    // xvbEquals has to establish first.
    return pclRecord->bIsActive() && pclItem->xvbEquals(pclRecord, pValue, nSize) &&
           (!bExact || xbEndsAfter(pclItem, pclRecord, nSize));
}

// The returned vector owns the text that `*ppValue` then points to, so the caller must keep it
// while using the value. It is empty when nothing had to be converted.
std::vector<uint16_t> CTableGeneric::_awToStoredForm(const CItemData* pclItem, const void** ppValue, uint32_t* pnSize,
                                                     int32_t nConversion) {
    if (!pclItem->pclGetItem()->bUnicode_() || !(nConversion & keyconversion::Wide)) return {};
    const int nLength = static_cast<int>(*pnSize / sizeof(wchar_t));
    // The extra unit is a zero terminator that the size leaves out, and it gives even an empty
    // text an address. Three characters in a four-byte wchar_t go from 12 bytes to 6.
    std::vector<uint16_t> awText(nLength + 1);
    if (nLength > 0) WideCharToUTF16(static_cast<const wchar_t*>(*ppValue), nLength, awText.data(), nLength);
    *ppValue = awText.data();
    *pnSize = nLength * sizeof(uint16_t);
    return awText;
}

void CTableGeneric::_xGetMemoData(CItemData* pclItem, CRecord* pclRecord, CAny* pclValue) {
    const void* pData = nullptr;
    uint32_t nSize = 0;
    pclItem->xGetAddress(&pData, &nSize, -1, pclRecord);
    pclValue->SetBinary(pData, nSize);
}

void CTableGeneric::_xGetBestThumb(CItemData* pclItem, CRecord* pclRecord, int32_t nOption, uint32_t nWidth,
                                   uint32_t nHeight, CAny* pclValue) {
    const CItem* pclDesc = pclItem->pclGetItem();
    // Set first, so that an item without thumbnails or a record without a memo yields an empty
    // binary.
    pclValue->SetBinary(nullptr, 0);
    // Also guards the casts below, which suit only binary memos.
    if (!pclDesc->bMemoBinary_() || !pclDesc->bThumbnail()) return;
    if (CMemo* pclMemo = static_cast<CItemDataMemo*>(pclItem)->xpclGetMemo(pclRecord, true, false, true, true))
        static_cast<CMemoVXBinary*>(pclMemo)->bGetThumb(pclDesc, thumb::BestFit, -1, pclValue, nWidth, nHeight,
                                                        nOption);
}
