// Whole records: copies between accesses, comparison, the caller's record buffer, and routing.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "access/DataAccess.h"
#include "access/RecordCopyPlan.h"
#include "access/RecordRouting.h"
#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemNameExtractor.h"
#include "items/RecordGeneric.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/Calculation.h"

namespace {

/// -1 for an item that is no array.
int nElementOf(const CItemData& clItem, uint32_t nIndex) {
    // Callers run the index from 0 up to the dimension and pass the result straight on: with a
    // dimension of 1 the single pass gives -1, with a dimension of 3 the passes give 0, 1 and 2.
    return clItem.nGetDimension_() > 1 ? static_cast<int>(nIndex) : -1;
}

/// Whether a copy of the item from the other moves its bytes as they are: the same stored form and size, no array of
/// another size, nothing that a copy converts, computes or reads elsewhere (a memo, a binary value, whose bytes past
/// its length a copy clears, a computed or composite item), and its values in its access's own current record.
bool bCopiedAsBytes(const CItemData& clTarget, const CItemData& clSource, const CDataAccess* pclTarget,
                    const CDataAccess* pclSource) {
    const CItem& clTo = *clTarget.pclGetItem();
    const CItem& clFrom = *clSource.pclGetItem();
    // The typeid tests look at the dynamic type, so an item of a class derived from CItemData
    // fails here and goes through its own virtual copy. Decimal alone also compares the scale,
    // since two decimals may agree in type and size and still differ in scale.
    return typeid(clTarget) == typeid(CItemData) && typeid(clSource) == typeid(CItemData) && !clTarget.bCalculated() &&
           !clSource.bCalculated() && clTarget.pclGetDataAccess() == pclTarget &&
           clSource.pclGetDataAccess() == pclSource && clTo.eGetType() == clFrom.eGetType() &&
           clTo.nGetItemSize() == clFrom.nGetItemSize() && clTo.nGetDimension() == clFrom.nGetDimension() &&
           !clTo.bIsComposedKey() && !clFrom.bIsComposedKey() && !clTo.bMemo_() && !clFrom.bMemo_() &&
           !clTo.bBinary_() && (clTo.eGetType() != eITEMTYPE::Decimal || clTo.nGetScale() == clFrom.nGetScale());
}

// Null equals only null, and a null is settled before the comparison is called. A comparison that
// fails counts as a difference, so two values that cannot be compared are never reported as equal.
bool bSameValue(const CAny& clFirst, const CAny& clSecond) {
    if (clFirst.bIsNull() || clSecond.bIsNull()) return clFirst.bIsNull() == clSecond.bIsNull();
    int bDifferent = 0;
    return !result::bFailed(nDifferent(clFirst, clSecond, &bDifferent)) && !bDifferent;
}

}  // namespace

// Works in place on a field of the caller's buffer, for both directions of the generic copy. It
// touches only literal items with a space setting, and treats each array element as a text of its
// own.
void CDataAccess::_AdjustBufferTexts(const CItemData& clItem, uint8_t* pbyField) {
    const eVSPACEMANAGMENT eSpace = clItem.bLiteral_() ? clItem.eGetSpace() : eVSPACEMANAGMENT::None;
    const uint32_t nSize = clItem.pclGetItem()->nGetItemSize();
    if (eSpace == eVSPACEMANAGMENT::None || nSize == 0) return;
    for (uint32_t i = 0; i < clItem.nGetDimension_(); ++i) {
        char* pszText = reinterpret_cast<char*>(pbyField) + std::size_t{i} * nSize;
        // The last byte of an element is kept for the terminator, so at most nSize - 1 characters
        // count. The test on nSize == 0 above keeps this subtraction from wrapping round.
        std::size_t nLength = strnlen(pszText, nSize - 1);
        // With an element size of 6, trimming turns "AB" followed by three spaces into "AB", each
        // removed space becoming a zero byte.
        if (eSpace == eVSPACEMANAGMENT::Trim) {
            while (nLength > 0 && pszText[nLength - 1] == ' ') pszText[--nLength] = '\0';
        } else {
            // The padding starts at the old terminator and overwrites it: with an element size of
            // 6, "AB" gets three spaces and then a new terminator in byte 5. Any setting other
            // than None and Trim comes here.
            std::memset(pszText + nLength, ' ', nSize - 1 - nLength);
            pszText[nSize - 1] = '\0';
        }
    }
}

