// The base of every query node: its columns, the record of its calculated values, and the table commands that mean
// nothing on a query.
#include "access/Query.h"

#include <algorithm>

#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/ExpEvaluable.h"
#include "host/InfoRubrique.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/ItemDataQuery.h"
#include "items/RecordGeneric.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

bool bText(const char* psz) {
    return psz && *psz;
}

/// The size of a decimal from its digit counts.
uint32_t nDecimalSize(int nInteger, int nDecimal) {
    // The two counts add up to the precision that indexes the size table: 10 and 2 read entry 12.
    // A sum above MaxDigits reads the last entry allowed, and a sum of zero or less never reaches
    // the table.
    const int nDigits = nInteger + nDecimal;
    if (nDigits <= 0) return 18;
    return IDecimal::mg_PToN[std::min(nDigits, static_cast<int>(decimal::MaxDigits))];
}

}  // namespace

CQuery::CQuery(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CDataAccess(pszName, pclParameters, pclContext) {}

CQuery::CQuery() = default;

CQuery::~CQuery() {
    CQuery::_vTerminate();
}

// A second call does nothing, so the destructor may follow an earlier explicit termination. The
// query lets go of its own columns and record before the base class ends.
void CQuery::_vTerminate() {
    if (m_bTerminated) return;
    _FreeQueryColumns();
    m_pclValuedRecord.Reset();
    CDataAccess::_vTerminate();
}

void CQuery::_FreeQueryColumns() {
    // The hash table uses the columns themselves as keys, so it is emptied while they still live;
    // only then does the list give up its reference to each.
    m_clColumns.xDeleteAll();
    for (CItemDataQuery* pclColumn : m_apclColumns) pclColumn->dwRelease();
    m_apclColumns.clear();
}

// An item that belongs to another access is looked up there, which may pass it on in turn. No
// item, or one of this query's own, means this query's current record.
CRecord* CQuery::pclGetCurrentRecord(const CItemData* pclItem) const {
    return pclItem && pclItem->pclGetDataAccess() != this ? pclItem->pclGetDataAccess()->pclGetCurrentRecord(pclItem)
                                                          : pclGetCurrentRecord();
}

_eVRECORDSTATE CQuery::xeVEtat(int64_t) {
    return _eVRECORDSTATE::Active;
}

void CQuery::xVRAZ(const char*, uint32_t, CRecord*) {
    SetNewRecordFlag();
}

// ---- Columns

CItemData* CQuery::_pclFindColumn(const char* pszTable, const char* pszItem, CItemDataQuery::eSEARCHMODE eMode) const {
    // The search key is a temporary column on the stack that bears names only; the table's
    // comparison matches it with a stored column according to the mode.
    const CItemDataQuery clKey(pszTable, pszItem, eMode);
    const auto* pclColumn = static_cast<const CItemDataQuery*>(m_clColumns.pGetElement(&clKey));
    return pclColumn ? pclColumn->pclGetItemData() : nullptr;
}

CItemData* CQuery::pclGetItemData(const char* pszItem) const {
    return _pclFindColumn(nullptr, pszItem, CItemDataQuery::eSEARCHMODE::ItemOnly);
}

// The search level makes no difference here: only this query's own columns are searched, by table
// and item name together.
CItemData* CQuery::vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL) {
    return _pclFindColumn(pszTable, pszItem, CItemDataQuery::eSEARCHMODE::ItemAndTable);
}

CItemData* CQuery::xpiExternalGetItemData(const char* pszItem) {
    CItemData* pclItem = pclGetItemData(pszItem);
    // An invisible item raises the same error as an unknown one, so the caller cannot tell them
    // apart. A null name is reported as an empty one.
    if (!pclItem || !pclItem->bGetVisibility())
        xThrowError(family::Query, 1, err::ItemUnknown, pszItem ? pszItem : "", pszGetName());
    return pclItem;
}

// Two passes in the order of the columns: the first key item wins, even when it comes after
// ordinary ones; failing that, the first item that is not a memo. With neither, the name is empty,
// not null.
const char* CQuery::pszGetDefaultParsingItemName() {
    for (const CItemDataQuery* pclColumn : m_apclColumns)
        if (pclColumn->pclGetItemData() && pclColumn->pclGetItemData()->bKey_())
            return pclColumn->pclGetItemData()->pszGetName();
    for (const CItemDataQuery* pclColumn : m_apclColumns)
        if (pclColumn->pclGetItemData() && !pclColumn->pclGetItemData()->bMemo_())
            return pclColumn->pclGetItemData()->pszGetName();
    return "";
}

