// The key values, properties and settings of a local table.
#include <algorithm>
#include <cstring>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/GaugeControl.h"
#include "base/ScratchArray.h"
#include "base/StringFunctions.h"
#include "index/FTIndex.h"
#include "index/OpFullTextVX.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"
#include "tables/Finally.h"
#include "tables/TableVX.h"
#include "values/Any.h"

namespace {

constexpr int64_t MigrationSteps = 50;

/// Gives a record its present content back at the end of the scope.
auto xclRestoreAtExit(CRecord* pclRecord) {
    return CFinally([pclTarget = CRef<CRecord>::Share(pclRecord),
                     pclSaved = CRef<CRecord>::Share(pclRecord->vxpclGetClone(recordclone::All))] {
        pclTarget->vxClone(pclSaved.get(), recordclone::All);
    });
}

}  // namespace

int64_t CTableVX::xVMigreCleComposeeReliee(CTableAccess* pclAccess, CItem* pclKey, const char* pszLinkingItem,
                                           IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    const CItem* pclLinking = pclAccess->xpclGetItemData(pszLinkingItem)->pclGetItem();
    const uint32_t nSize = pclKey->nGetUsefulSize();
    if (pclLinking->bIsComposedKey() || pclLinking->bMemo_() ||
        pclLinking->nGetItemSize() < CItem::BinaryPrefixSize + nSize)
        xThrowError(family::LocalTable, 52, err::CompositeKeyNotWritable, pclAccess->pszGetName(),
                    pclLinking->pszGetName());
    const int64_t llCount = xllVNbEnr(pclAccess, countstate::All, 0);
    if (llCount == 0) return 0;

    const auto clRestoreCurrent = xclRestoreAtExit(pclAccess->pclGetCurrentRecord());
    const auto clRestoreOriginal = xclRestoreAtExit(pclAccess->pclGetOriginalRecord());
    const int64_t llSteps = std::min(llCount, MigrationSteps);
    if (piGauge) {
        piGauge->SetStep((piGauge->nGetMax() - piGauge->dGetCurrentValue()) / static_cast<double>(llSteps));
        piGauge->RefreshValue();
    }

    constexpr uint32_t dwUnchecked = opt::IgnoreIntegrity | opt::IgnoreDuplicates;
    CScratchArray<uint8_t> abyValues(nSize);
    for (int64_t llRecord = 1; llRecord <= llCount; ++llRecord) {
        if (piGauge && llRecord * llSteps / llCount != (llRecord - 1) * llSteps / llCount) piGauge->Increase();
        const CRef<CRecordVX> pclStored = m_pclFic->xpclGetRecord(pclAccess, llRecord, CFileFic::ForReading, nullptr,
                                                                  nullptr, nullptr, opt::AsStored);
        if (pclStored->bIsDeleted()) continue;
        const bool bCrossed = pclStored->bIsCrossed();

        // The modification takes the original record for what was read, and would see a conflict in any other.
        pclAccess->pclGetOriginalRecord()->vxClone(pclStored.get(), recordclone::All);
        CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
        pclCurrent->vxClone(pclStored.get(), recordclone::All);
        uint8_t* pbyPlace = pclCurrent->xabyGetItemPlace(pclLinking, 0).data() + CItem::BinaryPrefixSize;
        void* pValues = abyValues.pGet();
        UnconvertGenericKeyValue(pclKey, &pValues, pbyPlace);
        std::memcpy(pbyPlace, pValues, nSize);
        pclCurrent->vxUndefineKeyValue(pclLinking);

        xVModifie(pclAccess, llRecord, nullptr, dwUnchecked | opt::ForceAutoId);
        if (!bCrossed) continue;
        pclAccess->pclGetOriginalRecord()->vxClone(pclCurrent, recordclone::All);
        xVRaye(pclAccess, llRecord, nullptr, dwUnchecked, nullptr);
    }
    return llCount;
}

void CTableVX::vxCalculateKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey, const void* pValue,
                                   uint32_t* pnSize, uint16_t wKeyType, int32_t nPadding, int32_t nConversion) {
    const CCriticalScope clSection(*this);
    xCalculateGenericKeyValue(pclItem, ppKey, pValue, pnSize, wKeyType, nPadding,
                              const_cast<CDataAccess*>(pclAccess)->vxdwGetCharset(), nConversion);
}

int32_t CTableVX::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst, CRecord* pclSecond) {
    const CCriticalScope clSection(*this);
    return xnCompareGenericKeyValue(pclAccess, pclItem, pclFirst, pclSecond);
}

int32_t CTableVX::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst, const void* pSecond,
                                uint32_t nSize) {
    const CCriticalScope clSection(*this);
    return xnCompareGenericKeyValue(pclAccess, pclItem, pFirst, pSecond, nSize, true, true);
}

int32_t CTableVX::vxnCompareKey(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst, CAny* pclSecond) {
    const CCriticalScope clSection(*this);
    return xnCompareGenericKeyValue(pclAccess, pclItem, pclFirst, pclSecond);
}

void CTableVX::__xWithDataFile(CFunctionRef<void(CFileFic&)> fnRead) {
    const CCriticalScope clSection(*this);
    if (m_pclFic->bIsOpen()) return fnRead(*m_pclFic);
    CFileFic clFile;
    __xOpenFicAlone(clFile, eACCESS::Read);
    fnRead(clFile);
}

bool CTableVX::vbGetPropPasswordProtected(CDataAccessParameters* pclParameters, IVM* piVM, CAny* pclValue, CXError*) {
    const CCriticalScope clSection(*this);
    if (pclParameters && !m_pclFic->bIsOpen() && !__bInLibrary()) __xInitLocation(pclParameters, piVM);
    __xWithDataFile([&](CFileFic& clFile) { pclValue->SetBool(clFile.bPasswordProtected()); });
    return true;
}

