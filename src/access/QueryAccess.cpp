// The named query: what the program browses, filters and writes under a query's name.
#include <algorithm>
#include <cstring>
#include <span>

#include "access/Query.h"
#include "access/RecordedPositionQuery.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/TableauDeBuffer.h"
#include "host/InfoRubrique.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/RecordGeneric.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "values/Any.h"

// Presents a query under its own name by wrapping one source access: locks, statistics and routing
// go straight to m_pclSource, while columns, browse flags, write checks and the program's buffer
// are handled here. A browse runs in query mode on the source, then __TakeFlagsFromSource copies
// the outcome into this object's own flags. Filters go to the access that holds the filtered item
// rather than to the source as a whole. Writes are checked first, then the target is opened if it
// needs to be, then written; a modification is split into one group per underlying access. A
// source must be present before the forwarding methods are called.
CQueryAccess::CQueryAccess(const char* pszName, const char* pszSQL, CDataAccess* pclSource,
                           CDataAccessParameters* pclParameters, CContext* pclContext)
    : CQuery(pszName, pclParameters, pclContext), m_pclSource(CRef<CDataAccess>::Share(pclSource)) {
    // A null text leaves m_clSQLCode as constructed, because assigning a null pointer to a string
    // is not an option here.
    if (pszSQL) m_clSQLCode = pszSQL;
}

CQueryAccess::CQueryAccess() = default;

// The call is qualified because a destructor cannot reach an override of a derived class; each
// class ends its own part and then calls its base.
CQueryAccess::~CQueryAccess() {
    CQueryAccess::_vTerminate();
}

void CQueryAccess::_vTerminate() {
    // The explicit call and the destructor can both come here, so a second pass has to do nothing.
    if (m_bTerminated) return;
    CQuery::_vTerminate();
    // The source goes last: the base ends its own part while the source is still held.
    m_pclSource.Reset();
}

// The columns are resolved against the source, not against this object, so the source must be set
// before this runs. The integer argument is not used.
void CQueryAccess::vxQuery_InitItemData(IEnumInfoRubrique* piColumns, int) {
    _vxQuery_InitItemData(m_pclSource.get(), piColumns, false);
}

// Builds the description that makes the query look like a table: its name, one item per column,
// and the space and null rules of the source. The columns must already exist, since the loop reads
// clGetItemDatas(). The description stays in a counted reference until the last line, so an
// exception on the way releases it and leaves m_pclTableDesc as it was.
void CQueryAccess::xQuery_InitTableDesc() {
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xSetLogicalName(pszGetName());
    pclDesc->SetType(eDATATYPE::Query);
    pclDesc->SetSubType(-1);
    for (CItemData* pclItem : clGetItemDatas()) pclDesc->xAddItemWithoutGap(pclItem->pclGetItem(), false);
    // The default record is made after the loop, when the description has its full list of items.
    pclDesc->xCreateDefaultRecord();
    pclDesc->SetSpace(m_pclSource->vbGetSpace());
    pclDesc->SetNullSupported(m_pclSource->bNullSupported());
    // The items keep their own offsets: they lie in the records of the sources, not in one of the query's.
    m_pclTableDesc = pclDesc.pclDetach();
}

// ---- Forwarded to the source

