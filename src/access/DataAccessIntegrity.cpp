// Referential integrity: the checks before a change, and the cascades through links.
#include <algorithm>
#include <cstring>

#include "access/DataAccess.h"
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/ScratchArray.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Link.h"
#include "items/LinkedRecord.h"
#include "items/Record.h"
#include "items/RecordedPosition.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "tables/Trigger.h"

namespace {

/// Marks the reads and writes of a cascade.
constexpr uint32_t InCascade = opt::NoLockRetry | opt::FromCascade;
// Each read of a cascade locks the record it reaches for writing, since that record is about to be
// deleted or changed; xRecurseModDel decides afterwards who gives the lock back.
constexpr uint32_t CascadeRead = InCascade | opt::LockWrite | opt::ReadRecord;

/// The value of an item in a record, as a search on a linked key takes it.
class CLinkValue {
public:
    // The buffer takes the larger of the two item sizes plus one wide character, and is zeroed
    // before the copy, so that a value shorter than the searched key is followed by zeros. With a
    // 10-byte item, a 20-byte key and a 2-byte wchar_t, it has 22 bytes.
    CLinkValue(CItemData& clItem, const CRecord* pclRecord, const CItemData& clKey)
        : m_nRoom(std::max(clItem.nGetTotalSize_(), clKey.nGetTotalSize_()) + sizeof(wchar_t)), m_abyBytes(m_nRoom) {
        uint8_t* pbyBytes = m_abyBytes.pGet();
        std::memset(pbyBytes, 0, m_nRoom);
        clItem.CopyValueTo(pbyBytes, clItem.bUnicode_() ? copyflag::Unicode : copyflag::Ansi, pclRecord, -1);
        m_pbyValue = pbyBytes;
        m_nSize = clItem.nGetTotalSize_();
        // The copy of a plain binary item begins with its length, a 16-bit little-endian number,
        // which is not part of the value. The pointer moves past that prefix and the stored length
        // becomes the search size, capped by the item: a stored 5 with a useful size of 20
        // searches 5 bytes, a stored 30 searches 20. A composed binary key is searched whole.
        if (clItem.bBinary_() && !clItem.bComposed_()) {
            m_pbyValue += CItem::BinaryPrefixSize;
            m_nSize = std::min<uint32_t>(LoadLE<uint16_t>(pbyBytes), clItem.pclGetItem()->nGetUsefulSize());
        }
    }

