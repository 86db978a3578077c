// Statistics, maintenance, settings and properties, which the table answers for the access.
#include <cstring>

#include "access/TableAccess.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "storage/VXConvertKey.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

// Returned when the table has no statistic to give, so that callers can tell it from a count of 0.
constexpr int64_t NotAvailable = -1;

// Unlike "*", a null name is not a star here; each caller decides what null means.
bool bIsStar(const char* pszItem) {
    return pszItem && std::strcmp(pszItem, "*") == 0;
}

/// A bound of a range, in the item's type.
struct stCastBound {
    // Two kinds of null differ here. A null pointer is an open side and leaves `pBytes` null with
    // size 0; a value that is itself null is a real bound, and becomes the empty text cast to the
    // item's type.
    stCastBound(CItemData* pclItem, const CAny* pclBound) {
        if (!pclBound) return;
        if (pclBound->bIsNull())
            clValue.SetText("");
        else
            clValue.nCopy(pclBound);
        pclItem->xGetPtrAndSizeWithCast(&pBytes, &nSize, &clValue);
    }

    // Kept as a member so that bytes taken from it last as long as the struct. The caller holds
    // both structs until the table has answered.
    CAny clValue;
    const void* pBytes = nullptr;
    uint32_t nSize = 0;
};

}  // namespace

// ---- Statistics

void CTableAccess::xVStatCalcule(const char* pszItem, int nOption) {
    const CCriticalScope clSection(*this);
    // Checked before the table is asked for and before the last item changes, so a refusal leaves
    // the access as it was.
    _xCheckWritable(14);
    CTable* pclTable = _xpclNeedTable();
    // Only a named item becomes the last used one. The star goes through the keys alone and leaves
    // the last item in place.
    if (!bIsStar(pszItem)) return pclTable->xVStatCalcule(this, xpclGetAndSetLastItemData(pszItem), nOption);
    for (CItemData* pclKey : clGetKeyItemDatas()) pclTable->xVStatCalcule(this, pclKey, nOption);
}

// Common path of the counts with raw bounds. A caller passes null for each result it does not
// want, and a null bound leaves that side open with size 0. The two false arguments keep both
// bounds inside the range.
bool CTableAccess::__xbGetStatistic(CItemData* pclItem, int64_t* pllRecords, int64_t* pllDuplicates,
                                    int64_t* pllInRange, const void* pMin, int nMinSize, const void* pMax,
                                    int nMaxSize) {
    const uint32_t nMin = pMin ? pclItem->nGetDataSize(pMin, nMinSize, 0) : 0;
    const uint32_t nMax = pMax ? pclItem->nGetDataSize(pMax, nMaxSize, 0) : 0;
    return _xpclNeedTable()->xbGetStatistic(this, pclItem, pllRecords, pllDuplicates, pllInRange, pMin, nMin, pMax,
                                            nMax, false, false, keyconversion::Wide);
}

int64_t CTableAccess::__xllStatNbRecordRange(CItemData* pclItem, const CAny* pclMin, const CAny* pclMax,
                                             bool bExcludeMin, bool bExcludeMax) {
    // Both bounds are cast to the item's type before the table compares them, which the form with
    // raw bytes does not do.
    const stCastBound stMin(pclItem, pclMin);
    const stCastBound stMax(pclItem, pclMax);
    int64_t llCount = 0;
    const bool bAvailable =
        _xpclNeedTable()->xbGetStatistic(this, pclItem, nullptr, nullptr, &llCount, stMin.pBytes, stMin.nSize,
                                         stMax.pBytes, stMax.nSize, bExcludeMin, bExcludeMax, keyconversion::Wide);
    return bAvailable ? llCount : NotAvailable;
}

// Differs from xbGetStatistic in one effect: the item becomes the last used one of the access. The
// functions below come in pairs along this line, so swapping one call for the other changes what
// later calls without an item work on.
bool CTableAccess::xbGetStatisticAndSetLastUsedItemData(const char* pszItem, int64_t* pllRecords,
                                                        int64_t* pllDuplicates, int64_t* pllInRange, const void* pMin,
                                                        int nMinSize, const void* pMax, int nMaxSize) {
    const CCriticalScope clSection(*this);
    return __xbGetStatistic(xpclGetAndSetLastItemData(pszItem), pllRecords, pllDuplicates, pllInRange, pMin, nMinSize,
                            pMax, nMaxSize);
}

bool CTableAccess::xbGetStatistic(const char* pszItem, int64_t* pllRecords, int64_t* pllDuplicates, int64_t* pllInRange,
                                  const void* pMin, int nMinSize, const void* pMax, int nMaxSize) {
    const CCriticalScope clSection(*this);
    return __xbGetStatistic(xpclGetItemData(pszItem), pllRecords, pllDuplicates, pllInRange, pMin, nMinSize, pMax,
                            nMaxSize);
}