namespace {

/// Stands for the number of a record that has none.
int64_t llSignatureOf(const CRecord& clRecord) {
    // The sum covers the image as stored on disk, nGetSizeOnDisk bytes of the record's buffer, so
    // it depends on the content and not on which record object holds it.
    const uint8_t* pbyImage = clRecord.pGetBuffer();
    const uint32_t nSize = clRecord.nGetSizeOnDisk();
    uint64_t ullSum = 0;
    uint32_t nOffset = 0;
    // The comparison is strict, so the last 1 to 8 bytes are left to the byte loop: an image of 20
    // bytes gives words at 0 and 8 and then bytes 16 to 19, one of 16 bytes gives a single word
    // and then bytes 8 to 15. An empty image sums to 0.
    for (; nOffset + 8 < nSize; nOffset += 8) {
        const auto ullWord = LoadLE<uint64_t>(pbyImage + nOffset);
        const uint32_t nShift = nOffset / 8 % 64;
        // A shift of 0 is handled apart because shifting a 64-bit word by 64 is undefined. It
        // occurs for the first word and again for every 64th one after it.
        ullSum += nShift == 0 ? ullWord : ullWord << nShift | ullWord << (64 - nShift);
    }
    for (; nOffset < nSize; ++nOffset) {
        const uint32_t nByte = pbyImage[nOffset];
        const uint32_t nShift = nOffset % 8;
        ullSum += nShift == 0 ? nByte : nByte << nShift | nByte << (8 - nShift);
    }
    return static_cast<int64_t>(ullSum);
}

}  // namespace

// ---- Copies and comparison

void CDataAccess::vxClone(const CRecord* pclSource, CRecord* pclTarget, uint32_t dwOptions) {
    pclTarget->vxClone(pclSource, dwOptions);
}

CRecord* CDataAccess::vxpclGetClone(const CRecord* pclSource, uint32_t dwOptions) {
    return pclSource->vxpclGetClone(dwOptions);
}

// Items are matched by position and not by name, so both accesses must list the same items in the
// same order. The two checks compare only the size of the values and the number of items.
void CDataAccess::xCopyRecord(CDataAccess* pclSource, const CRecord* pclSourceRecord, CRecord* pclTarget,
                              bool bCopyNumber) {
    // Both checks come before the first write, so a refused copy leaves the target as it was.
    if (pclSourceRecord->nGetValSize() != pclTarget->nGetValSize())
        xThrowError(family::DataAccess, 8, err::RecordLayoutsDiffer, pclTarget->nGetValSize());
    if (pclSource->nGetNumItemData() != nGetNumItemData()) xThrowError(family::DataAccess, 9, err::ItemCountsDiffer);

    // Without bCopyNumber the target keeps its own number, while the state and the indexed mark
    // are taken over in either case.
    if (bCopyNumber) pclTarget->SetRecNum(pclSourceRecord->llGetRecNum());
    pclTarget->SetState(pclSourceRecord->eGetState());
    if (pclSourceRecord->bIsIndexed())
        pclTarget->SetAsIndexed();
    else
        pclTarget->UnsetAsIndexed();

    // Each value travels through this one CAny instead of as raw bytes, which lets paired items
    // differ in how they store it.
    CAny clValue;
    for (uint32_t nItem = 0; nItem < nGetNumItemData(); ++nItem) {
        CItemData* pclTo = pclGetNItemData(nItem);
        CItemData* pclFrom = pclSource->pclGetNItemData(nItem);
        // A composed item is not written itself; its components are items of their own and are
        // copied in their turn.
        if (pclTo->bComposed_()) continue;
        // Arrays of different sizes are copied up to the shorter one: from 3 elements to 5,
        // elements 0 to 2 are written and 3 and 4 keep their values.
        for (uint32_t i = 0; i < std::min(pclTo->nGetDimension_(), pclFrom->nGetDimension_()); ++i) {
            pclFrom->vxGetValue(&clValue, pclSourceRecord, nElementOf(*pclFrom, i), copyflag::Unicode);
            pclTo->vxSetValue(pclTarget, &clValue, nElementOf(*pclTo, i));
        }
    }
}