    void xSearch(CDataAccess& clAccess, const CItemData& clKey, CLinkedRecord* pclLinked, uint32_t dwOptions) const {
        clAccess.xSearch(clKey.pszGetName(), pclLinked, m_pbyValue, static_cast<int>(m_nSize),
                         dwOptions | opt::Forward);
    }

private:
    // Declared before the buffer because the buffer is built with this size.
    std::size_t m_nRoom;
    CScratchArray<uint8_t> m_abyBytes;
    // Points into m_abyBytes, possibly past the binary prefix, so it is valid only as long as this
    // object.
    const uint8_t* m_pbyValue;
    uint32_t m_nSize;
};

/// Calls `xVisit` on each key that can take part in a link.
template <class Visit>
void xForEachLinkKey(const CDataAccess& clAccess, Visit xVisit) {
    // Memo keys are passed over, so none of the checks built on this loop sees them.
    for (uint32_t i = 0; i < clAccess.nGetNumItemDataKey(); ++i)
        if (CItemData* pclKey = clAccess.pclGetItemDataKey(i); !pclKey->bMemo_()) xVisit(*pclKey);
}

// A null record gives an empty reference, which xPutBack takes to mean that no values were kept.
CRef<CRecord> xpclCloneOf(const CRecord* pclRecord) {
    return CRef<CRecord>::Share(pclRecord ? pclRecord->vxpclGetClone(recordclone::All) : nullptr);
}

// A composed key is reset through its components, each looked up by name in the same access; only
// a plain key is reset directly.
void xResetToDefault(CDataAccess& clAccess, CItemData& clKey) {
    if (!clKey.bComposed_()) return clKey.xRAZ(nullptr);
    const CItem& clItem = *clKey.pclGetItem();
    for (uint32_t i = 0; i < clItem.nGetNumComponents(); ++i)
        clAccess.xpclGetItemData(clItem.pclGetComponent(i)->pszGetName())->xRAZ(nullptr);
}

/// Runs one write of a cascade between the triggers that the linked table has for that command.
template <class Write>
void xWriteUnderTriggers(CDataAccess& clAccess, uint32_t nCommand, Write xWrite) {
    // With triggers switched off in the context, or on a transaction file, the write runs alone.
    CContext* pclContext = clAccess.pclGetContext();
    if (!pclContext->bGereTrigger() || clAccess.pclGetTableDesc()->bGetTransactionFile()) return xWrite();

    if (clAccess.xbExecuteTrigger(pclContext, nCommand, CTriggerE::ePOSITION::Before)) {
        // The answer counts only when a trigger ran. 'A' skips the write and the After trigger
        // without an error, so a cascade goes on with its next record; 'E' throws and ends the
        // cascade; another answer lets the write go ahead. Both letters are reset first, or they
        // would still stand when the next trigger is run.
        const char cAnswer = pclContext->cGetVAfaire();
        if (cAnswer == 'A' || cAnswer == 'E') pclContext->ResetAfaire();
        if (cAnswer == 'A') return;
        if (cAnswer == 'E') xThrowError(family::DataAccess, 30, err::CancelledByTrigger, clAccess.pszGetName());
    }
    xWrite();
    clAccess.xbExecuteTrigger(pclContext, nCommand, CTriggerE::ePOSITION::After);
}

}  // namespace

/// The program's access to a linked table, while the engine browses it on a key without its filter.
class CDataAccess::CBorrowedAccess {
public:
    /// With `bKeepValues` the browse may read and change the current record.
    CBorrowedAccess(CDataAccess& clAccess, CItemData& clKey, bool bKeepValues)
        : m_clAccess(clAccess),
          m_clKey(clKey),
          m_dwOptions(bKeepValues ? opt::NoLockRetry : 0),
          m_pclLastUsed(clAccess.m_pclLastUsedItem),
          m_pclLastParsed(clAccess.m_pclLastParsedItem),
          m_pclDeactivated(clAccess.m_pclDeactivatedFilteredItem),
          m_bKeyWasBrowsed(clKey.bParsingStarted()),
          m_bFound(clAccess.bGetVTrouve()),
          m_bOut(clAccess.bGetVEnDehors()),
          m_stCurrent(clAccess.pclGetCurrentRecord(), bKeepValues),
          m_stOriginal(clAccess.pclGetOriginalRecord(), bKeepValues),
          m_pclPosition(
              CRef<CRecordedPosition>::Share(clAccess.xpclVSauvePosition(nullptr, posopt::Internal | m_dwOptions))) {}

    /// Gives the access back, whether or not `xBrowse` throws.
    template <class Browse>
    void xRun(Browse xBrowse) {
        // Armed before the filter is lifted, so that a failure there is also undone. On the normal
        // path it is dismissed before xGiveBack is called, so a throw from xGiveBack does not run
        // it a second time.
        ScopeFail clGiveBack([this] { xGiveBack(); });
        // The filter could hide linked records from the browse. RestoreFilter, in xGiveBack,
        // brings it back.
        if (m_clAccess.bActiveFilter(&m_clKey)) m_clAccess.xVDesactiveFiltre(m_clKey.pszGetName());
        xBrowse();
        clGiveBack.Dismiss();
        xGiveBack();
    }