void CQuery::_xAddQueryColumn(const char* pszAlias, const char* pszTable, CItemData* pclItem) {
    auto* pclColumn = new CItemDataQuery();
    // This one reference belongs to m_apclColumns; the hash table adds none of its own here. If a
    // later step throws, the guards run in reverse: the column leaves the list first and is
    // released after.
    pclColumn->dwAddRef();
    const ScopeFail clRelease([pclColumn] { pclColumn->dwRelease(); });
    if (bText(pszAlias)) pclColumn->xSetAliasName(pszAlias);
    // Unlike the alias, an empty table name is set as given; only null leaves the column without
    // one.
    if (pszTable) pclColumn->xSetTableName(pszTable);
    pclColumn->SetItemData(pclItem);
    m_apclColumns.push_back(pclColumn);
    const ScopeFail clUnlist([this] { m_apclColumns.pop_back(); });
    m_clColumns.xAddElement(pclColumn, pclColumn);
}

// Enters an item as it is, without a copy. m_clItems, m_anElement and m_anOffset grow together, so
// that one index serves all three.
void CQuery::_xAddItemData(const IInfoRubrique* piColumn, CItemData* pclItem) {
    m_clItems.xAdd(pclItem);
    pclItem->AddRef();
    pclItem->SetFinalDataAccess(this);
    const bool bUnion = eGetAccessType() == eDATAACCESSTYPE::QueryUnion;
    const int nElement = piColumn->nGetElement();
    // The column counts elements from 1, the query from 0: element 3 is kept as 2. Both 0 and a
    // negative number become -1, the whole item, as does any column of a union.
    m_anElement.push_back(bUnion || nElement < 0 ? -1 : nElement - 1);
    // The offset is the record's size before this item is added: items of 4 and 8 bytes lie at 0
    // and 4 and leave the size at 12.
    m_anOffset.push_back(m_nQueryRecordSize);
    const bool bValued = piColumn->eGetKind() != eCOLUMNKIND::Item;
    // A calculated column has no table of its own, so it is filed under the query's name.
    _xAddQueryColumn(piColumn->pszGetAlias(), bValued ? pszGetName() : piColumn->pszGetTableName(), pclItem);
    if (pclItem->bMemo_() && (bValued || bUnion)) {
        // The memo's index is its place in this query's memo list, so it is read before the item
        // is added there. Other memo items keep the index they have.
        pclItem->SetItemMemoIndice(m_clMemoItems.nGetNumItems());
        m_clMemoItems.xAdd(static_cast<CItemDataMemo*>(pclItem));
        pclItem->AddRef();
    }
    m_nQueryRecordSize += pclItem->nGetTotalSize_();
}

void CQuery::_vxAddItemData(CItemData* pclItem) {
    if (!pclItem) return;
    m_clItems.xAdd(pclItem);
    pclItem->AddRef();
    m_anElement.push_back(pclItem->nGetDimension_() == static_cast<uint32_t>(-1) ? -1 : 0);
    m_anOffset.push_back(m_nQueryRecordSize);
    if (pclItem->bMemo_()) {
        m_clMemoItems.xAdd(static_cast<CItemDataMemo*>(pclItem));
        pclItem->AddRef();
    }
    _xAddItemDataToHash(pclItem);
    _xAddQueryColumn(nullptr, nullptr, pclItem);
    m_nQueryRecordSize += pclItem->nGetTotalSize_();
}

void CQuery::_vxQuery_AddNormalItemData(CDataAccess* pclSource, const IInfoRubrique* piColumn, const char* pszTable) {
    // With a table given, the column's own name is looked up in it; without one, the column's
    // table and source item name are used. If that pair finds nothing, the name alone is tried
    // before the error.
    const char* pszLookedTable = pszTable ? pszTable : piColumn->pszGetTableName();
    const char* pszName = pszTable ? piColumn->pszGetName() : piColumn->pszGetSourceItemName();
    CItemData* pclItem = pclSource->vpclQuery_GetItemData(pszLookedTable, pszName, eITEMSEARCHLEVEL::WithSources);
    if (!pclItem) pclItem = pclSource->pclGetItemData(pszName);
    if (!pclItem) xThrowError(family::Query, 2, err::ItemUnknown, pszName ? pszName : "", pszGetName());
    _vxQuery_AddNormalItemData(pclSource, pclItem, piColumn);
}