// The three results are records, duplicates and records in range, in that order; asking for the
// first alone gives this count. A table that answers with no records returns 0, and one that
// cannot answer returns -1.
int64_t CTableAccess::xllVStatNbEnr(const char* pszItem) {
    int64_t llCount = 0;
    return xbGetStatisticAndSetLastUsedItemData(pszItem, &llCount, nullptr, nullptr, nullptr, -1, nullptr, -1)
               ? llCount
               : NotAvailable;
}

int64_t CTableAccess::xllStatNbRecord(const char* pszItem) {
    int64_t llCount = 0;
    return xbGetStatistic(pszItem, &llCount, nullptr, nullptr, nullptr, -1, nullptr, -1) ? llCount : NotAvailable;
}

// Takes the second result, the duplicates, and makes the item the last used one.
int64_t CTableAccess::xllVStatNbDoublon(const char* pszItem) {
    int64_t llCount = 0;
    return xbGetStatisticAndSetLastUsedItemData(pszItem, nullptr, &llCount, nullptr, nullptr, -1, nullptr, -1)
               ? llCount
               : NotAvailable;
}

int64_t CTableAccess::xllStatNbDDuplicates(const char* pszItem) {
    int64_t llCount = 0;
    return xbGetStatistic(pszItem, nullptr, &llCount, nullptr, nullptr, -1, nullptr, -1) ? llCount : NotAvailable;
}

// Takes the third result. A null bound leaves its side open, so with two null bounds the range has
// no limit on either side.
int64_t CTableAccess::xllVStatNbEnrIntervalle(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                              int nMaxSize) {
    int64_t llCount = 0;
    return xbGetStatisticAndSetLastUsedItemData(pszItem, nullptr, nullptr, &llCount, pMin, nMinSize, pMax, nMaxSize)
               ? llCount
               : NotAvailable;
}

int64_t CTableAccess::xllStatNbRecordRange(const char* pszItem, const void* pMin, int nMinSize, const void* pMax,
                                           int nMaxSize) {
    int64_t llCount = 0;
    return xbGetStatistic(pszItem, nullptr, nullptr, &llCount, pMin, nMinSize, pMax, nMaxSize) ? llCount : NotAvailable;
}

// Both bounds belong to the range, as in the form with raw bytes.
int64_t CTableAccess::xllVStatNbEnrIntervalle(const char* pszItem, const CAny* pclMin, const CAny* pclMax) {
    const CCriticalScope clSection(*this);
    return __xllStatNbRecordRange(xpclGetAndSetLastItemData(pszItem), pclMin, pclMax, false, false);
}

// Any option other than 0 shuts its bound out. With options 1 and 0, a range from 10 to 20 leaves
// out the records at 10 and counts those at 20.
int64_t CTableAccess::xllStatNbRecordRange(const char* pszItem, const CAny* pclMin, const CAny* pclMax, int nMinOption,
                                           int nMaxOption) {
    const CCriticalScope clSection(*this);
    return __xllStatNbRecordRange(xpclGetItemData(pszItem), pclMin, pclMax, nMinOption != 0, nMaxOption != 0);
}

// Asking does not change the last used item, whereas vxlGetStatTime below does.
bool CTableAccess::bStatAvailable(const char* pszItem) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->xbStatAvailable(this, xpclGetItemData(pszItem));
}

int32_t CTableAccess::vxlGetStatTime(const char* pszItem) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vxlGetStatTime(this, xpclGetAndSetLastItemData(pszItem));
}

// ---- Maintenance

void CTableAccess::xVReindexe(_eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVReindexe(this, eMode, piGauge, nFillRate);
}

int CTableAccess::vxnGetReindexationInProgress(IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vxnGetReindexationInProgress(this, piGauge);
}

void CTableAccess::xVVerifieIndex(const char* pszItem, IGaugeControl* piGauge, CTString* pclReport) {
    const CCriticalScope clSection(*this);
    // Null, an empty name and "*" all give a null key, which stands for the whole table and leaves
    // the last used item alone.
    CItemData* pclKey = pszItem && *pszItem && !bIsStar(pszItem) ? xpclGetAndSetLastItemData(pszItem) : nullptr;
    // A named item that is not a key is passed over without an error, and the report is not
    // written; by then it has already become the last used item.
    if (!pclKey || pclKey->pclGetItem()->bIsKey()) _xpclNeedTable()->xVVerifieIndex(this, pclKey, piGauge, pclReport);
}

void CTableAccess::xVInfoIndex(CDiskFile* pclFile) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVInfoIndex(this, pclFile);
}

void CTableAccess::xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators,
                                  uint32_t dwOptions, IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    _xVImporteTexte(pszFile, pszItems, pszSeparators, dwOptions, piGauge);
}