// Compares values and not bytes, pairing the items by position as xCopyRecord does. Record number
// and state play no part, and a difference in layout or count gives false instead of an error.
bool CDataAccess::xbRecordEqual(const CRecord* pclOwn, const CRecord* pclOther, CDataAccess* pclOtherAccess) {
    if (pclOwn->nGetValSize() != pclOther->nGetValSize() || nGetNumItemData() != pclOtherAccess->nGetNumItemData())
        return false;
    CAny clOwnValue;
    CAny clOtherValue;
    for (uint32_t nItem = 0; nItem < nGetNumItemData(); ++nItem) {
        CItemData* pclOwnItem = pclGetNItemData(nItem);
        CItemData* pclOtherItem = pclOtherAccess->pclGetNItemData(nItem);
        // Unlike the copy, which stops at the shorter array, equality needs the same number of
        // elements.
        if (pclOwnItem->nGetDimension_() != pclOtherItem->nGetDimension_()) return false;
        for (uint32_t i = 0; i < pclOwnItem->nGetDimension_(); ++i) {
            pclOwnItem->vxGetValue(&clOwnValue, pclOwn, nElementOf(*pclOwnItem, i), copyflag::Unicode);
            pclOtherItem->vxGetValue(&clOtherValue, pclOther, nElementOf(*pclOtherItem, i), copyflag::Unicode);
            if (!bSameValue(clOwnValue, clOtherValue)) return false;
        }
    }
    return true;
}

// This is the road by name. A null or empty list, or the name that stands for all, leaves clNames
// empty, and then every item of this access is paired with the source's item of the same name.
void CDataAccess::xCopyRecordItems(CDataAccess* pclSource, CRecord* pclSourceRecord, const char* pszItems,
                                   const char* pszSourceItems, uint32_t dwOptions) {
    CItemNameList<> clNames;
    CItemNameList<> clSourceNames;
    if (pszItems && *pszItems && !bIsAllName(pszItems)) {
        // The two lists are extracted against different accesses, each against the one whose items
        // it names. Without a list for this access the source list is not looked at.
        CItemNameExtractor().xExtraction(this, pszItems, &clNames, false, true);
        CItemNameExtractor().xExtraction(pclSource, pszSourceItems, &clSourceNames, false, false);
    }
    // With a source list the names pair by position: "A,B" against "X,Y" copies X to A and Y to B.
    // Without one, each name is looked up on both sides.
    const bool bPaired = clSourceNames.nGetNumItems() > 0;
    // The check runs before the reset below, so a list that is refused costs the current record
    // nothing.
    __xCheckItems(pclSource, clNames, bPaired ? &clSourceNames : nullptr, dwOptions);

    if (dwOptions & copyopt::ResetFirst) xVRAZ("*", 0, nullptr);
    if (clNames.nGetNumItems() == 0)
        for (CItemData* pclItem : clGetItemDatas())
            __xCopyItem(pclItem, pclSource->pclGetItemData(pclItem->pszGetNAME()), pclSourceRecord, dwOptions);
    // A lookup that finds nothing hands a null pointer to __xCopyItem, which passes over it. So a
    // listed name that the source lacks is skipped when no source list was given.
    for (uint32_t i = 0; i < clNames.nGetNumItems(); ++i)
        __xCopyItem(pclGetItemData(clNames[i]), pclSource->pclGetItemData(bPaired ? clSourceNames[i] : clNames[i]),
                    pclSourceRecord, dwOptions);
}