bool CQueryAccess::bIsOpen() const {
    return m_pclSource->bIsOpen();
}
// The answer is about the source's files, since the query has none of its own to open. A product
// below answers yes as soon as one of its two sides needs opening.
bool CQueryAccess::vbNeedOpen(eACCESS eAccess, bool bAutomatic) {
    return m_pclSource->vbNeedOpen(eAccess, bAutomatic);
}
// __xPrepareWrite relies on this to refuse adding, deleting, writing or striking out through a
// query whose source is not a single table.
bool CQueryAccess::bMonoTable() const {
    return m_pclSource->bMonoTable();
}
// A product answers yes only if both of its sides do, so one side that cannot be written blocks
// writes through the whole query.
bool CQueryAccess::bQuery_CheckWriteAllowed() const {
    return m_pclSource->bQuery_CheckWriteAllowed();
}
void CQueryAccess::xDeleteAllLocks(eDELETE_LOCKS_MODE eMode) {
    m_pclSource->xDeleteAllLocks(eMode);
}
void CQueryAccess::xVFerme(bool bReset) {
    m_pclSource->xVFerme(bReset);
}
void CQueryAccess::xVLibere() {
    m_pclSource->xVLibere();
}
void CQueryAccess::xVLit(int64_t llRecord, uint64_t ullOptions, eLOCKTYPE eLock, bool bForce) {
    m_pclSource->xVLit(llRecord, ullOptions, eLock, bForce);
}
eLOCKTYPE CQueryAccess::xeVBloqueFichier(eLOCKTYPE eLock) {
    return m_pclSource->xeVBloqueFichier(eLock);
}
void CQueryAccess::xVDebloqueFichier() {
    m_pclSource->xVDebloqueFichier();
}
void CQueryAccess::xVBloqueNumEnr(int64_t llRecord, eLOCKTYPE eLock) {
    m_pclSource->xVBloqueNumEnr(llRecord, eLock);
}
void CQueryAccess::xVDebloqueNumEnr(int64_t llRecord) {
    m_pclSource->xVDebloqueNumEnr(llRecord);
}
void CQueryAccess::vxVAttacheMemo(const char* pszItem, const char* pszFile, CMemoE::eUSERMEMOTYPE eType,
                                  uint32_t dwBinaryType, const char* pszInfo, uint32_t dwOptions) {
    m_pclSource->vxVAttacheMemo(pszItem, pszFile, eType, dwBinaryType, pszInfo, dwOptions);
}
void CQueryAccess::vxVExtraitMemo(const char* pszItem, const char* pszFile) {
    m_pclSource->vxVExtraitMemo(pszItem, pszFile);
}
void CQueryAccess::xVInfoIndex(CDiskFile* pclFile) {
    m_pclSource->xVInfoIndex(pclFile);
}
int64_t CQueryAccess::llVNumEnr() const {
    return m_pclSource->llVNumEnr();
}
void CQueryAccess::xVChangeCle(const char* pszItem, int nMode, uint32_t dwOptions) {
    m_pclSource->xVChangeCle(pszItem, nMode, dwOptions);
}
void CQueryAccess::xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) {
    m_pclSource->xVRAZ(pszItem, dwOptions, pclRecord);
}
void CQueryAccess::xVPasse(const char* pszPassword) {
    m_pclSource->xVPasse(pszPassword);
}
void CQueryAccess::xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators,
                                  uint32_t dwOptions, IGaugeControl* piGauge) {
    m_pclSource->xVImporteTexte(pszFile, pszItems, pszSeparators, dwOptions, piGauge);
}
void CQueryAccess::xVStatCalcule(const char* pszItem, int nOption) {
    m_pclSource->xVStatCalcule(pszItem, nOption);
}
int64_t CQueryAccess::xllVStatNbDoublon(const char* pszItem) {
    return m_pclSource->xllVStatNbDoublon(pszItem);
}
int64_t CQueryAccess::xllVStatNbEnr(const char* pszItem) {
    return m_pclSource->xllVStatNbEnr(pszItem);
}
int64_t CQueryAccess::xllVStatNbEnrIntervalle(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                              int nMaxSize) {
    return m_pclSource->xllVStatNbEnrIntervalle(pszItem, pMin, nMinSize, pMax, nMaxSize);
}
int64_t CQueryAccess::xllVStatNbEnrIntervalle(const char* pszItem, const CAny* pclMin, const CAny* pclMax) {
    return m_pclSource->xllVStatNbEnrIntervalle(pszItem, pclMin, pclMax);
}
_eVRECORDSTATE CQueryAccess::xeVEtat(int64_t llRecord) {
    return m_pclSource->xeVEtat(llRecord);
}
void CQueryAccess::xSetValidPosition(const CItemData* pclItem) {
    m_pclSource->xSetValidPosition(pclItem);
}
bool CQueryAccess::xbGetStatistic(const char* pszItem, int64_t* pllRecords, int64_t* pllDuplicates, int64_t* pllInRange,
                                  const void* pMin, int nMinSize, const void* pMax, int nMaxSize) {
    return m_pclSource->xbGetStatistic(pszItem, pllRecords, pllDuplicates, pllInRange, pMin, nMinSize, pMax, nMaxSize);
}
// Over a product this is the sum of the versions of both sides.
uint32_t CQueryAccess::xnVVersion() {
    return m_pclSource->xnVVersion();
}
IOpFullTextVX* CQueryAccess::piGetOpFullText(const char* pszTable, const char* pszIndex, const char* pszText,
                                             int nOptions) {
    return m_pclSource->piGetOpFullText(pszTable, pszIndex, pszText, nOptions);
}
// The source fills both arrays in its own order; a product appends its left side's work before its
// right side's, with the same nOffset for both.
void CQueryAccess::vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                                       uint32_t nOffset) const {
    m_pclSource->vGetTabCurrentRecId(pclAccesses, pclIds, nOffset);
}
bool CQueryAccess::vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const {
    return m_pclSource->vbInitCommonDataAccess(pclAccesses);
}
// This and the following query mode calls are passed down the tree unchanged. The browse flags of
// this object are not refreshed by them; only the browse, seek and position methods do that.
void CQueryAccess::xQueryMode_StartOperation(uint32_t dwOptions) {
    m_pclSource->xQueryMode_StartOperation(dwOptions);
}
void CQueryAccess::xQueryMode_KeepCurrentRecNum() {
    m_pclSource->xQueryMode_KeepCurrentRecNum();
}
void CQueryAccess::xQueryMode_ExecuteOperation(_stSQLOPERATION* pstOperation, uint32_t dwOptions) {
    m_pclSource->xQueryMode_ExecuteOperation(pstOperation, dwOptions);
}
void CQueryAccess::xQueryMode_EndOperation() {
    m_pclSource->xQueryMode_EndOperation();
}
CRecordedPosition* CQueryAccess::xQueryMode_pclVSauvePosition(uint32_t dwOptions) {
    return m_pclSource->xQueryMode_pclVSauvePosition(dwOptions);
}
uint32_t CQueryAccess::nGetRecordRoutingSize() const {
    return m_pclSource->nGetRecordRoutingSize();
}
uint32_t CQueryAccess::nGetRecordRoutingOffset() const {
    return m_pclSource->nGetRecordRoutingOffset();
}
void CQueryAccess::SetRecordRoutingOffset(uint32_t nOffset) {
    m_pclSource->SetRecordRoutingOffset(nOffset);
}
// Asks the source directly, so the answer stays that of the source even where a derived class
// gives another size of its own.
uint32_t CQueryAccess::nGetRecordRoutingSizeFromSource() const {
    return m_pclSource->nGetRecordRoutingSize();
}
uint32_t CQueryAccess::nGetRecordRoutingOffsetFromSource() const {
    return m_pclSource->nGetRecordRoutingOffset();
}
void CQueryAccess::SerializeRouting(CRecordGeneric* pclRecord) {
    m_pclSource->SerializeRouting(pclRecord);
}
void CQueryAccess::SerializeRoutingNewRecord(CRecordGeneric* pclRecord) {
    m_pclSource->SerializeRoutingNewRecord(pclRecord);
}
void CQueryAccess::DeserializeRouting(CRecordGeneric* pclRecord) {
    m_pclSource->DeserializeRouting(pclRecord);
}
// The last argument is dropped and 0 is passed down, so an option given by the caller has no
// effect on the source. xVPositionne does the same.
void CQueryAccess::xVPositionCourante(int* pnPosition, const char* pszItem, _eVPRECISION ePrecision, uint32_t) {
    m_pclSource->xVPositionCourante(pnPosition, pszItem, ePrecision, 0);
}
void CQueryAccess::xVPositionne(const char* pszItem, uint32_t nPosition, _eVPRECISION ePrecision, uint32_t) {
    m_pclSource->xVPositionne(pszItem, nPosition, ePrecision, 0);
}
// The source is tested here because the question can be asked of a query that has none, such as
// one already terminated; the answer is then no.
bool CQueryAccess::vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) {
    return m_pclSource && m_pclSource->vbUseDBOnServer(pclConnection, pszDatabase);
}
uint32_t CQueryAccess::vxdwGetCharset() {
    // Holds this object's critical section while the source is asked; the section ends with the
    // method.
    const CCriticalScope clSection(*this);
    return m_pclSource->vxdwGetCharset();
}
// Initialises the source first and only then places it at offset 0. A product sets its right
// side's offset from its left side's routing size, so the sizes have to be ready before the
// offsets are handed out.
void CQueryAccess::xInitRouting() {
    m_pclSource->xInitRouting();
    m_pclSource->SetRecordRoutingOffset(0);
}
// The source is told in each case, but the query's own flag changes only for First and Last. A
// call with Next therefore leaves bGetActiveKLSearch() as it was. The value returned is the
// query's own flag before the call, which lets the caller put it back later.
bool CQueryAccess::vbSetActiveKLSearch(ePARSEDIRECTION eDirection, bool bActive) {
    const bool bPrevious = bGetActiveKLSearch();
    if (eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last)
        CDataAccess::vSetActiveKLSearch(bActive);
    m_pclSource->vbSetActiveKLSearch(eDirection, bActive);
    return bPrevious;
}
void CQueryAccess::vSetActiveKLSearch(bool bActive) {
    CDataAccess::vSetActiveKLSearch(bActive);
    m_pclSource->vSetActiveKLSearch(bActive);
}
bool CQueryAccess::vbGetSpace() const {
    return m_pclSource->vbGetSpace();
}
bool CQueryAccess::bNullSupported() {
    return m_pclSource->bNullSupported();
}

