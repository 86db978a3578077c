// The primitives of a local table: its records, its keys and its full-text indexes.
#include <algorithm>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/CharTables.h"
#include "base/Scope.h"
#include "base/ScratchArray.h"
#include "index/BTree.h"
#include "index/FTIndex.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/LastItemKeyBTree.h"
#include "items/Record.h"
#include "storage/FileFic.h"
#include "storage/VXError.h"
#include "tables/IndexPass.h"
#include "tables/KeptSearch.h"
#include "tables/TableVX.h"

namespace {

// The downcast is unchecked, so it holds only for an item that is a key: callers go through
// __pclGetIndex or test bIsKey as well.
CLastItemKeyBTree* pclGetKeyPosition(const CItemData* pclKey) {
    return static_cast<CLastItemKeyBTree*>(pclKey->pclGetLastItem());
}

// No other record means the whole record comes or goes, so the answer is true for each key. With
// two records, only the keys whose value changed between them need work in their tree.
bool xbKeyDiffers(const CItemData* pclKey, CRecord* pclRecord, CRecord* pclOther) {
    return !pclOther || pclKey->xbKeyHasChanged(pclRecord, pclOther);
}

// Tells whether an index has to be touched at all. One changed item is enough, and the search
// stops there. Ordinary items are compared between the two records, while a memo counts as changed
// as soon as user data was set for it.
bool xbTextHasChanged(CDataAccess* pclAccess, CFTIndex& clIndex, CRecord* pclOld, CRecord* pclNew) {
    return std::ranges::any_of(clIndex.xanGetItems(*pclAccess->pclGetTableDesc()), [&](uint32_t nItem) {
        const CItemData* pclItem = pclAccess->pclGetNItemData(nItem);
        if (!pclItem->pclGetItem()->bMemo_()) return pclItem->pclGetItem()->bHasChanged(pclOld, pclNew, -1);
        // Either record, since an undo swaps them.
        const uint32_t nMemo = pclItem->nGetItemMemoIndice();
        return pclNew->bUserDataDefined(nMemo) || pclOld->bUserDataDefined(nMemo);
    });
}

// A record without any text leaves no trace in the index. xDeleteWords applies the same test to
// the same values, so it does not ask for the removal of something that was never added.
void xAddWords(CDataAccess* pclAccess, CFTIndex& clIndex, CRecord* pclRecord) {
    const CFTIndexValues clValues = CTableVX::xclGetFTValues(pclAccess, clIndex, pclRecord);
    if (!clValues.bIsEmpty()) clIndex.xAddRecord(pclAccess, pclRecord->llGetRecNum(), clValues);
}

void xDeleteWords(CDataAccess* pclAccess, CFTIndex& clIndex, CRecord* pclRecord) {
    const CFTIndexValues clValues = CTableVX::xclGetFTValues(pclAccess, clIndex, pclRecord);
    if (!clValues.bIsEmpty()) clIndex.xDeleteRecord(pclAccess, pclRecord->llGetRecNum(), clValues);
}

// Takes the words from one state of the record to another. It is its own inverse: calling it with
// the two records swapped puts the former words back, which is how _vxUpdateFTIndex undoes it.
void xReplaceWords(CDataAccess* pclAccess, CFTIndex& clIndex, CRecord* pclOld, CRecord* pclNew) {
    if (!xbTextHasChanged(pclAccess, clIndex, pclOld, pclNew)) return;
    const CFTIndexValues clOld = CTableVX::xclGetFTValues(pclAccess, clIndex, pclOld);
    const CFTIndexValues clNew = CTableVX::xclGetFTValues(pclAccess, clIndex, pclNew);
    // One empty side still matters: a text that was emptied has words to remove, and a text that
    // was just filled has words to add. Only when both sides are empty is there nothing to do.
    if (!clOld.bIsEmpty() || !clNew.bIsEmpty()) clIndex.xModifyRecord(pclAccess, pclNew->llGetRecNum(), clOld, clNew);
}

}  // namespace