// Copies all common items as the road by name does with no list, but keeps the pairing in the
// caller's plan, so that repeated copies between the same two accesses need neither name lookups
// nor checks.
void CDataAccess::xCopyRecordItems(CRecordCopyPlan* pclPlan, CDataAccess* pclSource, CRecord* pclSourceRecord,
                                   uint32_t dwOptions) {
    // A plan has no step for the reset, so this option goes by name and leaves the plan untouched.
    if (dwOptions & copyopt::ResetFirst)
        return xCopyRecordItems(pclSource, pclSourceRecord, nullptr, nullptr, dwOptions);
    // A plan found unusable is kept too: while it fits, later calls go straight to the road by
    // name without building it again.
    if (!__bPlanFits(*pclPlan, pclSource, dwOptions)) __MakePlan(pclPlan, pclSource, dwOptions);
    // __xbCopyByPlan returns false only before it has written anything, so the road by name can
    // start from the beginning.
    if (!pclPlan->m_bUsable || !__xbCopyByPlan(*pclPlan, pclSource, pclSourceRecord, dwOptions))
        xCopyRecordItems(pclSource, pclSourceRecord, nullptr, nullptr, dwOptions);
}

// Decides whether the remembered item pointers still belong to the two accesses. The options are
// part of the match because they decide which items may be moved as bytes.
bool CDataAccess::__bPlanFits(const CRecordCopyPlan& clPlan, const CDataAccess* pclSource, uint32_t dwOptions) const {
    const std::span<CItemData* const> apclOwn = clGetItemDatas();
    const std::span<CItemData* const> apclSource = pclSource->clGetItemDatas();
    if (clPlan.m_pclTarget != this || clPlan.m_pclSource != pclSource || clPlan.m_dwOptions != dwOptions ||
        clPlan.m_nTargetItems != apclOwn.size() || clPlan.m_nSourceItems != apclSource.size())
        return false;
    // Another access, or a description made anew, has items of its own: a stale pairing would pass only if each of
    // those came at the very address of the one that it replaced, in the same order, with its description's item
    // also at the same address.
    size_t nOwn = 0;
    // The plan's items are in the order of this access's list, so nOwn only moves forward and the
    // whole check is one pass over the list.
    for (const CRecordCopyPlan::stItem& stItem : clPlan.m_astItems) {
        while (nOwn < apclOwn.size() && apclOwn[nOwn] != stItem.pclTarget) ++nOwn;
        // The order of these tests matters. The plan's pointers may be stale, so each is first
        // found in the current list and only then followed to its description. The index needs no
        // range check, because the source's item count was compared above.
        if (nOwn == apclOwn.size() || stItem.pclTarget->pclGetItem() != stItem.pclTargetItem ||
            apclSource[stItem.nSourceIndex] != stItem.pclSource ||
            stItem.pclSource->pclGetItem() != stItem.pclSourceItem)
            return false;
    }
    return true;
}