// Returns the query's own valued record, not the record of the source. The pointer stays owned by
// this object and can be null. Code that needs the bytes of a column goes through the access of
// that column instead, as the buffer transfers below do.
CRecord* CQueryAccess::pclGetCurrentRecord() const {
    return m_pclValuedRecord.get();
}

// Looks among the query's own columns first, by table and name if a table is given, otherwise by
// name alone. The source is asked only if nothing was found and the level allows it.
CItemData* CQueryAccess::vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL eLevel) {
    CItemData* pclItem =
        pszTable ? CDataAccess::vpclQuery_GetItemData(pszTable, pszItem, eLevel) : CDataAccess::pclGetItemData(pszItem);
    if (pclItem || eLevel == eITEMSEARCHLEVEL::ThisAccess) return pclItem;
    // WithSources reaches exactly one level down: the source gets ThisAccess and so does not ask
    // its own sources. A level that is neither of the two is handed on unchanged and can descend
    // further.
    return m_pclSource->vpclQuery_GetItemData(
        pszTable, pszItem, eLevel == eITEMSEARCHLEVEL::WithSources ? eITEMSEARCHLEVEL::ThisAccess : eLevel);
}

// Tells whether the source already gives its rows in the order of this item. The item is first
// replaced by the query's column of the same name, if there is one, because the source knows the
// underlying item; otherwise the item is passed as given. For a null item the answer is no and
// *peOrder is left untouched.
bool CQueryAccess::bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder) {
    if (!pclItem) return false;
    CItemData* pclOwn = _pclFindColumn(nullptr, pclItem->pszGetName(), CItemDataQuery::eSEARCHMODE::ItemOnly);
    return m_pclSource->bSameQueryParseItem(pclOwn ? pclOwn : pclItem, peOrder);
}