// Runs fnWork for 0 to nCount - 1, and takes back the finished steps if one throws. With four
// steps and a failure in step 2, nDone is 2, so fnUndo runs for 1 and then 0. The step that failed
// is not undone, so fnWork must leave nothing behind when it throws.
template <class Work, class Undo>
void CTableVX::__xForEachOrNone(uint32_t nCount, Work fnWork, Undo fnUndo) {
    uint32_t nDone = 0;
    // The guard has to exist before the first step, and it reads nDone by reference to see how far
    // the loop came.
    const auto clUndo = _clUndoStep([&] {
        while (nDone > 0) fnUndo(--nDone);
    });
    // nDone grows only after fnWork has returned, so it counts completed steps and never the one
    // in progress.
    for (; nDone < nCount; ++nDone) fnWork(nDone);
}

void CTableVX::_vUndoFailed() {
    m_pclFic->SetCutShort();
}

void CTableVX::_xInsertRecord(CTableAccess* pclAccess, CRecord* pclRecord) {
    m_pclFic->xAdd(pclAccess, pclRecord);
}

// The new record takes the place of pclAt, so for the data file this is a modification with pclAt
// as the old content, not an addition.
void CTableVX::_xInsertRecordAt(CTableAccess* pclAccess, CRecord* pclAt, CRecord* pclRecord) {
    m_pclFic->xModify(pclAccess, pclAt, pclRecord);
}

void CTableVX::_xModifyRecord(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew) {
    m_pclFic->xModify(pclAccess, pclOld, pclNew);
}

// The memo offsets are cleared in the record before the data file receives it. This changes the
// caller's record, so whoever still needs the offsets must take them beforehand.
void CTableVX::_xDeleteRecord(CTableAccess* pclAccess, CRecord* pclRecord) {
    for (CItemDataMemo* pclItem : pclAccess->clGetMemoItemDatas())
        pclItem->SetOffsetInRecord(pclRecord, CMemo::NoOffset);
    m_pclFic->xDelete(pclAccess, pclRecord, __bMemoFile());
}

void CTableVX::_xCrossRecord(CTableAccess* pclAccess, CRecord* pclRecord) {
    m_pclFic->xCross(pclAccess, pclRecord);
}

void CTableVX::_xUncrossRecord(CTableAccess* pclAccess, CRecord* pclRecord) {
    m_pclFic->xUncross(pclAccess, pclRecord);
}

int64_t CTableVX::_xllGetLastRecNum() {
    return m_pclFic->xllGetLastRecNum();
}

// The error carries the item's name and the table's. nSite tells the callers apart, so each passes
// a number of its own.
void CTableVX::__xRequireKey(const CItemData* pclItem, const char* pszTable, uint32_t nSite) {
    const CItem* pclDesc = pclItem->pclGetItem();
    if (!pclDesc->bIsKey()) xThrowError(family::LocalTable, nSite, err::NotAKey, pclDesc->pszGetName(), pszTable);
}

// Never returns null, so callers use the result directly. Two failures are kept apart: an item
// that the description does not count among its keys is the caller's mistake, while a key of the
// description that has no open tree means that the index file and the description disagree.
CBTree* CTableVX::__pclGetIndex(CDataAccess* pclAccess, const CItem* pclKey) const {
    // As an unsigned number a negative position becomes very large: -1 turns into 4294967295,
    // which fails the size test and ends as NotAKey.
    const auto nKey = static_cast<uint32_t>(pclKey->nGetKeyIndice());
    if (nKey < m_apclBTrees.size() && m_apclBTrees[nKey]) return m_apclBTrees[nKey].get();
    if (nKey >= m_pclDesc->nGetNumKeys())
        xThrowError(family::LocalTable, 2, err::NotAKey, pclKey->pszGetName(), pclAccess->pszGetName());
    m_pclNdx->xThrowIndexError(pclAccess, err::IndexOutOfStep);
}