// Pairs the items by name, marks those whose bytes can be moved as they are, and joins
// neighbouring ones into runs. The plan is built in a local and moved to the caller at the end, so
// an exception on the way leaves the caller's plan as it was.
void CDataAccess::__MakePlan(CRecordCopyPlan* pclPlan, CDataAccess* pclSource, uint32_t dwOptions) {
    const std::span<CItemData* const> apclSource = pclSource->clGetItemDatas();
    CRecordCopyPlan clPlan;
    clPlan.m_pclTarget = this;
    clPlan.m_pclSource = pclSource;
    clPlan.m_dwOptions = dwOptions;
    clPlan.m_nTargetItems = static_cast<uint32_t>(clGetItemDatas().size());
    clPlan.m_nSourceItems = static_cast<uint32_t>(apclSource.size());
    // A query's items may each stand for another access's record: they are paired, and each copied as an item.
    const bool bQuery = vbQuery() || pclSource->vbQuery();
    clPlan.m_bUsable = true;
    for (CItemData* pclItem : clGetItemDatas()) {
        CItemData* pclFrom = pclSource->pclGetItemData(pclItem->pszGetNAME());
        // An item without a namesake in the source is left out, as the road by name skips it.
        if (!pclFrom) continue;
        const auto itFrom = std::ranges::find(apclSource, pclFrom);
        // The plan notes each source item's index for the later fit check. An item that the lookup
        // returns but the source's list does not hold has no index, which makes the whole plan
        // unusable.
        if (itFrom == apclSource.end()) clPlan.m_bUsable = false;
        if (!clPlan.m_bUsable) break;
        // An automatic identifier without the AutoId option is kept out of the runs; it stays in
        // the plan and reaches __xCopyItem, which leaves it alone.
        const bool bBytes = !bQuery && !(pclItem->bIDAuto() && !(dwOptions & copyopt::AutoId)) &&
                            bCopiedAsBytes(*pclItem, *pclFrom, this, pclSource);
        clPlan.m_astItems.push_back({pclItem, pclFrom, pclItem->pclGetItem(), pclFrom->pclGetItem(),
                                     static_cast<uint32_t>(itFrom - apclSource.begin()), bBytes});
        if (!bBytes) continue;
        const uint32_t oSource = pclFrom->pclGetItem()->nGetOffset();
        const uint32_t oTarget = pclItem->pclGetItem()->nGetOffset();
        const uint32_t nSize = pclItem->pclGetItem()->nGetTotalSize();
        std::vector<CRecordCopyPlan::stRun>& astRuns = clPlan.m_astRuns;
        // A run grows only when the item follows directly on both sides. Items at offsets 0 and 4,
        // of 4 and 10 bytes in both records, become one run of 14; if the second stood at 8 in the
        // target, there would be two runs.
        if (!astRuns.empty() && astRuns.back().oSource + astRuns.back().nSize == oSource &&
            astRuns.back().oTarget + astRuns.back().nSize == oTarget)
            astRuns.back().nSize += nSize;
        else
            astRuns.push_back({oSource, oTarget, nSize});
        // The furthest end of any run on each side. __xbCopyByPlan holds these against the record
        // sizes once, in place of a check for each run.
        clPlan.m_nSourceSize = std::max(clPlan.m_nSourceSize, oSource + nSize);
        clPlan.m_nTargetSize = std::max(clPlan.m_nTargetSize, oTarget + nSize);
    }
    // Without a common item, the road by name reports it.
    if (clPlan.m_astItems.empty()) clPlan.m_bUsable = false;
    *pclPlan = std::move(clPlan);
}