// ---- Browse

void CQueryAccess::__TakeFlagsFromSource() {
    m_bVTrouve = m_pclSource->bGetVTrouve();
    m_bVEnDehors = !m_bVTrouve;
}

// Reads for the program and puts the source back where it was if no row is found. The flags of
// this object keep saying not found after that, which is how the caller learns of the failure.
void CQueryAccess::xVLitxxx(const char*, ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions) {
    m_pclSource->vxSaveCurrentRecordAndPosition();
    // With 0 or 1 the count goes down as it is, in one call that also initialises the tree. From 2
    // on, the browse goes one row at a time: Next with a count of 3 makes up to three single steps
    // and stops at the first that finds nothing.
    if (llCount < 2) {
        xQueryMode_ParseTable(eDirection, llCount, ullOptions, nullptr, true);
    } else {
        // Every first or last step starts the tree afresh, whatever state an earlier browse left.
        for (int64_t i = 0; i < llCount; ++i) {
            xQueryMode_ParseTable(eDirection, 1, ullOptions, nullptr,
                                  eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last);
            if (!m_bVTrouve) break;
        }
    }
    // Undoes the whole move, not only the last step: if the second of three steps fails, the
    // source returns to the place saved before the first.
    if (!m_bVTrouve) m_pclSource->vxRestoreRecordAndPosition();
}

// Unlike xVLitxxx, it neither saves nor restores the source's position, and it initialises the
// tree only for First and Last. The item name is ignored, since the order of the rows belongs to
// the source.
void CQueryAccess::xParseTable(const char*, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) {
    xQueryMode_ParseTable(eDirection, llCount, dwOptions, nullptr,
                          eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last);
}

// The cast picks the overload that takes a name; a bare null pointer would fit both overloads.
void CQueryAccess::xParseTable(CItemData*, ePARSEDIRECTION eDirection, int64_t llCount, uint32_t dwOptions) {
    xParseTable(static_cast<const char*>(nullptr), eDirection, llCount, dwOptions);
}

// The common path of the browse methods above. The flags are taken over right after the source has
// moved, so they match the row it now stands on.
void CQueryAccess::xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                                         _stSQLOPERATION* pstOperation, bool bInitialise) {
    m_pclSource->xQueryMode_ParseTable(eDirection, llCount, ullOptions, pstOperation, bInitialise);
    __TakeFlagsFromSource();
}

// A product, a join or a union has no key to seek on, and its found flag is still that of the row it stands on: the
// seek finds nothing rather than report that row.
bool CQueryAccess::__bSourceSeeks() const {
    // Looks at the direct source only: the three kinds listed combine other accesses, and any
    // other kind is taken as able to seek.
    switch (m_pclSource->eGetAccessType()) {
    case eDATAACCESSTYPE::QueryJoin:
    case eDATAACCESSTYPE::QueryCartesian:
    case eDATAACCESSTYPE::QueryUnion: return false;
    default: return true;
    }
}

void CQueryAccess::xVRecherche(const char* pszItem, const void* pValue, int nSize, uint32_t dwOptions) {
    if (!__bSourceSeeks()) {
        // Both flags are set by hand because the source is not called, and the flags of an earlier
        // browse would otherwise remain.
        m_bVTrouve = false;
        m_bVEnDehors = true;
        return;
    }
    m_pclSource->xVRecherche(pszItem, pValue, nSize, dwOptions);
    __TakeFlagsFromSource();
}

void CQueryAccess::xVRecherche(const char* pszItem, const CAny* pclValue, uint32_t dwOptions) {
    if (!__bSourceSeeks()) {
        m_bVTrouve = false;
        m_bVEnDehors = true;
        return;
    }
    m_pclSource->xVRecherche(pszItem, pclValue, dwOptions);
    __TakeFlagsFromSource();
}

// The source saves first, then this object its own part; the restore goes through the two in the
// same order. The two methods work as a pair.
void CQueryAccess::vxSaveCurrentRecordAndPosition() {
    m_pclSource->vxSaveCurrentRecordAndPosition();
    CDataAccess::vxSaveCurrentRecordAndPosition();
}

void CQueryAccess::vxRestoreRecordAndPosition() {
    m_pclSource->vxRestoreRecordAndPosition();
    CDataAccess::vxRestoreRecordAndPosition();
}

// ---- Saved positions