    /// The current record as it was; only with `bKeepValues`.
    CRecord* pclGetKeptRecord() const { return m_stCurrent.pclValues.get(); }

private:
    // The record number is kept in both modes, the values only on request, since a clone of the
    // whole record is needed just when the browse reads or changes it.
    struct stKeptRecord {
        stKeptRecord(const CRecord* pclRecord, bool bValues)
            : llRecord(pclRecord ? pclRecord->llGetRecNum() : recnum::None),
              pclValues(xpclCloneOf(bValues ? pclRecord : nullptr)) {}

        // The number is set after the values, so that it holds whatever the clone brought with it.
        void xPutBack(CRecord* pclRecord) const {
            if (!pclRecord) return;
            if (pclValues) pclRecord->vxClone(pclValues.get(), recordclone::All);
            pclRecord->SetRecNum(llRecord);
        }

        int64_t llRecord;
        CRef<CRecord> pclValues;
    };

    void xGiveBack() {
        // The return reads a record, and so can fail; the rest must be put back all the same.
        ScopeFail clRest([this] { xPutBackState(); });
        // A browse that the engine started on this key is wiped, so that the program does not find
        // one it never began. A key that the program was already browsing is left alone here.
        if (!m_bKeyWasBrowsed) {
            m_clKey.pclGetLastItem()->vForgetSearch();
            m_clKey.vxStopParsing();
        }
        // Must come before xPutBackState: the return moves the access and may read a record, and
        // the found flags, item pointers and record contents are then written over with the kept
        // ones.
        m_clAccess.xVRetourPosition(m_pclPosition.get(), posopt::ItemsSaved | posopt::RestoreFilter | m_dwOptions);
        clRest.Dismiss();
        xPutBackState();
    }

    // Reached once from xGiveBack, by the normal path or by its scope guard. The saved position is
    // freed last, and only if there was one to save.
    void xPutBackState() {
        m_clAccess.m_pclLastUsedItem = m_pclLastUsed;
        m_clAccess.m_pclLastParsedItem = m_pclLastParsed;
        m_clAccess.m_pclDeactivatedFilteredItem = m_pclDeactivated;
        m_clAccess.SetVTrouve(m_bFound);
        m_clAccess.SetVEnDehors(m_bOut);
        m_stCurrent.xPutBack(m_clAccess.pclGetCurrentRecord());
        m_stOriginal.xPutBack(m_clAccess.pclGetOriginalRecord());
        if (m_pclPosition) m_clAccess.xVLiberePosition(m_pclPosition.get());
    }

    CDataAccess& m_clAccess;
    CItemData& m_clKey;
    // Added to the options both when the position is saved and when it is returned to, so the two
    // calls agree.
    const uint32_t m_dwOptions;
    // These three are plain pointers without a reference of their own; the items belong to the
    // access, which must outlive this object.
    CItemData* const m_pclLastUsed;
    CItemData* const m_pclLastParsed;
    CItemData* const m_pclDeactivated;
    const bool m_bKeyWasBrowsed;
    const bool m_bFound;
    const bool m_bOut;
    const stKeptRecord m_stCurrent;
    const stKeptRecord m_stOriginal;
    // Declared last, so that the members above have captured the access's state before saving the
    // position can touch it.
    const CRef<CRecordedPosition> m_pclPosition;
};

// This switch and the two below are read from the table manager at each call, so a change there
// takes effect on the next check of the accesses that use it.
bool CDataAccess::bGeneralCheckCardinality() const {
    return pclGetTableManager()->bGeneralCheckCardinality();
}

bool CDataAccess::bGeneralOnDeleteRule() const {
    return pclGetTableManager()->bGeneralOnDeleteRule();
}

bool CDataAccess::bGeneralOnUpdateRule() const {
    return pclGetTableManager()->bGeneralOnUpdateRule();
}

