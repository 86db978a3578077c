// A place that the client names comes as the bytes of a key, which the local access does not search for: its searches
// take values. The browse position of the key is put instead on the pair of that key and record number, and the read
// of the current record finds the entry that follows the pair in the index, as it does for a position whose record
// is gone.
#include "platform/server/KeySeek.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "access/DataAccess.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyBTree.h"
#include "items/Record.h"
#include "storage/Options.h"
#include "storage/VXError.h"

bool bBrowseFromCurrent(CDataAccess& clAccess, const char* pszItem) {
    try {
        clAccess.xVChangeCle(pszItem, 1, 0);
        return true;
    } catch (const CXException_EOF&) {
        return false;
    }
}

bool bBeyondPlace(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord,
                  bool bForward) {
    CItemData* pclItemData = clAccess.xpclGetItemData(pszItem);
    const CItem* pclItem = pclItemData->pclGetItem();
    CRecord* pclRecord = clAccess.pclGetCurrentRecord();
    const auto* pbyKey = pclRecord->vxpGetKeyValue(&clAccess, pclItem);
    const auto nCompared = static_cast<uint32_t>(std::min<size_t>(abyKey.size(), pclItem->nGetKeySize()));
    int nOrder = pbyKey ? pclItemData->pclGetLastItem()->xnCompare(pbyKey, abyKey.data(), nCompared) : 0;
    if (nOrder == 0) nOrder = pclRecord->llGetRecNum() < llRecord ? -1 : pclRecord->llGetRecNum() > llRecord ? 1 : 0;
    return bForward ? nOrder > 0 : nOrder < 0;
}

bool bSeekPlaceInIndex(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, int64_t llRecord,
                       bool bForward, uint64_t ullOptions) {
    using enum ePARSEDIRECTION;
    CItemData* pclItem = clAccess.xpclGetItemData(pszItem);
    auto* pclPosition = dynamic_cast<CLastItemKeyBTree*>(pclItem->pclGetLastItem());
    if (!pclItem->pclGetItem()->bIsKey() || !pclPosition) return false;

    // The bytes that a shorter key leaves are the lowest before its records and the highest after them, in a rising
    // order of bytes.
    const uint32_t nKeySize = pclItem->pclGetItem()->nGetKeySize();
    std::vector<uint8_t> abyPlace(nKeySize, llRecord == llAfterKey ? 0xFF : 0x00);
    std::memcpy(abyPlace.data(), abyKey.data(), std::min<size_t>(abyKey.size(), nKeySize));
    pclItem->StartParsing(false, false);
    pclPosition->vForgetSearch();
    pclPosition->SetRecNum(llRecord);
    pclPosition->xSetValue(abyPlace.data(), nKeySize);
    pclPosition->SetLeafRecNum(llRecord);
    // A place that is no entry of a leaf: the index looks the pair up.
    pclPosition->SetLeafOffset(0);
    pclPosition->vUnvalidate();
    clAccess.xVLitxxx(pszItem, Current, 1, ullOptions);

    // The entry read is the first at or after the pair: forward it is the one sought, unless it is the record of the
    // place itself; backward the one sought comes before it.
    const auto bBeyond = [&] { return bBeyondPlace(clAccess, pszItem, abyKey, llRecord, bForward); };
    const ePARSEDIRECTION eOnward = bForward ? Next : Previous;
    const ePARSEDIRECTION eBack = bForward ? Previous : Next;
    if (bForward && !clAccess.bGetVEnDehors() && !bBeyond()) clAccess.xVLitxxx(pszItem, Next, 1, ullOptions);
    if (!bForward) {
        if (clAccess.bGetVEnDehors())
            clAccess.xVLitxxx(pszItem, Last, 1, ullOptions);
        else if (bBeyondPlace(clAccess, pszItem, abyKey, llRecord, false))
            return false;
        else
            clAccess.xVLitxxx(pszItem, Previous, 1, ullOptions);
    }
    if (clAccess.bGetVEnDehors()) {
        // Nothing lies beyond: the nearest record on the other side must fall short of the place.
        clAccess.xVLitxxx(pszItem, bForward ? Last : First, 1, ullOptions);
        if (clAccess.bGetVEnDehors()) return true;
        if (bBeyond()) return false;
        clAccess.xVLitxxx(pszItem, eOnward, 1, ullOptions);
        return clAccess.bGetVEnDehors();
    }
    if (!bBeyond()) return false;
    // The record before it, on the way to it, must fall short of the place, or the index has another order.
    const int64_t llFound = clAccess.pclGetCurrentRecord()->llGetRecNum();
    clAccess.xVLitxxx(pszItem, eBack, 1, ullOptions);
    if (!clAccess.bGetVEnDehors() && bBeyond()) return false;
    clAccess.xVLit(llFound, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    if (clAccess.bGetVEnDehors() || !bBrowseFromCurrent(clAccess, pszItem)) return false;
    pclItem->StartParsing(false, false);
    return true;
}