// Refuses to write text keys when the file's alphabet is not the current one, since the new
// entries would be sorted differently from those already there. It changes nothing itself, so it
// belongs before the first write. A file with charset 0 accepts any alphabet.
void CTableVX::_xCheckKeysWritable(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) {
    const uint32_t dwCharset = m_pclFic->dwGetCharset();
    if (dwCharset == 0 || dwCharset == static_cast<uint32_t>(STR_nGetCurrentChangeCharset())) return;
    // A modification and a deletion begin by removing entries.
    const uint32_t nSite =
        pclOther || (pclRecord != pclAccess->pclGetCurrentRecord() && pclRecord->bIsIndexed()) ? 43 : 47;
    // A text key whose value stays the same is let through, because its tree will not be written.
    for (const CItemData* pclKey : pclAccess->clGetKeyItemDatas()) {
        if (pclKey->pclGetItem()->bLiteral_() && xbKeyDiffers(pclKey, pclRecord, pclOther))
            xThrowError(family::LocalTable, nSite, err::CharsetDiffers, pclAccess->pszGetName());
    }
}

// Adds the entries of pclNew: in each key when pclOld is null, otherwise only where the value
// changed. With AffectBrowse, a browse already under way on a key is also moved to the record's
// entry. If one key fails, the entries added to the keys before it are removed again.
void CTableVX::_xInsertIndex(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew, uint32_t dwOptions) {
    if (!__bIndexFile()) return;
    const std::span<CItemData* const> apclKeys = pclAccess->clGetKeyItemDatas();
    const int64_t llRecord = pclNew->llGetRecNum();
    const auto xInsertKey = [&](uint32_t nKey) {
        const CItem* pclDesc = apclKeys[nKey]->pclGetItem();
        // A browse that has not started has no position to move, so it is left alone even when the
        // option asks for it.
        const bool bFollow = (dwOptions & opt::AffectBrowse) && apclKeys[nKey]->bParsingStarted();
        const bool bChanged = xbKeyDiffers(apclKeys[nKey], pclNew, pclOld);
        if (!bChanged && !bFollow) return;

        CBTree* pclTree = __pclGetIndex(pclAccess, pclDesc);
        // A null position lets the entry be inserted without disturbing the browse on that key.
        CLastItemKeyBTree* pclPosition = bFollow ? pclGetKeyPosition(apclKeys[nKey]) : nullptr;
        const uint8_t* pbyKey = pclNew->vxpGetKeyValue(pclAccess, pclDesc);
        // An unchanged key already has its entry, and inserting it again would duplicate it. The
        // browse only has to find that entry, by value and record number.
        if (bChanged)
            pclTree->xInsert(pclAccess, pbyKey, llRecord, pclPosition);
        else
            pclTree->xbSearchExact(pclAccess, nullptr, pclPosition, pbyKey, llRecord);
        if (pclPosition) pclPosition->SetRecNum(llRecord);
    };
    // __xDeleteKey applies the same test of change as the insertion, so a key that was passed over
    // here is passed over by the undo too.
    __xForEachOrNone(static_cast<uint32_t>(apclKeys.size()), xInsertKey,
                     [&](uint32_t nKey) { __xDeleteKey(pclAccess, apclKeys[nKey], pclNew, pclOld); });
}

// Removes the entries of pclRecord: all of them when pclOther is null, otherwise only those whose
// value differs in pclOther. A failure puts back the entries already removed.
void CTableVX::_xDeleteIndex(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOther) {
    if (!__bIndexFile()) return;
    const std::span<CItemData* const> apclKeys = pclAccess->clGetKeyItemDatas();
    // The test has to match the one in __xDeleteKey. Without it the undo would insert a second
    // entry for a key that was never touched.
    const auto xRestoreKey = [&](uint32_t nKey) {
        if (!xbKeyDiffers(apclKeys[nKey], pclRecord, pclOther)) return;
        const CItem* pclDesc = apclKeys[nKey]->pclGetItem();
        __pclGetIndex(pclAccess, pclDesc)
            ->xInsert(pclAccess, pclRecord->vxpGetKeyValue(pclAccess, pclDesc), pclRecord->llGetRecNum());
    };
    __xForEachOrNone(
        static_cast<uint32_t>(apclKeys.size()),
        [&](uint32_t nKey) { __xDeleteKey(pclAccess, apclKeys[nKey], pclRecord, pclOther); }, xRestoreKey);
}