// The link is looked for under the table name as given, then under the original name that the
// table manager holds for it. An unknown item gives a null link and the side None.
CLink* CDataAccess::pclGetLink(ILinkE::eSIDE* peSide, const char* pszItem, const char* pszTable,
                               const char* pszLinkedItem) {
    const CItemData* pclItem = pclGetItemData(pszItem);
    if (!pclItem) {
        *peSide = ILinkE::eSIDE::None;
        return nullptr;
    }
    if (CLink* pclLink = pclItem->pclGetLink(peSide, pszTable, pszLinkedItem)) return pclLink;
    return pclItem->pclGetLink(peSide, pclGetTableManager()->pszGetOriginalName(pszTable), pszLinkedItem);
}

ILink* CDataAccess::piGetLink(ILinkE::eSIDE* peSide, const char* pszItem, const char* pszTable,
                              const char* pszLinkedItem) {
    return pclGetLink(peSide, pszItem, pszTable, pszLinkedItem);
}

// ---- Before a change

void CDataAccess::xCheckInsertCardinality(uint32_t dwOptions) {
    if ((dwOptions & opt::IgnoreIntegrity) || !bGeneralCheckCardinality()) return;
    xForEachLinkKey(*this, [](CItemData& clKey) { clKey.xCheckInsertCardinality(); });
}

void CDataAccess::xCheckDeleteCardinality(CRecord* pclRecord, uint32_t dwOptions) {
    if ((dwOptions & opt::IgnoreIntegrity) || !bGeneralCheckCardinality()) return;
    xForEachLinkKey(*this, [&](CItemData& clKey) { clKey.xCheckDeleteCardinality(pclRecord); });
}

// A changed key is treated as a new value coming in and an old one going away. If it goes from 5
// to 7, the insertion check runs first, then the deletion check on the old record with 5. Keys
// that keep their value cost no search.
void CDataAccess::xCheckModifyCardinality(CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions) {
    if ((dwOptions & opt::IgnoreIntegrity) || !bGeneralCheckCardinality()) return;
    xForEachLinkKey(*this, [&](CItemData& clKey) {
        if (!clKey.xbKeyHasChanged(pclOld, pclNew)) return;
        clKey.xCheckInsertCardinality();
        clKey.xCheckDeleteCardinality(pclOld);
    });
}

void CDataAccess::xCheckDeleteRule(CLinkedRecord* pclLinked, CRecord* pclRecord, uint32_t dwOptions) {
    if (!bGeneralOnDeleteRule()) return;
    // The first pass goes over all keys before the second begins: with keys A and B the order is A
    // first, B first, A second, B second. Merging the passes would let one key's second step run
    // before another key's first. IgnoreIntegrity does not stop the loop here; the options are
    // handed on to each key.
    for (const bool bFirstPass : {true, false})
        xForEachLinkKey(*this,
                        [&](CItemData& clKey) { clKey.xCheckDeleteRule(pclLinked, bFirstPass, pclRecord, dwOptions); });
}

void CDataAccess::xCheckUpdateRule(CLinkedRecord* pclLinked, CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions) {
    if (!bGeneralOnUpdateRule()) return;
    // A key that no link names has no rule to check: its old and new values are not compared.
    xForEachLinkKey(*this, [&](CItemData& clKey) {
        if (clKey.nGetNumForeignLink() != 0 && clKey.xbKeyHasChanged(pclOld, pclNew))
            clKey.xCheckUpdateRule(pclLinked, pclOld, dwOptions);
    });
}

// Gives null when neither rule is in force or no key asks for a linked record. The cascade accepts
// that null and then works without a list of the records already handled.
std::unique_ptr<CLinkedRecord> CDataAccess::_xpclCreateLinkedRecord(eOPERATION eOperation) {
    const auto clKeys = clGetKeyItemDatas();
    if (!bGeneralOnDeleteRule() && !bGeneralOnUpdateRule()) return nullptr;
    if (std::none_of(clKeys.begin(), clKeys.end(), [](CItemData* pclKey) { return pclKey->bLinkedRecord(); }))
        return nullptr;
    return std::make_unique<CLinkedRecord>(eOperation);
}

// ---- The other tables, before the change