CRecordedPosition* CQueryAccess::xpclVSauvePosition(const char*, uint32_t dwOptions) {
    m_pclSource->vxSaveCurrentRecordAndPosition();
    CRecordedPosition* pclSource = m_pclSource->xQueryMode_pclVSauvePosition(dwOptions);
    auto* pclPosition = new CRecordedPositionQuery();
    pclPosition->SetDataAccess(this, 0);
    pclPosition->SetSourcePosition(pclSource);
    return pclPosition;
}

// The form for the program: it has the source put its current state aside and then does the move
// in query mode. The position must be one that xpclVSauvePosition made, because its type is
// assumed, not tested.
void CQueryAccess::xVRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    m_pclSource->vxSaveCurrentRecordAndPosition();
    xQueryMode_VRetourPosition(pclPosition, dwOptions);
}

void CQueryAccess::xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    auto* pclOwn = static_cast<CRecordedPositionQuery*>(pclPosition);
    // The Internal bit is added to the caller's options, which marks the return for the source as
    // one made within a query. The flags are read again afterwards, since the row may no longer be
    // found.
    m_pclSource->xQueryMode_VRetourPosition(pclOwn->pclGetSourcePosition(), dwOptions | posopt::Internal);
    __TakeFlagsFromSource();
}

void CQueryAccess::xVLiberePosition(CRecordedPosition* pclPosition) {
    m_pclSource->vxSaveCurrentRecordAndPosition();
    auto* pclOwn = static_cast<CRecordedPositionQuery*>(pclPosition);
    // Only the source's position is released here; the wrapper that holds it is not deleted by
    // this method. The wrapper may hold none, and then there is nothing to release.
    if (pclOwn->pclGetSourcePosition()) m_pclSource->xVLiberePosition(pclOwn->pclGetSourcePosition());
}

// ---- Filters

char* CQueryAccess::xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                               int nMaxSize, bool bIncludeMax, const char* pszCondition, bool bConvert,
                               int nValueForm) {
    return xpzQueryMode_VFiltre(pszItem, pMin, static_cast<uint32_t>(nMinSize), bIncludeMin, pMax,
                                static_cast<uint32_t>(nMaxSize), bIncludeMax, pszCondition, bConvert, nValueForm);
}

char* CQueryAccess::xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                               bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    return xpzQueryMode_VFiltre(pszItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition, bConvert);
}

// The item's own access is browsed by the query, so the filter goes there in query mode: it narrows the query's own
// condition on that access instead of replacing it. The item becomes the one that an activation or a deactivation
// without a name designates.
char* CQueryAccess::xpzQueryMode_VFiltre(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                                         const void* pMax, uint32_t nMaxSize, bool bIncludeMax,
                                         const char* pszCondition, bool bConvert, int nValueForm) {
    CItemData* pclItem = xpclGetItemData(pszItem);
    // A filter given as a condition text is not accepted: null is returned, no filter is set, and
    // m_pclLastUsedItem keeps its former value. A null or an empty text counts as no condition.
    if (pszCondition && *pszCondition) return nullptr;
    m_pclLastUsedItem = pclItem;
    CDataAccess* pclHolder = pclItem->pclGetDataAccess();
    // The string that the holder returns is freed at once, because the caller is given the name
    // from vxpszFilteredItem() instead. The call is made for its effect on the filter.
    STR_Delete(pclHolder->xpzQueryMode_VFiltre(pclItem->pszGetName(), pMin, nMinSize, bIncludeMin, pMax, nMaxSize,
                                               bIncludeMax, pszCondition, bConvert, nValueForm));
    return pclHolder->vxpszFilteredItem();
}

char* CQueryAccess::xpzQueryMode_VFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                                         bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    CItemData* pclItem = xpclGetItemData(pszItem);
    // A null string and an empty one both pass as no condition, as in the overload that takes raw
    // bytes.
    if (!clCondition.bIsNull() && !clCondition.bNullOrEmpty()) return nullptr;
    m_pclLastUsedItem = pclItem;
    CDataAccess* pclHolder = pclItem->pclGetDataAccess();
    STR_Delete(pclHolder->xpzQueryMode_VFiltre(pclItem->pszGetName(), pclMin, bIncludeMin, pclMax, bIncludeMax,
                                               clCondition, bConvert));
    return pclHolder->vxpszFilteredItem();
}

void CQueryAccess::xVActiveFiltre(const char* pszItem) {
    xQueryMode_VActiveFiltre(pszItem);
}

void CQueryAccess::xVDesactiveFiltre(const char* pszItem) {
    xQueryMode_VDesactiveFiltre(pszItem);
}