CItemData* CQuery::_xpclQuery_GetItemDataCopy(CItemData* pclSource, const IInfoRubrique* piColumn) {
    const CItem& clSource = *pclSource->pclGetItem();
    const bool bOverUnion = pclSource->pclGetDataAccess()->eGetAccessType() == eDATAACCESSTYPE::QueryUnion;
    const int nGiven = piColumn->nGetElement();
    const int32_t nElement = bOverUnion || nGiven < 0 ? -1 : nGiven - 1;
    // The copy begins at the element chosen: for a source at offset 20 with items of 4 bytes,
    // column element 3 is index 2 and gives 28. A whole item keeps the source's offset.
    const uint32_t nOffset =
        clSource.nGetOffset() + static_cast<uint32_t>(nElement < 0 ? 0 : nElement) * clSource.nGetItemSize();
    const char* pszName = bText(piColumn->pszGetAlias()) ? piColumn->pszGetAlias() : piColumn->pszGetName();
    // A whole item keeps all its dimensions; a chosen element becomes a plain item of dimension 1.
    const bool bWhole = nElement < 0;
    auto pclItem =
        MakeRef<CItem>(pszName, clSource.pszGetSourceName(), clSource.pszGetNameInSource(),
                       clSource.nGetLogicalIndice(), clSource.nGetPhysicalIndice(), clSource.nGetKeyIndice(),
                       bWhole ? clSource.nGetDimension() : 1u, clSource.nGetItemSize(), nOffset,
                       clSource.eGetAnalysisType(), clSource.pszGetGUID(), clSource.eGetType(), clSource.wGetKLType());
    clSource.xCopyUninitializedMembers(pclItem.get(), true);
    pclItem->SetNullFlagIndice(static_cast<int32_t>(clSource.nGetNullFlagIndice()));
    pclItem->SetSubItemRecordIndice(clSource.nGetSubItemRecordIndice(nElement < 0 ? 0 : nElement));
    pclItem->xSetDefaultValue(clSource.pclGetDefaultValue(nElement < 0 ? 0 : nElement), 0);
    pclItem->SetThumbnail(clSource.bThumbnail());
    for (uint32_t i = 0; i < clSource.nGetNumThumbnailType(); ++i) {
        _stTHUMBNAILTYPE stType{};
        clSource.GetThumbnailType(i, &stType);
        pclItem->AddThumbnailType(&stType);
    }

    CDataAccess* pclOwner = pclSource->pclGetDataAccess();
    CItemData* pclCopy =
        pclItem->bMemo_() ? new CItemDataMemo(pclOwner, pclItem.get()) : new CItemData(pclOwner, pclItem.get());
    // This reference passes to the caller, who must release it; the guard drops it only when a
    // later step throws.
    pclCopy->AddRef();
    const ScopeFail clRelease([pclCopy] { pclCopy->dwRelease(); });
    if (pclItem->bMemo_()) pclCopy->SetItemMemoIndice(static_cast<uint32_t>(pclSource->nGetItemMemoIndice()));
    pclCopy->xInitLastItem(false);
    // The copy was built on the source's access, which its offset refers to, but the query is its
    // final access.
    pclCopy->SetFinalDataAccess(this);
    pclCopy->pclSetItemManagment(pclSource->pclGetItemManagment());
    return pclCopy;
}

void CQuery::_vxQuery_AddNormalItemData(CDataAccess*, CItemData* pclItem, const IInfoRubrique* piColumn) {
    // Only a plain query makes copies; the other kinds share the source's item itself.
    if (eGetAccessType() != eDATAACCESSTYPE::Query) {
        _xAddItemData(piColumn, pclItem);
        return;
    }
    if (pclItem->bComposed_()) return;
    // The column table finds the source's item, by the alias of its access; everything else holds the copy.
    _xAddQueryColumn(piColumn->pszGetAlias(), piColumn->pszGetTableName(), pclItem);
    CItemData* pclCopy = _xpclQuery_GetItemDataCopy(pclItem, piColumn);
    // The reference from the copying ends with this method, so each list below takes its own.
    const ScopeExit clRelease([pclCopy] { pclCopy->dwRelease(); });
    m_clItems.xAdd(pclCopy);
    pclCopy->AddRef();
    _xAddItemDataToHash(pclCopy);
    if (pclCopy->bMemo_()) {
        m_clMemoItems.xAdd(static_cast<CItemDataMemo*>(pclCopy));
        pclCopy->AddRef();
    }
    if (pclCopy->bKey_()) {
        m_clKeyItems.xAdd(pclCopy);
        pclCopy->AddRef();
    }
    // The copy's offset already leads to the chosen element, so no element is recorded a second
    // time.
    m_anElement.push_back(-1);
    m_anOffset.push_back(m_nQueryRecordSize);
    m_nQueryRecordSize += pclCopy->nGetTotalSize_();
}