// Does all its refusals first, then moves the runs, then treats the items one by one. It returns
// false with both records untouched.
bool CDataAccess::__xbCopyByPlan(const CRecordCopyPlan& clPlan, CDataAccess* pclSource, CRecord* pclSourceRecord,
                                 uint32_t dwOptions) {
    // The resolved source record serves the runs and the null checks. The original argument, which
    // may be null, goes on to __xCopyItem, so that there each item can find the current record of
    // its own access.
    CRecord* pclFrom = pclSourceRecord ? pclSourceRecord : pclSource->pclGetCurrentRecord();
    CRecord* pclTo = pclGetCurrentRecord();
    // Without runs, every item is copied as the road by name copies it, each from and to its own record.
    if (!clPlan.m_astRuns.empty() &&
        (!pclFrom || !pclTo || pclFrom == pclTo || clPlan.m_nSourceSize > pclFrom->nGetValSize() ||
         clPlan.m_nTargetSize > pclTo->nGetValSize()))
        return false;
    // A null value that this access refuses is reported by the road by name, at its item.
    if (!(dwOptions & copyopt::AcceptNull) && !bNullSupported())
        for (const CRecordCopyPlan::stItem& stItem : clPlan.m_astItems)
            if (stItem.bBytes && !pclFrom->vbItemValueDefined(stItem.pclSourceItem)) return false;

    for (const CRecordCopyPlan::stRun& stRun : clPlan.m_astRuns)
        std::memcpy(pclTo->pbyGetValues() + stRun.oTarget, pclFrom->pbyGetValues() + stRun.oSource, stRun.nSize);
    // The memcpy above goes past the record's setters, so what the record notes beside the bytes
    // is brought up to date here: the item's key value is undefined and its null state taken from
    // the source.
    for (const CRecordCopyPlan::stItem& stItem : clPlan.m_astItems) {
        if (stItem.bBytes) {
            pclTo->vxUndefineKeyValue(stItem.pclTargetItem);
            pclTo->vItemValueDefined(stItem.pclTargetItem, pclFrom->vbItemValueDefined(stItem.pclSourceItem),
                                     stItem.pclTarget->nGetItemMemoIndice());
        } else {
            __xCopyItem(stItem.pclTarget, stItem.pclSource, pclSourceRecord, dwOptions);
        }
    }
    return true;
}

// Throws at the first problem and changes nothing. With an empty list it is enough that one item
// name exists on both sides.
void CDataAccess::__xCheckItems(const CDataAccess* pclSource, const CTSimpleArray<char*>& clNames,
                                const CTSimpleArray<char*>* pclSourceNames, uint32_t dwOptions) const {
    if (clNames.nGetNumItems() == 0) {
        for (const CItemData* pclItem : clGetItemDatas())
            if (pclSource->pclGetItemData(pclItem->pszGetNAME())) return;
        xThrowError(family::DataAccess, 10, err::NoCommonItem, pszGetName());
    }
    for (const char* pszName : clNames) {
        const CItemData* pclItem = pclGetItemData(pszName);
        if (!pclItem) xThrowError(family::DataAccess, 11, err::ItemUnknown, pszName, pszGetName());
        // An automatic identifier or a composed item named in a list is an error, whereas a copy
        // of all items silently skips it in __xCopyItem.
        if (pclItem->bIDAuto() && !(dwOptions & copyopt::AutoId))
            xThrowError(family::DataAccess, 12, err::AutoIdInCopyList, pszGetName(), pclItem->pszGetName());
        if (pclItem->bComposed_())
            xThrowError(family::DataAccess, 13, err::CompositeKeyNotWritable, pszGetName(), pclItem->pszGetName());
    }
    if (!pclSourceNames) return;
    // The counts are compared before the names, because the copy indexes the source list with
    // positions of the target list.
    if (pclSourceNames->nGetNumItems() != clNames.nGetNumItems())
        xThrowError(family::DataAccess, 14, err::ListLengthsDiffer, static_cast<int32_t>(clNames.nGetNumItems()),
                    static_cast<int32_t>(pclSourceNames->nGetNumItems()));
    for (const char* pszName : *pclSourceNames)
        if (!pclSource->pclGetItemData(pszName))
            xThrowError(family::DataAccess, 17, err::ItemUnknown, pszName, pclSource->pszGetName());
}