// Keeps to one activated filter at a time: the filter activated last is switched off on its own
// access before the new one is switched on. Since the two items can belong to different accesses,
// switching on the second would not by itself switch off the first. The same item given twice is
// switched off and on again.
void CQueryAccess::xQueryMode_VActiveFiltre(const char* pszItem) {
    if (m_pclLastActivatedFilterItem)
        m_pclLastActivatedFilterItem->pclGetDataAccess()->xQueryMode_VDesactiveFiltre(
            m_pclLastActivatedFilterItem->pszGetName());
    CItemData* pclItem = xpclGetItemData(pszItem);
    pclItem->pclGetDataAccess()->xQueryMode_VActiveFiltre(pclItem->pszGetName());
    // Recorded after the activation has gone through, so an exception above does not leave an item
    // here whose filter was not switched on.
    m_pclLastActivatedFilterItem = pclItem;
}

void CQueryAccess::xQueryMode_VDesactiveFiltre(const char* pszItem) {
    CItemData* pclItem = xpclGetItemData(pszItem);
    pclItem->pclGetDataAccess()->xQueryMode_VDesactiveFiltre(pclItem->pszGetName());
}

// ---- Writes

void CQueryAccess::__xPrepareWrite(bool bNeedsOneTable) {
    if (bNeedsOneTable && !bMonoTable()) xThrowError(family::Query, 10, err::QueryNotOnOneFile, pszGetName());
    if (!m_pclSource->bQuery_CheckWriteAllowed()) xThrowError(family::Query, 11, err::QueryNotWritable, pszGetName());
}

namespace {

// Opens the access for reading and writing if its present opening is not enough. An access that is
// already open for writing is left alone.
void OpenForWriting(CDataAccess& clAccess) {
    if (clAccess.vbNeedOpen(eACCESS::ReadWrite, false))
        clAccess.xVOuvre(eACCESS::ReadWrite, openopt::Automatic, nullptr);
}

}  // namespace

// The check comes before the opening, so a query that may not be written does not get its file
// opened or reopened for nothing. The three methods that follow keep the same order of check, open
// and write.
void CQueryAccess::xVAjoute(uint32_t dwOptions) {
    __xPrepareWrite(true);
    OpenForWriting(*m_pclSource);
    m_pclSource->xVAjoute(dwOptions);
}

void CQueryAccess::xVSupprime(int64_t llRecord, uint32_t dwOptions) {
    __xPrepareWrite(true);
    OpenForWriting(*m_pclSource);
    m_pclSource->xVSupprime(llRecord, dwOptions);
}

void CQueryAccess::xVEcrit(int64_t llRecord, uint32_t dwOptions) {
    __xPrepareWrite(true);
    OpenForWriting(*m_pclSource);
    m_pclSource->xVEcrit(llRecord, dwOptions);
}

// Also limited to a query on one table. pwState is handed to the source untouched, so its meaning
// and whether it may be null are decided there.
void CQueryAccess::xVRaye(int64_t llRecord, uint32_t dwOptions, uint16_t* pwState) {
    __xPrepareWrite(true);
    OpenForWriting(*m_pclSource);
    m_pclSource->xVRaye(llRecord, dwOptions, pwState);
}

// Finds the underlying item of one query column and files the pair under the access that item
// belongs to. Columns A.x, B.y and A.z give two groups: A with x and z, B with y. That lets the
// caller write each underlying record once. A column that leads to no underlying item is left out
// without an error.
void CQueryAccess::xQuery_xFillModifiedItemData(CItemData* pclItem, CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups) {
    // A computed item has no stored value to write, and an item held by the query itself has no
    // record in a source.
    if (pclItem->bCalculated() || pclItem->pclGetDataAccess() == this) return;
    CItemData* pclOwn = CDataAccess::pclGetItemData(pclItem->pszGetName());
    if (!pclOwn) return;
    // An item that the query computes has no underlying item: it stays in a group of the query itself, which the check
    // refuses. The query's own write passes over such items before this.
    if (pclOwn->bCalculated()) {
        auto pstNew = std::make_unique<_stQUERYMODIFIEDITEM>();
        pstNew->pclAccess = this;
        // The pair holds the source item first and the query item second. Here both are the same
        // item, as there is no other to name.
        pstNew->astItems.push_back({pclOwn, pclOwn});
        pclGroups->xAjoute(nullptr);
        // The slot is added empty and filled afterwards, so if adding it throws, the new group
        // still belongs to its unique pointer and is freed.
        pclGroups->end()[-1] = pstNew.release();
        return;
    }
    // The column table holds the underlying item under the column's name and the alias of its access in the query.
    CItemData* pclUnder = _pclFindColumn(pclOwn->pclGetDataAccess()->pszGetAliasNameInQuery(), pclOwn->pszGetName(),
                                         CItemDataQuery::eSEARCHMODE::ItemAndTable);
    if (!pclUnder) return;
    CDataAccess* pclAccess = pclUnder->pclGetDataAccess();
    _stQUERYMODIFIEDITEM* pstGroup = nullptr;
    // At most one group can match, because a new one is made only when this search finds none.
    for (_stQUERYMODIFIEDITEM* pstKnown : *pclGroups)
        if (pstKnown->pclAccess == pclAccess) pstGroup = pstKnown;
    if (!pstGroup) {
        auto pstNew = std::make_unique<_stQUERYMODIFIEDITEM>();
        pstNew->pclAccess = pclAccess;
        pclGroups->xAjoute(pstNew.get());
        // Ownership passes to the array after the element has been added; from then on
        // _xQuery_DeleteTabQueryModifedItem has to free it.
        pstGroup = pstNew.release();
    }
    pstGroup->astItems.push_back({pclUnder, pclOwn});
}

