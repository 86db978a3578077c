// A key sought by the client comes as the bytes of the index, which the local access does not search for: its searches
// take values. The browse position of the key is put instead where a pair of that key and a record number before (or
// after) every other would lie, and the read of the current record finds the entry that follows the place in the
// index, as it does for a position whose record is gone.
#include "platform/server/KeySeek.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "access/DataAccess.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyBTree.h"
#include "items/Record.h"
#include "storage/Options.h"

namespace {

/// The order of the current record's key against the key sought, over the length of the latter.
int nOrderOf(CDataAccess& clAccess, CItemData& clItem, std::span<const uint8_t> abyKey) {
    const CItem* pclItem = clItem.pclGetItem();
    const auto* pbyKey = clAccess.pclGetCurrentRecord()->vxpGetKeyValue(&clAccess, pclItem);
    const auto nCompared = static_cast<uint32_t>(std::min<size_t>(abyKey.size(), pclItem->nGetKeySize()));
    return pbyKey ? clItem.pclGetLastItem()->xnCompare(pbyKey, abyKey.data(), nCompared) : 0;
}

}  // namespace

bool bSeekKeyInIndex(CDataAccess& clAccess, const char* pszItem, std::span<const uint8_t> abyKey, bool bForward,
                     uint64_t ullOptions) {
    using enum ePARSEDIRECTION;
    CItemData* pclItem = clAccess.xpclGetItemData(pszItem);
    auto* pclPosition = dynamic_cast<CLastItemKeyBTree*>(pclItem->pclGetLastItem());
    if (!pclItem->pclGetItem()->bIsKey() || !pclPosition) return false;

    // The bytes that a shorter key leaves are the lowest forward and the highest backward, in a rising order of bytes.
    const uint32_t nKeySize = pclItem->pclGetItem()->nGetKeySize();
    std::vector<uint8_t> abyPlace(nKeySize, bForward ? 0x00 : 0xFF);
    std::memcpy(abyPlace.data(), abyKey.data(), std::min<size_t>(abyKey.size(), nKeySize));
    const int64_t llBeside = bForward ? 0 : std::numeric_limits<int64_t>::max();
    pclItem->StartParsing(false, false);
    pclPosition->vForgetSearch();
    pclPosition->SetRecNum(llBeside);
    pclPosition->xSetValue(abyPlace.data(), nKeySize);
    pclPosition->SetLeafRecNum(llBeside);
    // A place that is no entry of a leaf: the index looks the pair up.
    pclPosition->SetLeafOffset(0);
    pclPosition->vUnvalidate();
    clAccess.xVLitxxx(pszItem, Current, 1, ullOptions);

    // Forward, the entry found follows the place; backward it is the first one past it, and the one sought is before.
    const auto bBeyond = [&] { return bForward ? nOrderOf(clAccess, *pclItem, abyKey) >= 0
                                               : nOrderOf(clAccess, *pclItem, abyKey) <= 0; };
    if (!bForward && clAccess.bGetVEnDehors()) {
        clAccess.xVLitxxx(pszItem, Last, 1, ullOptions);
    } else if (!bForward) {
        if (bBeyond()) return false;
        clAccess.xVLitxxx(pszItem, Previous, 1, ullOptions);
    }
    if (clAccess.bGetVEnDehors()) {
        // Nothing on that side of the place: true when the farthest record on the other side is short of the key.
        clAccess.xVLitxxx(pszItem, bForward ? Last : First, 1, ullOptions);
        if (clAccess.bGetVEnDehors()) return true;
        if (bBeyond()) return false;
        clAccess.xVLitxxx(pszItem, bForward ? Next : Previous, 1, ullOptions);
        return clAccess.bGetVEnDehors();
    }
    if (!bBeyond()) return false;
    // The record before it, in the direction of the search, must be short of the key, or the index's order is another.
    const int64_t llFound = clAccess.pclGetCurrentRecord()->llGetRecNum();
    clAccess.xVLitxxx(pszItem, bForward ? Previous : Next, 1, ullOptions);
    const bool bExact = clAccess.bGetVEnDehors() || !bBeyond();
    if (!bExact) return false;
    clAccess.xVLit(llFound, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    clAccess.xVChangeCle(pszItem, 1, 0);
    pclItem->StartParsing(false, false);
    return !clAccess.bGetVEnDehors();
}