// Serves both as the work of _xDeleteIndex and as the undo of _xInsertIndex. The entry is
// identified by key value and record number together, so other records with the same value keep
// theirs.
void CTableVX::__xDeleteKey(CTableAccess* pclAccess, const CItemData* pclKey, CRecord* pclRecord, CRecord* pclOther) {
    if (!xbKeyDiffers(pclKey, pclRecord, pclOther)) return;
    const CItem* pclDesc = pclKey->pclGetItem();
    __pclGetIndex(pclAccess, pclDesc)
        ->xDelete(pclAccess, pclRecord->vxpGetKeyValue(pclAccess, pclDesc), pclRecord->llGetRecNum());
}

// Throws if a unique key of pclRecord already belongs to another record. IgnoreDuplicates wins
// over CheckDuplicates when both are given. Without a forced check, the setting for "*" is asked
// first, and a refusal there spares the search in every tree.
void CTableVX::_xCheckDuplicates(CTableAccess* pclAccess, CRecord* pclRecord, CRecord* pclOld, uint32_t dwOptions) {
    const bool bForced = dwOptions & opt::CheckDuplicates;
    if (!__bIndexFile() || (dwOptions & opt::IgnoreDuplicates)) return;
    if (!bForced && !pclAccess->bGetDuplicatesCheck("*")) return;

    // A record without entries may have lost its values to another since.
    CRecord* const pclIndexed = pclOld && pclOld->bIsIndexed() ? pclOld : nullptr;
    for (const CItemData* pclKey : pclAccess->clGetKeyItemDatas()) {
        const CItem* pclDesc = pclKey->pclGetItem();
        // With pclIndexed null, each unique key counts as changed and is searched. Otherwise an
        // unchanged value is skipped, since the record's own entry already holds it.
        if (!pclDesc->bUnique() || !xbKeyDiffers(pclKey, pclRecord, pclIndexed)) continue;

        CBTree* pclTree = __pclGetIndex(pclAccess, pclDesc);
        const uint8_t* pbyKey = pclRecord->vxpGetKeyValue(pclAccess, pclDesc);
        int64_t llHolder = recnum::None;
        if (!pclTree->xbSearch(pclAccess, &llHolder, pbyKey)) continue;
        // The entry found may be the record's own, so the next one with that key decides. For
        // record 7, finding 7 and nothing after it is fine, while finding 7 and then 9 is a
        // duplicate. Finding 9 at once needs no second search.
        if (llHolder == pclRecord->llGetRecNum() && !pclTree->xbSearch(pclAccess, &llHolder, pbyKey, eNEIGHBOUR::Next))
            continue;
        // Asked last, because it looks the item up by name.
        if (bForced || pclAccess->bGetDuplicatesCheck(pclDesc->pszGetName())) __xThrowDuplicate(pclAccess, pclDesc);
    }
}

// Needs an open index file, whose path goes into the error; _xCheckDuplicates has already returned
// when there is none.
void CTableVX::__xThrowDuplicate(const CDataAccess* pclAccess, const CItem* pclKey) const {
    CXError clError =
        clMakeError(family::LocalTable, 18, err::DuplicateKey, pclKey->pszGetName(), pclAccess->pszGetName());
    // The names and paths are attached as separate details, so that a handler can get at them
    // without taking the message text apart.
    clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
    clError.AddInfo(EIT_ITEMNAME, pclKey->pszGetName());
    clError.AddInfo(EIT_PATHFIC, m_pclFic->pszGetName());
    clError.AddInfo(EIT_PATHNDX, m_pclNdx->pszGetName());
    xThrowError(&clError);
}

// Collects the texts that an index covers, item by item and element by element. The same record
// content gives the same values, and removal depends on this: the words to delete are computed
// again, not remembered.
CFTIndexValues CTableVX::xclGetFTValues(CDataAccess* pclAccess, CFTIndex& clIndex, CRecord* pclRecord) {
    CFTIndexValues clValues;
    for (const uint32_t nItem : clIndex.xanGetItems(*pclAccess->pclGetTableDesc())) {
        CItemData* pclItem = pclAccess->pclGetNItemData(nItem);
        const CItem* pclDesc = pclItem->pclGetItem();
        for (uint32_t nElement = 0; nElement < pclDesc->nGetDimension(); ++nElement) {
            // Reset for each element, so that one without a value cannot pass on the text of the
            // element before it.
            const void* pText = nullptr;
            uint32_t nSize = 0;
            pclItem->xGetAddress(&pText, &nSize, static_cast<int32_t>(nElement), pclRecord);
            // Empty elements are left out. An item of dimension 3 whose second element is empty
            // contributes two values, and a record without text gives an empty set.
            if (pText && nSize != 0) clValues.Add(pText, nSize, pclDesc->bUnicode_());
        }
    }
    return clValues;
}