// Throws for the first pair in which either side is computed, naming the query's column and the
// query. If it returns, the groups hold stored items only.
void CQueryAccess::xQuery_xModificationAllowed(CTTableau<_stQUERYMODIFIEDITEM*>* pclGroups) {
    for (const _stQUERYMODIFIEDITEM* pstGroup : *pclGroups)
        for (const auto& stPair : pstGroup->astItems)
            if (stPair.pclSourceItem->bCalculated() || stPair.pclQueryItem->bCalculated())
                xThrowError(family::Query, 12, err::CalculatedItemNotWritable, stPair.pclQueryItem->pszGetName(),
                            pszGetName());
}

// Writes the current record of one underlying access, but only if one of the query's columns in it
// has changed. A modification that touches one table of a join therefore does not rewrite the
// record of the other.
void CQueryAccess::_xQuery_VModifySource(_stQUERYMODIFIEDITEM* pstGroup) {
    CDataAccess& clAccess = *pstGroup->pclAccess;
    const CRecord* pclCurrent = clAccess.pclGetCurrentRecord();
    const CRecord* pclOriginal = clAccess.pclGetOriginalRecord();
    bool bChanged = false;
    for (const auto& stPair : pstGroup->astItems) {
        const CItemData& clItem = *stPair.pclSourceItem;
        // Two cases count as changed without a comparison: a memo, and a record without an
        // original to compare with.
        if (clItem.bMemo_() || !pclOriginal) {
            bChanged = true;
            break;
        }
        // A dimension of 0 is raised to 1 so that a simple item is still compared once, at index
        // 0. An array of 3 is compared at 0, 1 and 2, up to the first difference.
        const uint32_t nDimension = std::max<uint32_t>(1, clItem.nGetDimension_());
        for (uint32_t i = 0; i < nDimension && !bChanged; ++i)
            bChanged = clItem.bHasChanged(pclCurrent, pclOriginal, static_cast<int32_t>(i));
        if (bChanged) break;
    }
    if (!bChanged) return;
    // Opening is left until a change is certain, so an unchanged access is not reopened for
    // writing.
    OpenForWriting(clAccess);
    clAccess.xVModifie(recnum::Current, opt::NoRefresh);
}

// Modifies the current row, which may come from several tables; for that reason it does not ask
// for a single table as the other writes do. All groups are complete before the first record is
// written.
void CQueryAccess::xVModifie(int64_t llRecord, uint32_t) {
    // A record number belongs to one file, while a row here can be made of several records, so
    // only 0, the current row, is accepted.
    if (llRecord != 0) xThrowError(family::Query, 13, err::QueryModifyByNumber, pszGetName());
    if (!m_pclSource->bQuery_CheckWriteAllowed()) xThrowError(family::Query, 14, err::QueryNotWritable, pszGetName());
    m_pclSource->vxSaveCurrentRecordAndPosition();
    CTTableau<_stQUERYMODIFIEDITEM*> clGroups;
    // Frees the groups on every way out, including an exception from the filling or from one of
    // the writes.
    const ScopeExit clFree([&] { _xQuery_DeleteTabQueryModifedItem(&clGroups); });
    for (CItemData* pclItem : clGetItemDatas()) xQuery_xFillModifiedItemData(pclItem, &clGroups);
    for (_stQUERYMODIFIEDITEM* pstGroup : clGroups) _xQuery_VModifySource(pstGroup);
}

// ---- The program's record buffer. Items go in the order of the array, at their offsets in the query's record, and
// the transfer stops before the first item that would pass the end of the shorter of the two records.

void CQueryAccess::__xCheckBuffer(uint32_t nSize) const {
    if (nSize < m_nRecordSizeAtInit && !(nGetStatus(eSTATUS::SpecialOptions) & status::AcceptShortBuffers))
        xThrowError(family::Query, 15, err::RecordBufferTooSmall, nSize, m_nRecordSizeAtInit);
}