void CDataAccess::PrepareLinkedAccesses(eOPERATION eOperation, uint32_t dwOptions) {
    // One list is shared by the whole recursion, so that a table reached by several links is
    // prepared once per operation.
    std::vector<std::pair<const CDataAccess*, eOPERATION>> aPrepared;
    __PrepareLinkedAccesses(eOperation, dwOptions, aPrepared);
}

// Follows the checks of ItemDataIntegrity.cpp and the limits of xbCardinalitySearch, so that it opens no file that the
// change would not have: a count needs the other table for reading, a rule that changes its records for writing, and
// the changes of a cascade need in turn the tables of their own links.
void CDataAccess::__PrepareLinkedAccesses(eOPERATION eOperation, uint32_t dwOptions,
                                          std::vector<std::pair<const CDataAccess*, eOPERATION>>& aPrepared) {
    // Ends the recursion when links form a circle. If A and B cascade deletes to each other, the
    // visits are A Delete, B Cross, A Cross, and then B Cross is found in the list and returns.
    // The operation is part of the entry because a table needs different files for a deletion than
    // for a modification.
    if (std::find(aPrepared.begin(), aPrepared.end(), std::pair<const CDataAccess*, eOPERATION>(this, eOperation)) !=
        aPrepared.end())
        return;
    aPrepared.emplace_back(this, eOperation);

    // A table that cannot be opened is no error yet. The search or cascade that really needs it
    // asks for it again, without this catch, and the error comes out there.
    const auto pclNeed = [&](const char* pszTable, eOPENTIME eOpen) -> CDataAccess* {
        try {
            return m_pclContext->xpclGetUserDataAccess(pszTable, eOpen);
        } catch (...) {
            return nullptr;
        }
    };
    // The same test as the early return of xbCardinalitySearch: limits of 0 to unbounded need no
    // count, while 0 to 1 or 1 to unbounded do.
    const auto bCounted = [](int nMin, int nMax) { return nMin > 0 || nMax != ILinkE::Unbounded; };

    const bool bIgnored = dwOptions & opt::IgnoreIntegrity;
    const bool bCardinality = !bIgnored && bGeneralCheckCardinality();
    const bool bRemoval = eOperation == eOPERATION::Delete || eOperation == eOPERATION::Cross;
    const bool bInsertion = eOperation == eOPERATION::Add || eOperation == eOPERATION::Modify;
    // The two rule flags are never both set, since Modify is not a removal; the loop over the
    // rules below relies on this to choose a single status and rule per link.
    const bool bRemovalRules = bRemoval && bGeneralOnDeleteRule();
    const bool bUpdateRules = eOperation == eOPERATION::Modify && bGeneralOnUpdateRule();

    xForEachLinkKey(*this, [&](CItemData& clKey) {
        for (uint32_t i = 0; bCardinality && i < clKey.nGetNumForeignLink(); ++i) {
            const CLink* pclLink = clKey.pclGetForeignLink(i, eSTATUS::Cardinality);
            if (!pclLink) continue;
            // A value that arrives matters to the primary limits, one that leaves only to a
            // foreign minimum. Deleting with a foreign minimum of 0 therefore opens nothing, and
            // with 1 it opens the foreign table. Modify can meet either condition.
            if ((bInsertion && bCounted(pclLink->nGetPrimaryMin(), pclLink->nGetPrimaryMax())) ||
                ((bRemoval || eOperation == eOPERATION::Modify) && pclLink->nGetForeignMin() != 0))
                pclNeed(pclLink->pzGetTableForeign(), eOPENTIME::Read);
        }
        if (const CLink* pclLink = bCardinality ? clKey.pclGetPrimaryLink(eSTATUS::Cardinality) : nullptr) {
            // Taking a record away can only break a minimum, so a primary minimum of 0 makes the
            // count needless.
            const bool bRemovalCount = (bRemoval || eOperation == eOPERATION::Modify) && pclLink->nGetPrimaryMin() > 0;
            if ((bInsertion && bCounted(pclLink->nGetForeignMin(), pclLink->nGetForeignMax())) || bRemovalCount)
                pclNeed(pclLink->pzGetTablePrimary(), eOPENTIME::Read);
            if ((bInsertion && pclLink->nGetPrimaryMax() != ILinkE::Unbounded) || bRemovalCount)
                pclNeed(pclLink->pzGetTableForeign(), eOPENTIME::Read);
        }
        if (!bRemovalRules && !bUpdateRules) return;
        for (uint32_t i = 0; i < clKey.nGetNumForeignLink(); ++i) {
            const eSTATUS eStatus = bRemovalRules ? eSTATUS::DeleteRule : eSTATUS::UpdateRule;
            CLink* pclLink = clKey.pclGetForeignLink(i, eStatus);
            if (!pclLink) continue;
            const CLink::eRULE eRule = bRemovalRules ? pclLink->eGetOnDeleteRule() : pclLink->eGetOnUpdateRule();
            // A forbidding rule only has to see whether a linked record exists, hence the opening
            // for reading, and none when integrity is ignored. Cascade and default value are
            // prepared even then.
            if (eRule == CLink::eRULE::Forbidden && !bIgnored) pclNeed(pclLink->pzGetTableForeign(), eOPENTIME::Read);
            if (eRule != CLink::eRULE::Cascade && eRule != CLink::eRULE::DefaultValue) continue;
            CDataAccess* pclOther = pclNeed(pclLink->pzGetTableForeign(), eOPENTIME::Write);
            // A cascaded delete takes the records out as a cross does; a default value modifies them.
            const eOPERATION eCascaded =
                bRemovalRules && eRule == CLink::eRULE::Cascade ? eOPERATION::Cross : eOPERATION::Modify;
            // The options do not go down with the recursion: ignoring integrity holds for the
            // first table alone, and the linked tables are prepared with their full checks.
            if (pclOther) pclOther->__PrepareLinkedAccesses(eCascaded, 0, aPrepared);
        }
    });
}