// Applies fnWork to the full-text indexes of the description under the all-or-none rule of
// __xForEachOrNone, so fnUndo has to be the exact inverse of fnWork.
void CTableVX::__xForEachFTIndex(CDataAccess* pclAccess, CFunctionRef<void(CFTIndex&)> fnWork,
                                 CFunctionRef<void(CFTIndex&)> fnUndo) {
    const uint32_t nIndexes = m_pclDesc->nGetNumFTIndex();
    if (nIndexes == 0) return;
    // Checked before any index is changed. Too few open trees would otherwise lead the loop past
    // the end of the vector.
    if (m_apclFTIndexes.size() < nIndexes) m_pclFtx->xThrowIndexError(pclAccess, err::IndexOutOfStep);
    __xForEachOrNone(
        nIndexes, [&](uint32_t nIndex) { fnWork(*m_apclFTIndexes[nIndex]); },
        [&](uint32_t nIndex) { fnUndo(*m_apclFTIndexes[nIndex]); });
}

// The memos that a record does not hold yet are read in any case.
void CTableVX::_vxAddFTIndex(CTableAccess* pclAccess, CRecord* pclRecord, bool) {
    __xForEachFTIndex(
        pclAccess, [&](CFTIndex& clIndex) { xAddWords(pclAccess, clIndex, pclRecord); },
        [&](CFTIndex& clIndex) { xDeleteWords(pclAccess, clIndex, pclRecord); });
}

// pclRecord must still give the texts that were indexed, because both the removal and its undo
// read them from it again.
void CTableVX::_vxDeleteFTIndex(CTableAccess* pclAccess, CRecord* pclRecord) {
    __xForEachFTIndex(
        pclAccess, [&](CFTIndex& clIndex) { xDeleteWords(pclAccess, clIndex, pclRecord); },
        [&](CFTIndex& clIndex) { xAddWords(pclAccess, clIndex, pclRecord); });
}

// Both records must carry the same record number: the work takes it from pclNew and the undo from
// pclOld.
void CTableVX::_vxUpdateFTIndex(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew) {
    __xForEachFTIndex(
        pclAccess, [&](CFTIndex& clIndex) { xReplaceWords(pclAccess, clIndex, pclOld, pclNew); },
        [&](CFTIndex& clIndex) { xReplaceWords(pclAccess, clIndex, pclNew, pclOld); });
}

// Moves the browse of a key and gives the record of the entry reached. The trees' own results are
// not looked at: callers learn from recnum::None that there is no entry.
void CTableVX::_xIndexedRead(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem,
                             ePARSEDIRECTION eDirection, int64_t llCount, bool bDistinct, int64_t* pllMoved) {
    CBTree* pclTree = __pclGetIndex(pclAccess, pclItem->pclGetItem());
    CLastItemKeyBTree* pclPosition = pclGetKeyPosition(pclItem);
    *pllRecord = recnum::None;
    // llCount, bDistinct and pllMoved concern only Next and Previous. The other directions do not
    // write *pllMoved, and Unset leaves the record at None without touching the tree.
    switch (eDirection) {
    case ePARSEDIRECTION::First: pclTree->__xbReadLimit(pclAccess, pllRecord, pclPosition, eLIMIT::Lowest); break;
    case ePARSEDIRECTION::Last: pclTree->__xbReadLimit(pclAccess, pllRecord, pclPosition, eLIMIT::Highest); break;
    case ePARSEDIRECTION::Next:
        pclTree->__xbReadNeighbour(pclAccess, pllRecord, pclPosition, eNEIGHBOUR::Next, llCount, bDistinct, pllMoved);
        break;
    case ePARSEDIRECTION::Previous:
        pclTree->__xbReadNeighbour(pclAccess, pllRecord, pclPosition, eNEIGHBOUR::Previous, llCount, bDistinct,
                                   pllMoved);
        break;
    case ePARSEDIRECTION::Current: pclTree->xbReadHere(pclAccess, pllRecord, pclPosition); break;
    case ePARSEDIRECTION::Unset: break;
    }
    // The entry's record lies anywhere in the data file, and so does the next one's: asking for both now lets their
    // bytes come while this step is checked and its record read, instead of each read waiting for its own. An entry
    // past the filter's bounds ends them, as the one after it does: neither record is read, and asking for both cost
    // a join, which steps past the matches of every outer row, a twentieth of its time.
    if (!pclPosition->bInRange()) return;
    m_pclFic->Prefetch(*pllRecord);
    // Reading the current entry again does not announce a step forward, so only its own record is
    // asked for.
    if (eDirection != ePARSEDIRECTION::Current) m_pclFic->Prefetch(pclTree->llGetRecordAhead());
}

