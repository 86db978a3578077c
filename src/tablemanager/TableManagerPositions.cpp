// The positions that the program and its table controls have saved.
//
// A table calls in here under its own section, so no access is ever called under the lock of the positions.
#include <algorithm>

#include "access/DataAccess.h"
#include "index/IndexMemory.h"
#include "items/ItemData.h"
#include "items/LastItemKeyMemory.h"
#include "items/RecordedPosition.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

using Bag = CIndexedBagRecordedPosition;
using PositionRef = CRef<CRecordedPosition>;

// The identifier is the index in the bag plus one, so index 0 gives 1 and zero is left to mean no
// position. The reference is added after xnAdd, so that a failure there leaves the count as it
// was.
int32_t xnRemind(Bag& clBag, CRecordedPosition* pclPosition) {
    const int32_t nPosition = clBag.xnAdd(pclPosition) + 1;
    pclPosition->dwAddRef();
    return nPosition;
}

// Zero, a negative number, an index outside the bag and an emptied slot all end in the same error,
// marked with the caller's site number.
CRecordedPosition* xpclFind(const Bag& clBag, int32_t nPosition, uint32_t nSite) {
    CRecordedPosition* pclPosition =
        nPosition > 0 && clBag.bValid(nPosition - 1) ? clBag.GetAt(nPosition - 1) : nullptr;
    if (!pclPosition) xThrowError(family::TableManager, nSite, err::PositionUnknown);
    return pclPosition;
}

/// With the reference that the bag had; null for an unknown identifier.
PositionRef pclTake(Bag& clBag, int32_t nPosition) {
    if (nPosition <= 0 || !clBag.bValid(nPosition - 1)) return nullptr;
    // Adopts the reference that xnRemind added, without changing the count. It must be read before
    // Delete empties the slot.
    PositionRef pclPosition = PositionRef::Adopt(clBag.GetAt(nPosition - 1));
    clBag.Delete(nPosition - 1);
    if (pclPosition) pclPosition->DecreaseCopy();
    return pclPosition;
}

/// Has each access free what it keeps for these positions. A failure must not keep the access from closing.
void FreeInAccesses(const std::vector<PositionRef>& apclPositions) {
    // Each position gets closing steps of its own, so a failure on one does not stop the others
    // from being freed. Positions without an access are skipped.
    for (const PositionRef& pclPosition : apclPositions)
        if (CDataAccess* pclAccess = pclPosition->pclGetDataAccess())
            CClosingSteps().Run([&] { pclAccess->xVLiberePosition(pclPosition.get()); });
}

/// Visits each position that has an access, once even when it has several identifiers.
template <class Visit>
void ForEachActive(const Bag& clFirst, const Bag& clSecond, Visit visit) {
    // The list is shared by both bags, because one position may have an identifier in each.
    std::vector<const CRecordedPosition*> apclSeen;
    for (const Bag* pclBag : {&clFirst, &clSecond})
        pclBag->ForEach([&](int, CRecordedPosition& clPosition) {
            if (!clPosition.bActivated()) return;
            // Only a position that has copies can come up twice, so the others are spared the
            // search in the list.
            if (clPosition.bCopyExist()) {
                if (std::ranges::count(apclSeen, &clPosition) > 0) return;
                apclSeen.push_back(&clPosition);
            }
            visit(clPosition);
        });
}

// Two accesses count as being on the same table when their original names match, even if they were
// opened under different names. The position must have an access, since pclOwn is used untested;
// ForEachActive sees to that.
bool bOnSameTable(CTableManager& clManager, const CRecordedPosition& clPosition, const CDataAccess& clAccess) {
    const CDataAccess* pclOwn = clPosition.pclGetDataAccess();
    return pclOwn == &clAccess || STR_nCmpLogiqueAnsiFast(clManager.pszGetOriginalName(pclOwn->pszGetName()),
                                                          clManager.pszGetOriginalName(clAccess.pszGetName())) == 0;
}

}  // namespace

// The bag takes a reference of its own; the caller keeps the one it has.
int32_t CTableManager::xhRemindPosition(CRecordedPosition* pclPosition) {
    const CCriticalScope clLock(m_clPositionsLock);
    return xnRemind(m_clPositions, pclPosition);
}

// The table controls have a separate bag with its own numbering, so the same identifier may exist
// in both and must be used with the matching methods.
int32_t CTableManager::xhRemindTableFieldPosition(CRecordedPosition* pclPosition) {
    const CCriticalScope clLock(m_clPositionsLock);
    return xnRemind(m_clTableFieldPositions, pclPosition);
}

// No reference is added for the caller: the pointer is good for as long as the bag, or another
// holder, keeps the position.
CRecordedPosition* CTableManager::xpclGetPosition(int32_t nPosition) {
    const CCriticalScope clLock(m_clPositionsLock);
    return xpclFind(m_clPositions, nPosition, 54);
}

CRecordedPosition* CTableManager::xpclGetTableFieldPosition(int32_t nPosition) {
    const CCriticalScope clLock(m_clPositionsLock);
    return xpclFind(m_clTableFieldPositions, nPosition, 55);
}

void CTableManager::DeletePosition(int32_t nPosition) {
    // Declared before the lock so that it is destroyed after it. Dropping the last reference may
    // destroy the position, and that must not happen under the lock.
    PositionRef pclPosition;
    const CCriticalScope clLock(m_clPositionsLock);
    pclPosition = pclTake(m_clPositions, nPosition);
}