// ---- In the linked table

bool CDataAccess::xbCardinalitySearch(CRecord* pclRecord, CItemData* pclItem, const char* pszTable, const char* pszKey,
                                      int nMin, int nMax, const char* pszLink, int, int* pnCount) {
    // The caller can tell from -1 that nothing was counted, as when the limits are 0 to unbounded
    // and the result is true at once.
    if (pnCount) *pnCount = -1;
    const bool bHasMax = nMax != ILinkE::Unbounded;
    if (nMin <= 0 && !bHasMax) return true;

    CDataAccess& clOther = *m_pclContext->xpclGetUserDataAccess(pszTable, eOPENTIME::Read);
    // A link cannot join a server table to one that is not, and the error names the link.
    if ((eGetAccessType() == eDATAACCESSTYPE::ServerTable) !=
        (clOther.eGetAccessType() == eDATAACCESSTYPE::ServerTable))
        xThrowError(family::DataAccess, 29, err::LinkServerAndLocal, pszLink);
    CItemData& clKey = *clOther.xpclGetItemData(pszKey);
    // The value is copied out before the browse begins, because a table linked to itself may give
    // this same access, whose position then moves.
    const CLinkValue clValue(*pclItem, pclRecord, clKey);

    int nCount = 0;
    // The record values are not kept here: these reads only count, and do not ask for the record
    // as those of a cascade do.
    CBorrowedAccess(clOther, clKey, false).xRun([&] {
        clValue.xSearch(clOther, clKey, nullptr, opt::NoLockRetry);
        while (clOther.bGetVTrouve()) {
            ++nCount;
            // Stops as soon as the answer is known, so the count handed back can be below the real
            // number. With 0 to 1 and 500 linked records it stops at 2 and the result is false;
            // with 1 to unbounded it stops at 1 and the result is true.
            if (bHasMax ? nCount > nMax : nCount >= nMin) break;
            clOther.xParseTable(&clKey, ePARSEDIRECTION::Next, 1, opt::NoLockRetry | opt::RewindOnFailure);
        }
    });
    if (pnCount) *pnCount = nCount;
    return nCount >= nMin && (!bHasMax || nCount <= nMax);
}