// Looks a value up in a key's tree and leaves the browse there. The value is first brought into
// the key's form if bConvert is set; otherwise it must already have that form. A search on the
// start of a text or binary key must also respect the lower or upper bound of a filter.
bool CTableVX::_xbIndexedSearch(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, const void* pValue,
                                uint32_t nSize, bool bExact, bool bConvert, bool bForward, bool bExcludeValue,
                                int32_t nConversion) {
    const CItem* pclDesc = pclItem->pclGetItem();
    CBTree* pclTree = __pclGetIndex(pclAccess, pclDesc);
    CLastItemKeyBTree* pclPosition = pclGetKeyPosition(pclItem);

    // pValue may point into this array from here on, so it has to live until the end of the
    // method.
    CScratchArray<uint8_t> abyKey(bConvert ? pclDesc->nGetKeySize() : 0);
    if (bConvert) {
        void* pKey = abyKey.pGet();
        xCalculateGenericKeyValue(pclDesc, &pKey, pValue, &nSize, pclDesc->wGetKeyType(), 0, m_pclFic->dwGetCharset(),
                                  nConversion);
        pValue = pKey;
        // An exact search compares the whole key: a short text in a 20-byte key is compared over
        // 20 bytes. A search on a beginning keeps the shorter size instead.
        if (bExact) nSize = pclDesc->nGetKeySize();
    }

    // Some of the keys that begin with the value may lie before the filter's bound. A bound that is itself searched for
    // comes unconverted.
    const bool bPrefix = bConvert && !bExact && (pclDesc->bLiteral_() || pclDesc->bBinary_());
    if (!bPrefix || !pclPosition->bFirstValueOutFilter(pValue, nSize, bForward)) {
        const bool bFound =
            pclTree->xbSearch(pclAccess, pllRecord, pclPosition, pValue, nSize, bExact, bForward, bExcludeValue);
        // The record is read next, once its entry and its locks are checked: its bytes can come meanwhile.
        m_pclFic->Prefetch(*pllRecord);
        return bFound;
    }

    // The first match lies outside the filter, so the search starts from the bound. With a filter
    // starting at "DUM" and a search for "DU", an entry "DUA" must not be returned. The browse
    // goes to the first entry from "DUM" on, and it counts as found if that entry begins with
    // "DU".
    _xGoToBound(pllRecord, pclAccess, pclItem, bForward, bForward);
    pclPosition->xInitParsing(pValue, nSize, false);
    return *pllRecord != recnum::None && pclPosition->xbTestSearchSuccess(nullptr, CLastItem::UnknownSize, false);
}

// Puts the browse of an item on the current record. For a key, this means finding that record's
// entry in the tree; for another item, the record number is enough.
void CTableVX::xVChangeCle(CTableAccess* pclAccess, CItemData* pclItem, bool bKeepSearch, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const CItem* pclDesc = pclItem->pclGetItem();
    CLastItem* pclPosition = pclItem->pclGetLastItem();
    const CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    // Has to be taken before InitParsing, which starts the position afresh. The default object is
    // used when nothing is to be kept.
    const CKeptSearch clSearch = bKeepSearch ? CKeptSearch(*pclPosition) : CKeptSearch();
    pclPosition->InitParsing();

    bool bFound = true;
    if (pclDesc->bIsKey()) {
        // The record number takes part in the search because several records may share a value. If
        // records 4 and 9 have the same key and 9 is current, the browse must land on the entry of
        // 9.
        const uint8_t* pbyKey = pclCurrent->vxpGetKeyValue(pclAccess, pclDesc);
        const CIndexPass clPass(m_pclNdx.get(), pclAccess, dwOptions);
        bFound = __pclGetIndex(pclAccess, pclDesc)
                     ->xbSearchExact(pclAccess, nullptr, pclGetKeyPosition(pclItem), pbyKey, pclCurrent->llGetRecNum());
        pclPosition->SetSearch(bFound);
    } else {
        pclPosition->SetRecNum(pclCurrent->llGetRecNum());
    }
    clSearch.xRestore(*pclPosition);
    // Thrown last, so that a kept search is back in place even when the record has no entry.
    if (!bFound) throw CXException_EOF();
}