void CTableAccess::xUpgrade(CDataAccess* pclSource, CUpgrade* pclUpgrade, IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    // The cast is not checked at run time, so the source has to be a table access; another kind of
    // data access must not be passed.
    _xpclNeedTable()->xUpgrade(this, static_cast<CTableAccess*>(pclSource), pclUpgrade, piGauge);
}

void CTableAccess::xCopyFiles(const char* pszPath, const char* pszExtension) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xCopyFiles(pszPath, pszExtension);
}

void CTableAccess::vxVCopieFichierClientVersServeur(CNAVXConnection* pclConnection, const char* pszTarget, int nOptions,
                                                    IGaugeControl* piGauge, const char* pszPassword) {
    const CCriticalScope clSection(*this);
    // The table is asked for with read and write access, as for the change of replication path
    // below, while most of the maintenance calls leave the access to the default.
    _xpclNeedTable(eACCESS::ReadWrite)
        ->vxVCopieFichierClientVersServeur(this, pclConnection, pszTarget, nOptions, piGauge, pszPassword);
}

void CTableAccess::xVMigreCleComposeeReliee(CItem* pclKey, const char* pszItem, IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->xVMigreCleComposeeReliee(this, pclKey, pszItem, piGauge);
}

void CTableAccess::vxExecuteSQLCommand(const char* pszCommand) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxExecuteSQLCommand(pszCommand);
}

// ---- Replication

void CTableAccess::vxChangeReplicationPath(const char* pszDirectory) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable(eACCESS::ReadWrite)->vxChangeReplicationPath(this, pszDirectory);
}

// From here to the record information, the lock is held over the whole call, so that another
// thread using this access cannot change its table between the lookup and the call.
void CTableAccess::vxSetTypeOfReplicat(_eVREPLICAT eType) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxSetTypeOfReplicat(this, eType);
}

void CTableAccess::vxSetIdAutoBounds(int64_t llMin, int64_t llMax) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxSetIdAutoBounds(this, llMin, llMax);
}

void CTableAccess::vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxGetIdAutoBounds(pllMin, pllMax);
}

void CTableAccess::vxGetNextIdAutoBounds(int64_t llCount, int64_t* pllMin, int64_t* pllMax) {
    const CCriticalScope clSection(*this);
    _xpclNeedTable()->vxGetNextIdAutoBounds(this, llCount, pllMin, pllMax);
}

void CTableAccess::vxVRecordInfo(int64_t llRecord, uint16_t* pwVersion, int32_t* plTime, int nOption) {
    const CCriticalScope clSection(*this);
    // The caller's record number is translated to the real one first, as the table knows records
    // by that number only.
    _xpclNeedTable()->vxVRecordInfo(_vxllGetRealRecNum(llRecord), pwVersion, plTime, nOption);
}

// ---- Properties

bool CTableAccess::vbGetPropPasswordProtected(int, CAny* pclValue, CXError* pclError) {
    // The table gets the parameters of this access and the virtual machine of its context instead
    // of the access itself. The property number is not needed, so it has no name.
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vbGetPropPasswordProtected(m_pclParameters.get(), m_pclContext->piGetVM(), pclValue,
                                                        pclError);
}

// This property and the ones that follow, up to the table's GUID, are answered by the table. Its
// return value is passed on unchanged, and with it whatever it puts into `pclValue` or `pclError`.
bool CTableAccess::vbGetPropFile(int nProperty, CAny* pclValue, CXError* pclError) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vbGetPropFile(this, nProperty, pclValue, pclError);
}

bool CTableAccess::vbGetPropDirectory(int nProperty, CAny* pclValue, CXError* pclError) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vbGetPropDirectory(this, nProperty, pclValue, pclError);
}

bool CTableAccess::vbGetPropGenerationNumber(int nProperty, CAny* pclValue, CXError* pclError) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vbGetPropGenerationNumber(this, nProperty, pclValue, pclError);
}

bool CTableAccess::vbGetPropReplicationDirectory(int nProperty, CAny* pclValue, CXError* pclError) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vbGetPropReplicationDirectory(this, nProperty, pclValue, pclError);
}

bool CTableAccess::vbGetPropAnalysisGUID(int nProperty, CAny* pclValue, CXError* pclError) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vbGetPropAnalysisGUID(this, nProperty, pclValue, pclError);
}

bool CTableAccess::vbGetPropTableGUID(int nProperty, CAny* pclValue, CXError* pclError) {
    const CCriticalScope clSection(*this);
    return _xpclNeedTable()->vbGetPropTableGUID(this, nProperty, pclValue, pclError);
}

bool CTableAccess::vbGetPropFillTerminated(int, CAny* pclValue, CXError*) {
    // The access answers this one from its own state, so no table is needed, no error can be
    // reported and the result is always true. The answer itself is in `pclValue`.
    pclValue->SetBool(bFillTerminated());
    return true;
}