// Applies one link's rule to the records of the foreign table that hold the value pclItem has in
// pclRecord. Each is found through the foreign key, locked, then deleted, given the new value or
// reset to the default, and the access is finally given back to the program as it was.
void CDataAccess::xRecurseModDel(CItemData* pclItem, CLink* pclLink, CLinkedRecord* pclLinked, eRECURSIONMODE eMode,
                                 CRecord* pclRecord) {
    CDataAccess& clOther = *m_pclContext->xpclGetUserDataAccess(pclLink->pzGetTableForeign(), eOPENTIME::Write);
    CItemData& clKey = *clOther.xpclGetItemData(pclLink->pzGetItemForeign());
    // Copied once, before any write, so that the search keeps to this value while the records are
    // being changed.
    const CLinkValue clValue(*pclItem, pclRecord, clKey);
    CBorrowedAccess clBorrowed(clOther, clKey, true);

    // The linked records go the way the first one went: a cross at the start of the cascade
    // crosses them, while another operation, or no linked record, deletes them. The triggers run
    // are those of the matching command.
    const auto xDeleteLinked = [&] {
        if (pclLinked && pclLinked->eGetOriginalOperation() == eOPERATION::Cross)
            xWriteUnderTriggers(clOther, vxfunction::Cross,
                                [&] { clOther.xCross(recnum::Current, pclLinked, InCascade, nullptr); });
        else
            xWriteUnderTriggers(clOther, vxfunction::Delete,
                                [&] { clOther.xDelete(recnum::Current, pclLinked, InCascade); });
    };
    const auto xModifyLinked = [&] {
        // A mode other than Modify puts the default in the key. For Modify between two accesses,
        // the new value is taken from pclItem directly, as its own current record has not moved.
        if (eMode != eRECURSIONMODE::Modify)
            xResetToDefault(clOther, clKey);
        else if (&clOther != pclItem->pclGetDataAccess())
            clOther.xSetItemDataValue(clKey.pszGetName(), pclItem);
        else  // The table refers to itself, and the linked record has taken the place of the one with the new value.
            clKey.xCopyValueFrom(clOther.pclGetCurrentRecord(), pclItem, clBorrowed.pclGetKeptRecord(), 0, -1, -1);
        xWriteUnderTriggers(clOther, vxfunction::Modify,
                            [&] { clOther.xModify(recnum::Current, pclLinked, InCascade); });
    };

    clBorrowed.xRun([&] {
        clValue.xSearch(clOther, clKey, pclLinked, CascadeRead);
        while (clOther.bGetVTrouve()) {
            if (pclLinked) pclLinked->SetRecursionInProgressOn();
            {
                // The read locked the record. The journal gives the lock back once the record is in it; a record
                // refused before that is the cascade's to let go.
                const int64_t llReached = clOther.pclGetCurrentRecord()->llGetRecNum();
                // Runs when the write succeeds, when a trigger skips it and when it throws, and
                // always before the next record is read. It uses the number taken before the
                // write, which may change the current record. Without a linked record, or when the
                // access is not a CTableAccess, the lock is given back here in each case.
                const ScopeFail clLetGo([&] {
                    const auto* pclTable = dynamic_cast<const CTableAccess*>(&clOther);
                    if (!pclLinked || !pclTable || !pclLinked->bAlreadyProccessed(pclTable, llReached))
                        clOther.xVDebloqueNumEnr(llReached);
                });
                if (eMode == eRECURSIONMODE::Delete)
                    xDeleteLinked();
                else
                    xModifyLinked();
            }
            clOther.xParseTable(&clKey, ePARSEDIRECTION::Next, 1, CascadeRead | opt::RewindOnFailure);
        }
    });
}