void CDataAccess::__xCopyItem(CItemData* pclTarget, const CItemData* pclSource, CRecord* pclSourceRecord,
                              uint32_t dwOptions) {
    // Null pointers are allowed here, since the callers pass on their lookups unchecked.
    if (!pclTarget || !pclSource || pclTarget->bComposed_()) return;
    if (pclTarget->bIDAuto() && !(dwOptions & copyopt::AutoId)) return;
    // The default record is that of the access owning the source item, which in a query need not
    // be the access named as the source of the copy.
    if (!pclSourceRecord) pclSourceRecord = pclSource->pclGetDataAccess()->pclGetCurrentRecord();
    CRecord* pclRecord = pclGetCurrentRecord(pclTarget);
    // Source and target get their own element number. From a dimension of 3 to one of 1, a single
    // pass reads element 0 and writes with -1.
    for (uint32_t i = 0; i < std::min(pclTarget->nGetDimension_(), pclSource->nGetDimension_()); ++i)
        pclTarget->xCopyValueFrom(pclRecord, pclSource, pclSourceRecord, dwOptions, nElementOf(*pclSource, i),
                                  nElementOf(*pclTarget, i));
}

// Looks up this access's alias in both queries, copies all items, and then the record number,
// which the item copy does not carry. Nothing happens if the source query has no such alias, and
// the number is left alone unless both sides have a current record.
void CDataAccess::vxQuery_CopyRecordItemsAndRecNum(CDataAccess* pclSource) {
    CDataAccess* pclFrom = pclSource->pclGetDataAccessInQuery(pszGetALIASNAMEINQUERY());
    const CDataAccess* pclTo = pclGetDataAccessInQuery(pszGetALIASNAMEINQUERY());
    if (!pclFrom) return;
    xCopyRecordItems(pclFrom, nullptr, nullptr, nullptr, copyopt::AcceptNull | copyopt::Query | copyopt::AutoId);
    if (pclTo && pclFrom->pclGetCurrentRecord() && pclTo->pclGetCurrentRecord())
        pclTo->pclGetCurrentRecord()->SetRecNum(pclFrom->pclGetCurrentRecord()->llGetRecNum());
}

// ---- The caller's record buffer

uint32_t CDataAccess::_nGetMemoOffsetSize() const {
    switch (pclGetTableDesc()->eGetType()) {
    case eDATATYPE::Local:
    case eDATATYPE::Journal:
    case eDATATYPE::Memory:
    case eDATATYPE::Native:
    case eDATATYPE::ServerLocal: return 8;
    default: return 4;
    }
}

// Returns true if the buffer reaches far enough. A short one throws only when structure checking
// is on and short buffers are not accepted; otherwise the caller gets false and stops there, with
// the earlier items already transferred. The needed size is 64 bits wide so that the running
// offset cannot wrap.
bool CDataAccess::_xbCheckBufferSize(uint32_t nSize, uint64_t nNeeded) const {
    if (nNeeded <= nSize) return true;
    if (nGetStatus(eSTATUS::StructureCheck) == status::CheckStructure &&
        !(nGetStatus(eSTATUS::SpecialOptions) & status::AcceptShortBuffers))
        xThrowError(family::DataAccess, 7, err::RecordBufferTooSmall, nSize, pclGetCurrentRecord()->nGetValSize());
    return false;
}

// Fields lie in the buffer one after another without gaps, in the order of the item list. The walk
// ends at the first composed item, so nothing listed after it is read.
void CDataAccess::_xUpdateRecordToRZVXGeneric(const void* pBuffer, uint32_t nSize) {
    CRecord* pclRecord = pclGetCurrentRecord();
    uint64_t nOffset = 0;
    for (const CItemData* pclItem : clGetItemDatas()) {
        if (pclItem->bComposed_()) break;
        // A memo's field is only passed over, but the buffer must still hold it.
        const uint32_t nWidth = pclItem->bMemo_() ? _nGetMemoOffsetSize() : pclItem->nGetTotalSize_();
        if (!_xbCheckBufferSize(nSize, nOffset + nWidth)) return;
        if (pclItem->bMemo_()) {
            nOffset += nWidth;
            continue;
        }
        // Spaces are adjusted in the caller's buffer itself before the values are taken from it,
        // so that memory must be writable despite the const parameter.
        uint8_t* pbyField = static_cast<uint8_t*>(const_cast<void*>(pBuffer)) + nOffset;
        _AdjustBufferTexts(*pclItem, pbyField);
        pclRecord->vxSetAllSubItemsValues(pclItem->pclGetItem(), pbyField);
        nOffset += nWidth;
    }
}