void CQuery::_vxQuery_AddValuedItemData(CDataAccess* pclSource, IInfoRubrique* piColumn) {
    const eVXTYPES eType = piColumn->eGetType(this);
    uint32_t nSize = piColumn->nGetSize(this);
    int nInteger = 32;
    int nDecimal = 6;
    if (eType == eVXTYPES::Decimal) {
        piColumn->GetDigits(this, &nInteger, &nDecimal);
        nSize = nDecimalSize(nInteger, nDecimal);
    }
    // The item's offset is the valued record's size so far, so calculated values lie one after
    // another in that record, apart from the offsets kept in m_anOffset.
    auto pclItem = MakeRef<CItem>(piColumn->pszGetName(), pclSource->pszGetName(), piColumn->pszGetName(), -1, 0u, 0u,
                                  -1, 1u, nSize, m_nValuedRecordSize, eType, "");
    if (eType == eVXTYPES::Decimal) {
        pclItem->SetIntegerPart(nInteger);
        pclItem->SetDecimalPart(nDecimal);
    }
    // The default is an empty value that already bears the item's type.
    CAny clEmpty;
    clEmpty.__SetType(pclItem->wGetKLType());
    pclItem->xSetDefaultValue(&clEmpty, 0);

    CItemData* pclItemData =
        pclItem->bMemo_() ? new CItemDataMemo(this, pclItem.get()) : new CItemData(this, pclItem.get());
    pclItemData->AddRef();
    const ScopeExit clRelease([pclItemData] { pclItemData->dwRelease(); });
    pclItemData->xInitLastItem(false);
    // The expression set here is what _vxQuery_InitCalculateItem later looks for to tell
    // calculated items from the others.
    pclItemData->SetCalculateItem(piColumn->piGetExpression(this));
    pclItemData->SetReadOnly(true);
    _xAddItemDataToHash(pclItemData);
    _xAddItemData(piColumn, pclItemData);
    // The valued record grows by the item's own size: a decimal's size comes from its digits, not from the column.
    m_nValuedRecordSize += pclItemData->nGetTotalSize_();
}

void CQuery::_vxQuery_InitCalculateItem() {
    CDataAccess* pclUnion = nullptr;
    if (eGetAccessType() == eDATAACCESSTYPE::Query) {
        // The access type just tested is what makes this cast valid.
        CDataAccess* pclSource = static_cast<CQueryAccess*>(this)->pclGetSourceDataAccess();
        if (pclSource && pclSource->eGetAccessType() == eDATAACCESSTYPE::QueryUnion) pclUnion = pclSource;
    }
    for (CItemData* pclItem : clGetItemDatas()) {
        IExpEvaluable* piExpression = pclItem->piGetCalculateItem();
        if (!piExpression) continue;
        if (pclUnion)
            piExpression->xInit(pclUnion);
        else
            piExpression->xInit();
    }
}

// Comes after the columns are added: the record is made with the sizes and item count of this
// moment. Without calculated columns no record is made, but the query's record size is still
// noted.
void CQuery::_vxQuery_InitValuedRecord() {
    m_nRecordSizeAtInit = m_nQueryRecordSize;
    if (m_nValuedRecordSize == 0) return;
    m_pclValuedRecord = MakeRef<CRecordGeneric>(m_nValuedRecordSize, nGetNumItemData(), 0u);
    m_pclValuedRecord->SetOriginalRecNum(recnum::None);
}

void CQuery::vxCopyContext(CContext* pclContext, CQuery* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                           uint32_t dwOptions) {
    // The pair is registered before anything is copied, so that an object met on the way that
    // refers back to this query can find the copy.
    xRegisterCopy(pclMap, pclSource, this);
    CDataAccess::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    m_nValuedRecordSize = pclSource->m_nValuedRecordSize;
    m_nQueryRecordSize = pclSource->m_nQueryRecordSize;
    m_nRecordSizeAtInit = pclSource->m_nRecordSizeAtInit;
    m_anElement = pclSource->m_anElement;
    m_anOffset = pclSource->m_anOffset;
    // The columns are entered by identity while they are copied, since two may bear one name.
    m_clColumns.SetCmp(CHashTableBounce::nPtrCompare);
    for (CItemDataQuery* pclColumn : pclSource->m_apclColumns) {
        CItemDataQuery* pclCopy = xpclCopyOf(pclColumn, pclContext, pclMap, piInfo, dwOptions);
        if (!pclCopy) continue;
        pclCopy->dwAddRef();
        m_apclColumns.push_back(pclCopy);
        m_clColumns.xAddElement(pclCopy, pclCopy);
    }
    // Lookups bring a key made for the search, never a stored column, so comparison by identity
    // would find nothing: the comparison by name must be back before the first search.
    m_clColumns.SetCmp(CHashItemDataQuery::nCompare);
    if (pclSource->m_pclValuedRecord)
        m_pclValuedRecord = CRef<CRecordGeneric>::Share(
            xpclCopyOf(pclSource->m_pclValuedRecord.get(), pclContext, pclMap, piInfo, dwOptions));
}