// Takes the program's buffer apart and puts each field into the current record of the access that
// owns the column. Nothing is written to a file here; that takes a later call such as xVModifie.
void CQueryAccess::xUpdateRecordToRZVX(const void* pBuffer, uint32_t nSize) {
    __xCheckBuffer(nSize);
    const uint32_t nLimit = std::min(nSize, m_nRecordSizeAtInit);
    const auto* pbyBuffer = static_cast<const uint8_t*>(pBuffer);
    uint32_t nRunning = 0;
    const auto aclItems = clGetItemDatas();
    for (size_t i = 0; i < aclItems.size(); ++i) {
        CItemData* pclItem = aclItems[i];
        const uint32_t nWidth = pclItem->nGetTotalSize_();
        // Stops at the first item that does not fit rather than looking for a smaller one after
        // it. With a limit of 32 and widths 8, 20 and 12, the first two use 28 bytes and the
        // third, which would reach 40, is left out.
        if (nRunning + nWidth > nLimit) break;
        nRunning += nWidth;
        // These have no plain value to take from the buffer: a computed item is produced by the
        // query, and the content of a memo does not lie in the field.
        if (pclItem->bComposed_() || pclItem->bCalculated() || pclItem->bMemo_()) continue;
        // Works on a copy of the field, because the text adjustment changes bytes in place and the
        // program's buffer is const.
        std::vector<uint8_t> abyField(pbyBuffer + m_anOffset[i], pbyBuffer + m_anOffset[i] + nWidth);
        _AdjustBufferTexts(*pclItem, abyField.data());
        pclItem->pclGetDataAccess()->pclGetCurrentRecord(pclItem)->vxSetAllSubItemsValues(pclItem->pclGetItem(),
                                                                                          abyField.data());
    }
}

// The opposite transfer: gathers the values of the current row from the records of the sources, or
// from the calculation, into the program's buffer. Fields past the limit keep whatever the program
// had there.
void CQueryAccess::xUpdateRecordFromRZVX(void* pBuffer, uint32_t nSize) {
    __xCheckBuffer(nSize);
    const uint32_t nLimit = std::min(nSize, m_nRecordSizeAtInit);
    auto* pbyBuffer = static_cast<uint8_t*>(pBuffer);
    uint32_t nRunning = 0;
    const auto aclItems = clGetItemDatas();
    for (size_t i = 0; i < aclItems.size(); ++i) {
        CItemData* pclItem = aclItems[i];
        if (pclItem->bComposed_()) continue;
        const uint32_t nWidth = pclItem->nGetTotalSize_();
        if (nRunning + nWidth > nLimit) break;
        nRunning += nWidth;
        uint8_t* pbyField = pbyBuffer + m_anOffset[i];
        // The whole field is cleared first, so bytes that the branches below do not fill read as
        // zero instead of as leftovers of an earlier row.
        std::memset(pbyField, 0, nWidth);
        // A computed column is handled before a record is looked up, as its value comes from the
        // item itself.
        if (pclItem->bCalculated()) {
            pclItem->CopyValueTo(pbyField, 0, nullptr, 0);
            continue;
        }
        const std::span<uint8_t> abyPlace =
            pclItem->pclGetDataAccess()->pclGetCurrentRecord(pclItem)->xabyGetItemPlace(pclItem->pclGetItem(), -1);
        if (pclItem->bMemo_()) {
            // A memo shows its 8 bytes; a narrower field stays zero rather than take a pointer that passes its end.
            if (pclItem->pclGetItem()->nGetItemSize() == 8) std::memcpy(pbyField, abyPlace.data(), 8);
        } else if (pclItem->eGetType() == eITEMTYPE::Text) {
            const uint32_t nElementSize = pclItem->pclGetItem()->nGetItemSize();
            // Each element of a text array is copied on its own, up to its terminator. With
            // elements of 10 bytes, "abc" copies 3 bytes and the other 7 keep the zeros set above,
            // so what follows a terminator in the record does not reach the program. strnlen
            // bounds a text that fills its element and has no terminator.
            for (uint32_t n = 0; n < pclItem->nGetDimension_(); ++n) {
                const auto* pszText = reinterpret_cast<const char*>(abyPlace.data()) + size_t{n} * nElementSize;
                std::memcpy(pbyField + size_t{n} * nElementSize, pszText, strnlen(pszText, nElementSize));
            }
            // The adjustment runs on the finished field, after all its elements are in place.
            _AdjustBufferTexts(*pclItem, pbyField);
        } else {
            // The smaller of the two sizes protects both ends: neither the field nor the place in
            // the record is passed.
            std::memcpy(pbyField, abyPlace.data(), std::min<size_t>(nWidth, abyPlace.size()));
        }
    }
}

// ---- Copy of a context

void CQueryAccess::vxCopyContext(CContext* pclContext, CQueryAccess* pclSource, CHashTableBounce* pclMap,
                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before anything below is copied, so that a copy made further down which refers to
    // this query can find it in the map instead of starting another one.
    xRegisterCopy(pclMap, pclSource, this);
    m_pclSource =
        CRef<CDataAccess>::Share(xpclCopyOf(pclSource->m_pclSource.get(), pclContext, pclMap, piInfo, dwOptions));
    CQuery::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    // The remembered item must be the copy's own: with the original's item, the next activation in
    // the copy would switch off a filter in the original context.
    m_pclLastActivatedFilterItem =
        xpclCopyOf(pclSource->m_pclLastActivatedFilterItem, pclContext, pclMap, piInfo, dwOptions);
}

CDataAccess* CQueryAccess::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                            uint32_t dwOptions) {
    // The unique pointer frees a half-made copy if copying throws; once complete, the copy belongs
    // to the caller.
    auto pclCopy = std::make_unique<CQueryAccess>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