// Must lay out the fields exactly as _xUpdateRecordToRZVXGeneric reads them: same order, same
// widths, same end at the first composed item. A change to one has to be made in the other.
void CDataAccess::_xUpdateRecordFromRZVXGeneric(void* pBuffer, uint32_t nSize) {
    CRecord* pclRecord = pclGetCurrentRecord();
    uint64_t nOffset = 0;
    for (CItemData* pclItem : clGetItemDatas()) {
        if (pclItem->bComposed_()) break;
        const uint32_t nWidth = pclItem->bMemo_() ? _nGetMemoOffsetSize() : pclItem->nGetTotalSize_();
        if (!_xbCheckBufferSize(nSize, nOffset + nWidth)) return;
        uint8_t* pbyField = static_cast<uint8_t*>(pBuffer) + nOffset;
        if (pclItem->bMemo_()) {
            const void* pContent = nullptr;
            uint32_t nContentSize = 0;
            pclItem->xGetAddress(&pContent, &nContentSize, -1, pclRecord);
            // The field is cleared first, so that a memo without content, or with less than the
            // field holds, leaves zero bytes and not what the buffer held before. Longer content
            // is cut to the field: 20 bytes into a width of 8 copy 8.
            std::memset(pbyField, 0, nWidth);
            if (pContent) std::memcpy(pbyField, pContent, std::min(nWidth, nContentSize));
        } else {
            std::memcpy(pbyField, pclRecord->xabyGetItemPlace(pclItem->pclGetItem(), -1).data(), nWidth);
            // The adjustment works on the copy in the buffer; the record keeps its text as it is.
            _AdjustBufferTexts(*pclItem, pbyField);
        }
        nOffset += nWidth;
    }
}

// ---- Routing

uint32_t CDataAccess::nGetRecordRoutingSize() const {
    // An access without routing reports 0, here and for the offset, and ignores an offset that is
    // set.
    return m_pclRouting ? m_pclRouting->m_nSize : 0;
}

uint32_t CDataAccess::nGetRecordRoutingOffset() const {
    return m_pclRouting ? m_pclRouting->m_nOffset : 0;
}

void CDataAccess::SetRecordRoutingOffset(uint32_t nOffset) {
    if (m_pclRouting) m_pclRouting->m_nOffset = nOffset;
}

int64_t CDataAccess::vllGetOriginalRecNum(CRecordGeneric* pclRecord) {
    return pclRecord->llGetOriginalRecNum();
}

// Adds just this access to the caller's list, which is not cleared first.
bool CDataAccess::vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const {
    pclAccesses->xAdd(this);
    return false;
}

// Writes one identifier into the slot that matches this access's position in the list, counted
// from nOffset: with nOffset 4 and a match at position 1, slot 5. The slots must already exist. If
// no alias matches, nothing is written.
void CDataAccess::_GetTabCurrentRecId(const CRecord* pclRecord, CTSimpleArray<const CDataAccess*>* pclAccesses,
                                      CTSimpleArray<int64_t>* pclIds, uint32_t nOffset) const {
    for (uint32_t i = 0; i < pclAccesses->nGetNumItems(); ++i) {
        // Accesses are matched by their alias in the query and not by pointer, so another object
        // with the same alias is accepted; the first match ends the search.
        if (std::strcmp((*pclAccesses)[i]->pszGetALIASNAMEINQUERY(), pszGetALIASNAMEINQUERY()) != 0) continue;
        (*pclIds)[nOffset + i] = pclRecord->llGetRecNum() != 0 ? pclRecord->llGetRecNum() : llSignatureOf(*pclRecord);
        return;
    }
}