void CTableManager::DeleteTableFieldPosition(int32_t nPosition) {
    // Outlives the lock for the same reason as in DeletePosition.
    PositionRef pclPosition;
    const CCriticalScope clLock(m_clPositionsLock);
    pclPosition = pclTake(m_clTableFieldPositions, nPosition);
}

// Treats the two bags differently: the program's positions on this access lose their identifiers,
// while those of the controls keep theirs and are only deactivated.
void CTableManager::DeleteDataAccessPosition(CDataAccess* pclAccess) {
    std::vector<PositionRef> apclDeleted;
    std::vector<PositionRef> apclOfControls;
    {
        const CCriticalScope clLock(m_clPositionsLock);
        m_clPositions.ForEach([&](int nIndex, const CRecordedPosition& clPosition) {
            if (clPosition.pclGetDataAccess() == pclAccess) apclDeleted.push_back(pclTake(m_clPositions, nIndex + 1));
        });
        m_clTableFieldPositions.ForEach([&](int, CRecordedPosition& clPosition) {
            // The extra reference keeps the position alive once the lock is left, when another
            // thread may delete its identifier.
            if (clPosition.pclGetDataAccess() == pclAccess) apclOfControls.push_back(PositionRef::Share(&clPosition));
        });
    }
    FreeInAccesses(apclDeleted);
    // The state is tested here rather than under the lock, since it may have changed since then. A
    // position collected twice, for two identifiers, is also found inactive the second time.
    for (const PositionRef& pclPosition : apclOfControls)
        if (pclPosition->bActivated()) CClosingSteps().Run([&] { pclPosition->Deactivate(); });
}

void CTableManager::__DeleteAllPosition() {
    // Collects the references of both bags, so that the accesses are called and the positions
    // destroyed only after the lock has been left.
    std::vector<PositionRef> apclDeleted;
    {
        const CCriticalScope clLock(m_clPositionsLock);
        for (Bag* pclBag : {&m_clPositions, &m_clTableFieldPositions}) {
            pclBag->ForEach(
                [&](int nIndex, const CRecordedPosition&) { apclDeleted.push_back(pclTake(*pclBag, nIndex + 1)); });
            pclBag->DeleteAll();
        }
    }
    FreeInAccesses(apclDeleted);
}

// Reaches the positions of every access on the same table, not just those of the access given.
void CTableManager::SetAllDataAccessPositionToEndehors(CDataAccess* pclAccess) {
    const CCriticalScope clLock(m_clPositionsLock);
    ForEachActive(m_clPositions, m_clTableFieldPositions, [&](CRecordedPosition& clPosition) {
        if (bOnSameTable(*this, clPosition, *pclAccess)) clPosition.vSetVEndehors();
    });
}

void CTableManager::UnvalidateAllDataAccessPosition(CDataAccess* pclAccess) {
    const CCriticalScope clLock(m_clPositionsLock);
    ForEachActive(m_clPositions, m_clTableFieldPositions, [&](CRecordedPosition& clPosition) {
        if (bOnSameTable(*this, clPosition, *pclAccess)) clPosition.vUnvalidate();
    });
}

// True when a saved key position on this item has a rank in the index memory; a rank below zero
// means that it has none.
bool CTableManager::bHasPositionMemoryOnRank(const CItem* pclItem) {
    const CCriticalScope clLock(m_clPositionsLock);
    bool bOnRank = false;
    ForEachActive(m_clPositions, m_clTableFieldPositions, [&](CRecordedPosition& clPosition) {
        // The visit cannot be broken off, so once the answer is known the remaining positions
        // return at once. The type test also makes the cast below valid.
        if (bOnRank || clPosition.veGetType() != ePOSITIONTYPE::KeyMemory) return;
        const auto& clInIndex = static_cast<const CLastItemKeyMemory&>(clPosition);
        const CItemData* pclItemData = clInIndex.pclGetItemData();
        bOnRank = pclItemData && pclItemData->pclGetItem() == pclItem && clInIndex.oGetIndexMemoryPosition() >= 0;
    });
    return bOnRank;
}

void CTableManager::UpdatePositionMemory(CIndexMemory* pclIndex, int64_t oRank, bool bInserted) {
    const CCriticalScope clLock(m_clPositionsLock);
    // Visiting each position once is essential here: one with two identifiers would otherwise be
    // corrected twice for a single insertion or deletion.
    ForEachActive(m_clPositions, m_clTableFieldPositions, [&](CRecordedPosition& clPosition) {
        if (clPosition.veGetType() != ePOSITIONTYPE::KeyMemory) return;
        auto* pclInIndex = static_cast<CLastItemKeyMemory*>(&clPosition);
        const CItemData* pclItem = pclInIndex->pclGetItemData();
        // Indexes are matched by item, so positions saved through another access are corrected
        // too.
        if (!pclItem || pclItem->pclGetItem() != pclIndex->pclGetItem()) return;
        if (bInserted)
            CIndexMemory::xUpdateSavedPositionAfterInsertion(pclInIndex, oRank, 0);
        else
            CIndexMemory::xUpdateSavedPositionAfterDeletion(pclInIndex, oRank);
    });
}