char* CTableVX::xpzSetMinMaxFilter(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin, uint32_t nMinSize,
                                   bool bIncludeMin, const void* pMax, uint32_t nMaxSize, bool bIncludeMax,
                                   bool bConvert, int32_t nConversion) {
    const CCriticalScope clSection(*this);
    __xRequireKey(pclItem, pszGetName(), 9);
    return xpzSetMinMaxFilterGeneric(pclAccess, pclItem, pMin, nMinSize, bIncludeMin, pMax, nMaxSize, bIncludeMax,
                                     bConvert, nConversion);
}

char* CTableVX::xpzVFiltre(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin, bool bIncludeMin,
                           const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    const CCriticalScope clSection(*this);
    __xRequireKey(pclItem, pszGetName(), 1);
    return xpzSetFilterGeneric(pclAccess, pclItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition, bConvert);
}

// There is no item here and so no key to require, unlike in the two methods above.
char* CTableVX::xpzVFiltre(CTableAccess* pclAccess, const CAUStringManip& clCondition) {
    const CCriticalScope clSection(*this);
    return xpzSetFilterGeneric(pclAccess, clCondition);
}

// Passes the entries of the given keys to fnEntry in key order, marking where a new value begins,
// and returns the number of active records to compare with. Entries A, A, B for records 3, 8, 5
// give (true, 3), (false, 8), (true, 5).
int64_t CTableVX::xllWalkKeys(CTableAccess* pclAccess, std::span<const CItem* const> apclKeys,
                              CFunctionRef<void(size_t nKey, bool bNewRun, int64_t llRecord)> fnEntry) {
    // The sections in the order of every read, then the pass: no writer of this process changes the set meanwhile.
    const CCriticalScope<CTableAccess> clAccessSection(*pclAccess);
    const CCriticalScope clSection(*this);
    if (!m_pclNdx) {
        const CXError clError = clMakeInternalError(family::LocalTable, 92);
        xThrowError(&clError);
    }
    const CIndexPass clPass(m_pclNdx.get(), pclAccess);
    // Keeps the value of the current run. It is a copy, since the cursor's own key changes with
    // each step.
    std::vector<uint8_t> abyRun;
    for (size_t nKey = 0; nKey < apclKeys.size(); ++nKey) {
        CBTree& clTree = *__pclGetIndex(pclAccess, apclKeys[nKey]);
        const uint16_t wKeySize = clTree.wGetKeySize();
        abyRun.resize(wKeySize);
        CBTree::stCursor stEntry;
        bool bFirst = true;
        for (bool bOn = clTree.xbSeek(pclAccess, &stEntry, stKeyProbe::Start()); bOn;
             bOn = clTree.xbStep(pclAccess, &stEntry)) {
            const uint8_t* pbyKey = stEntry.pbyGetKey();
            // The first entry needs its own test: abyRun then holds zeros or bytes left by the
            // previous key, and an entry could happen to equal them.
            const bool bNewRun = bFirst || clTree.nCompareKey(pbyKey, abyRun.data()) != 0;
            if (bNewRun) std::copy_n(pbyKey, wKeySize, abyRun.begin());
            bFirst = false;
            fnEntry(nKey, bNewRun, stEntry.llGetRecord());
        }
    }
    // Counted while the sections and the pass are still held, and without asking for a refresh, so
    // that the figure can be compared with the entries just walked.
    return m_pclFic->xllGetNumActiveRecord(pclAccess, pclAccess->nGetContextID(), false);
}