bool CTableVX::vbGetPropGenerationNumber(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    __xWithDataFile([&](CFileFic& clFile) {
        pclValue->SetI4(static_cast<int32_t>(clFile.pclGetTableDesc()->nGetGenerationVersion()));
    });
    return true;
}

bool CTableVX::vbGetPropAnalysisGUID(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    __xWithDataFile([&](CFileFic& clFile) { pclValue->SetText(clFile.pszGetAnalysisGUID()); });
    return true;
}

bool CTableVX::vbGetPropTableGUID(CTableAccess*, int32_t, CAny* pclValue, CXError*) {
    __xWithDataFile([&](CFileFic& clFile) { pclValue->SetText(clFile.pszGetTableGUID()); });
    return true;
}

CFTIndex* CTableVX::__pclGetFTIndex(CDataAccess* pclAccess, const char* pszName) const {
    for (uint32_t nIndex = 0; nIndex < m_pclDesc->nGetNumFTIndex(); ++nIndex) {
        if (STR_nCmpLogiqueAnsiFast(m_pclDesc->pclGetFTDesc(nIndex)->pszGetName(), pszName) != 0) continue;
        if (nIndex >= m_apclFTIndexes.size()) m_pclFtx->xThrowIndexError(pclAccess, err::IndexOutOfStep);
        return m_apclFTIndexes[nIndex].get();
    }
    return nullptr;
}

COpFullTextVX* CTableVX::piGetOpFullText(CTableAccess* pclAccess, const char* pszIndex, const char* pszQuery,
                                         int32_t nOption) {
    const CCriticalScope clSection(*this);
    CFTIndex* pclIndex = __pclGetFTIndex(pclAccess, pszIndex);
    if (!pclIndex) return nullptr;
    const auto pclSearch = CRef<COpFullTextVX>::Share(new COpFullTextVX(pszIndex, pszQuery, nOption));
    pclSearch->xEvalue(pclAccess, *pclIndex);
    // The pass of the evaluation brought the data file's state up to date, and the section keeps it so.
    pclSearch->SetFoundIn(m_pclFic->stGetChangeStamp());
    pclSearch->AddRef();
    return pclSearch.get();
}

bool CTableVX::xbKeepUpOpFullText(CTableAccess* pclAccess, COpFullTextVX& clSearch) {
    const CCriticalScope clSection(*this);
    // Each opening of the data file has a number of its own, and a search's results hold only for the files that it
    // was evaluated in: under the same names there may be older copies by now, or another set's files.
    if (clSearch.stGetFoundIn().llOpening == m_pclFic->stGetChangeStamp().llOpening) return true;
    CFTIndex* pclIndex = __pclGetFTIndex(pclAccess, clSearch.pszGetIndex());
    if (!pclIndex) return false;
    clSearch.xEvalue(pclAccess, *pclIndex);
    clSearch.SetFoundIn(m_pclFic->stGetChangeStamp());
    return true;
}

void CTableVX::vxSetIdAutoBounds(CTableAccess* pclAccess, int64_t llMin, int64_t llMax) {
    const CCriticalScope clSection(*this);
    m_pclFic->xSetIdAutoBounds(pclAccess, llMin, llMax);
    __xFlushForSecurity(pclAccess);
}

void CTableVX::vxGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) {
    const CCriticalScope clSection(*this);
    m_pclFic->xGetIdAutoBounds(pllMin, pllMax);
}

void CTableVX::vxGetNextIdAutoBounds(CTableAccess* pclAccess, int64_t llCount, int64_t* pllFirst, int64_t* pllLast) {
    const CCriticalScope clSection(*this);
    m_pclFic->xGetNextIdAutoBounds(pclAccess, llCount, pllFirst, pllLast);
    __xFlushForSecurity(pclAccess);
}

void CTableVX::vxSetTypeOfReplicat(CTableAccess*, _eVREPLICAT eReplicat) {
    const CCriticalScope clSection(*this);
    m_pclFic->xSetTypeOfReplicat(eReplicat);
    m_pclDesc->SetReplicat(eReplicat);
}

void CTableVX::vxVRecordInfo(int64_t llRecord, uint16_t* pwVersion, int32_t* plTime, int32_t nOption) {
    const CCriticalScope clSection(*this);
    m_pclFic->xVRecordInfo(llRecord, pwVersion, plTime, nOption != 0);
}

void CTableVX::vxFreeAllTransactionRecord(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    m_pclFic->xFreeAllTransactionRecord(pclAccess);
    __xFlushForSecurity(pclAccess);
}

void CTableVX::vxFreeTransactionRecord(CTableAccess* pclAccess, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    // An add that was given up before its record was stored leaves a number past the end.
    __xRequireRecordInFile(pclAccess, llRecord);
    const CRef<CRecordVX> pclRecord =
        m_pclFic->xpclGetRecord(pclAccess, llRecord, CFileFic::ForReading, nullptr, nullptr, nullptr, opt::AsStored);
    // A deleted record goes back to the chain, where no add may take it before its locks are gone.
    m_pclFic->xInChange(pclAccess, [&] {
        if (pclRecord->bIsInTransaction()) m_pclFic->xFreeTransactionRecord(pclAccess, pclRecord.get());
        m_pclFic->xUnlockRecordTRSOnFileLocked(pclAccess, llRecord);
        m_pclFic->xUnlockRecord(pclAccess, llRecord, eDELETE_LOCKS_MODE::Transaction);
    });
    __xFlushForSecurity(pclAccess);
}
