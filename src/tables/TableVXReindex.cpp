// The rebuild of the indexes of a local table, and the wait for that of another process.
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/GaugeControl.h"
#include "index/FTIndex.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "tables/Finally.h"
#include "tables/IndexPass.h"
#include "tables/TableVX.h"

namespace {

// An index takes four steps of the gauge to read the records, one to sort and one to build.
constexpr int64_t ReadingSteps = 4;
constexpr uint32_t StepsPerIndex = ReadingSteps + 2;
constexpr uint32_t FullTextWeight = 10;
/// How many records a pass over the data file reads before it lets others at the file's header.
constexpr int64_t RecordsPerEntry = 256;

/// The pauses between two looks at another's progress: longer while it stands still.
class CProgressPauses {
public:
    void Stalled() {
        m_nAtLastStall = m_nInterval;
        if (m_nInterval < 10000) m_nInterval += 1000;
    }
    void Moved() {
        if (m_nInterval != m_nAtLastStall && m_nInterval > 1000) m_nInterval -= 500;
    }
    void Sleep() {
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * m_nInterval + std::random_device()() % m_nInterval));
    }

private:
    uint32_t m_nInterval = 500;
    uint32_t m_nAtLastStall = 500;
};

/// The progress, unless the process that published it is gone.
int xnGetLiveProgress(CFileFic& clFile, CDataAccess* pclAccess, uint32_t nSite) {
    const uint32_t nContext = pclAccess->nGetContextID();
    // Read after the test, so that a rebuild that ends in between is seen to have ended. One that begins in between
    // takes the zone before it publishes anything, which the second test sees.
    const bool bLocked = clFile.bZoneLockedByReindexation(nContext);
    const int nProgress = clFile.vxnGetReindexationInProgress();
    if (nProgress == 0 || bLocked || clFile.bZoneLockedByReindexation(nContext)) return nProgress;
    CXError clError = clMakeError(family::LocalTable, nSite, err::ReindexAbandoned, clFile.pszGetName());
    clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
    clError.AddInfo(EIT_DATAACCESS, pclAccess);
    xThrowError(&clError);
}

}  // namespace

/// One reindexation of a table whose data file is open for writing, and closed to the changes of others.
class CTableVX::CReindexation {
public:
    CReindexation(CTableVX& clTable, CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl& clGauge,
                  uint32_t nFillRate)
        : m_clTable(clTable),
          m_clFic(*clTable.m_pclFic),
          m_clDesc(*clTable.m_pclDesc),
          m_pclAccess(pclAccess),
          m_eMode(eMode),
          m_clGauge(clGauge),
          m_nFillRate(nFillRate),
          m_pclRecord(CRef<CRecordVX>::Share(xpclNewRecordVX(&m_clDesc))) {
        __SetRecordFile(m_pclRecord.get(), &m_clFic);
    }

    void xRun() {
        m_clFic.xEnsureSetIdentity();
        __xOpenMemoFile();
        // A compaction renumbers the records, and nothing else would mend a damaged full-text file.
        const bool bFullText = m_clTable.__bFTIndexFile() &&
                               ((m_eMode & (reindex::FullText | reindex::Compact)) || !__xbOpenFullTextFile());
        const bool bKeys = m_clTable.__bIndexFile() && m_eMode != reindex::FullText;
        if (m_clTable.__bIndexFile() && !bKeys)
            m_clTable.__xOpenNdx(m_pclAccess, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);

        const uint32_t nSteps =
            StepsPerIndex * (m_clDesc.nGetNumKeys() + (bFullText ? FullTextWeight * m_clDesc.nGetNumFTIndex() : 0)) + 1;
        const double dStep = (m_clGauge.nGetMax() - m_clGauge.dGetCurrentValue()) / nSteps;
        m_clGauge.SetStep(dStep);
        m_clGauge.RefreshValue();

        m_clFic.vxSetReindexationInProgress(1);
        const CFinally clEndProgress([&] { m_clFic.vxSetReindexationInProgress(0); });
        // Emptied before any record moves, so that no failure leaves it answering with the former numbers.
        const ScopeFail clAbandonFullText([&] {
            if (!bFullText) return;
            m_clTable.__FreeFTIndex();
            s_Abandon(*m_clTable.m_pclFtx);
        });
        if (bFullText) {
            m_clTable.__FreeFTIndex();
            m_clTable.m_pclFtx->xStartReindex(m_clTable.__BuildFTXName().pszGet(), &m_clDesc, &m_clFic);
        }

        if (bKeys)
            __xReindexKeys(dStep);
        else if (m_eMode & reindex::Compact)
            m_clFic.xCompact(m_pclAccess, m_pclRecord.get(), &m_clGauge, m_eMode, m_clTable.m_pclMmo.get(), dStep);
        else if (!m_clTable.__bIndexFile())
            m_clFic.xUpdateFile(m_pclAccess, m_pclRecord.get(), &m_clGauge, &m_eMode, m_clTable.m_pclMmo.get(), dStep);

        if (!bFullText) return;
        m_clGauge.SetStep(dStep * FullTextWeight);
        __xReindexFT();
    }

private:
    static void s_Abandon(CFileNdx& clFile) {
        if (clFile.bIsOpen()) clFile.vxSetReindexationInProgress(0, true);
    }

    void __xOpenMemoFile() {
        if (!m_clTable.__bMemoFile()) return;
        const bool bRepair = m_eMode & reindex::CheckMemo;
        m_clTable.__xOpenMmo(m_pclAccess, eACCESS::ReadWrite, eSHARE::NoLock,
                             bRepair ? eCREATE::OpenAlways : eCREATE::OpenExisting, true);
        CFileMmo& clMmo = *m_clTable.m_pclMmo;
        const ScopeFail clClose([&] { clMmo.Close(); });
        // The identifiers are empty in the files of a set that the program describes: the binding tells then.
        const bool bOfSet = clMmo.bSameFileSet(m_clFic) && !clMmo.bIsForeign();
        if (bOfSet && clMmo.bIsBound()) return;
        if (!bOfSet && !bRepair)
            xThrowError(family::LocalTable, 6, err::ForeignMemoFile, clMmo.pszGetName(), m_clFic.pszGetName());
        // The memo check that follows keeps only the memos that their records own.
        clMmo.xBindToSet(m_clFic.pszGetAnalysisGUID(), m_clFic.pszGetTableGUID());
    }

    /// False for a file that is missing or cannot be trusted.
    bool __xbOpenFullTextFile() {
        try {
            m_clTable.__xOpenFTX(m_pclAccess, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);
            const CIndexPass clPass(m_clTable.m_pclFtx.get(), m_pclAccess);
            return true;
        } catch (const CXError&) {
            return false;
        }
    }

    void __xAdvance() {
        m_clGauge.Increase();
        // To the other processes, 0 would say that nothing runs.
        const double dPercent = m_clGauge.dGetCurrentValue() / std::max(m_clGauge.nGetMax(), 1u) * 100;
        m_clFic.vxSetReindexationInProgress(static_cast<int>(std::clamp(dPercent, 1.0, 100.0)));
    }

    void __xReindexKeys(double dStep) {
        CFileNdx& clNdx = *m_clTable.m_pclNdx;
        const uint32_t nContext = m_pclAccess->nGetContextID();
        m_clTable.__FreeBTree();
        const ScopeFail clAbandon([&] {
            m_clTable.__FreeBTree();
            s_Abandon(clNdx);
        });
        clNdx.xStartReindex(m_clTable.__BuildNDXName().pszGet(), &m_clDesc, &m_clFic);
        // The file was opened anew, without the lock that it shares with the data file.
        if (const eLOCKTYPE eLock = m_clFic.clGetLocks().eGetLockTypeOnFile(nContext); eLock >= eLOCKTYPE::Write)
            clNdx.clGetLocks().xeLockFile(m_pclAccess, nContext, eLock);
        clNdx.xLockHeader(m_pclAccess, nContext, eLOCKTYPE::Engine);
        const CFinally clUnlock([&] { clNdx.xUnlockHeader(m_pclAccess, nContext, eLOCKTYPE::Engine); });
        m_clGauge.Increase();

        // The pass is what tells whether a transaction forbids the compaction.
        if (!(m_eMode & reindex::SkipRecordPass) || (m_eMode & reindex::Compact))
            m_clFic.xUpdateFile(m_pclAccess, m_pclRecord.get(), nullptr, &m_eMode, m_clTable.m_pclMmo.get(), dStep);
        __xSortKeys();
        m_eMode &= ~(reindex::Compact | reindex::CheckMemo);
        for (uint32_t nKey = 0; nKey < m_clDesc.nGetNumKeys(); ++nKey) {
            const CItem* pclKey = m_clDesc.pclGetKey(nKey);
            CBTree& clTree = *m_clTable.m_apclBTrees[nKey];
            CReindexArray& clSorted = *m_apclSorted[nKey];
            stReindexInfo stInfo;
            clTree.xReindexStart(&stInfo, &clNdx, clNdx.pclGetBuffer(), pclKey->nGetKeySize(), pclKey->bIDAuto(),
                                 pclKey->wGetKeyType() & keyword::Descending, m_nFillRate);
            if (!(m_eMode & reindex::NoStatistics))
                clTree.xReindexSetStatisticOn(clSorted.llGetCount(), clTree.xnGetBestStatisticSize(m_pclAccess));
            clNdx.SetBTreeOffset(nKey, __xoBuild(clTree, stInfo, clSorted));
            m_apclSorted[nKey].reset();
        }
        clNdx.xEndReindex();
    }

    /// One pass over the records gives every key its sorted pairs: each place is read, and its check met, once for
    /// all the keys rather than once for each. The sorts share the memory that one alone would have.
    void __xSortKeys() {
        const uint32_t nKeys = m_clDesc.nGetNumKeys();
        if (nKeys == 0) return;
        const CFileNdx& clNdx = *m_clTable.m_pclNdx;
        const int64_t llCount = m_clTable.xllVNbEnr(m_pclAccess, countstate::Active, opt::NoRefresh);
        std::vector<std::vector<uint8_t>> aabyKeys(nKeys);
        for (uint32_t nKey = 0; nKey < nKeys; ++nKey) {
            const CItem* pclKey = m_clDesc.pclGetKey(nKey);
            const CBTree& clTree = *m_clTable.m_apclBTrees.emplace_back(
                std::make_unique<CBTree>(pclKey->xpiGetCollator(), (pclKey->wGetKeyType() & keyword::Descending) != 0));
            auto& pclSorted = m_apclSorted.emplace_back(
                std::make_unique<CReindexArray>(clNdx.bIsHugeFile(), pclKey->nGetKeySize(), &clTree));
            pclSorted->xBeginInsert(llCount, m_pclAccess->pclGetContext(), nKeys);
            aabyKeys[nKey].resize(pclKey->nGetKeySize());
        }
        __xForEachActiveRecord(
            [&](int64_t llRecord) {
                for (uint32_t nKey = 0; nKey < nKeys; ++nKey) {
                    void* pKey = aabyKeys[nKey].data();
                    xCalculateGenericKeyValue(m_pclAccess, m_clDesc.pclGetKey(nKey), &pKey, m_pclRecord.get(),
                                              m_clFic.dwGetCharset());
                    m_apclSorted[nKey]->xInsert(pKey, llRecord);
                }
                m_pclRecord->xWriteHeaderAsIndexed();
            },
            ReadingSteps * nKeys);
    }

    void __xReindexFT() {
        CFileFTX& clFtx = *m_clTable.m_pclFtx;
        const uint32_t nContext = m_pclAccess->nGetContextID();
        clFtx.xLockHeader(m_pclAccess, nContext, eLOCKTYPE::Engine);
        const CFinally clUnlock([&] { clFtx.xUnlockHeader(m_pclAccess, nContext, eLOCKTYPE::Engine); });
        m_eMode &= ~(reindex::Compact | reindex::CheckMemo);

        for (uint32_t nIndex = 0; nIndex < m_clDesc.nGetNumFTIndex(); ++nIndex) {
            CFTIndex& clIndex =
                *m_clTable.m_apclFTIndexes.emplace_back(std::make_unique<CFTIndex>(m_clDesc.pclGetFTDesc(nIndex)));
            CFTReindexArray clSorted(clFtx.bIsHugeFile());
            clSorted.xBeginInsert(INT64_MAX, m_pclAccess->pclGetContext());
            __xForEachActiveRecord(
                [&](int64_t llRecord) {
                    clIndex.xBuildFTIndex(&clSorted, llRecord, xclGetFTValues(m_pclAccess, clIndex, m_pclRecord.get()));
                },
                ReadingSteps);
            stReindexInfo stInfo;
            clIndex.xReindexStart(&stInfo, &clFtx, m_nFillRate);
            clFtx.SetBTreeOffset(nIndex, __xoBuild(clIndex, stInfo, clSorted));
        }
        clFtx.xEndReindex();
    }

    template <class Index>
    int64_t __xoBuild(Index& clIndex, stReindexInfo& stInfo, CReindexArray& clSorted) {
        clSorted.xEndInsert();
        __xAdvance();
        const void* pKey = nullptr;
        int64_t llRecord = 0;
        int64_t llWeight = 0;
        for (bool bMore = clSorted.bGetFirst(&pKey, &llRecord, &llWeight); bMore;
             bMore = clSorted.bGetNext(&pKey, &llRecord, &llWeight))
            clIndex.xReindexInsert(&stInfo, pKey, llRecord, llWeight);
        const int64_t oOffset = clIndex.xoReindexEnd(&stInfo);
        __xAdvance();
        return oOffset;
    }

    /// Reads each into the buffer, compacting and checking the memos on the way when the mode says so.
    /// The gauge moves by that many steps over the pass.
    void __xForEachActiveRecord(CFunctionRef<void(int64_t)> fnWork, int64_t llReadingSteps) {
        const bool bCompact = m_eMode & reindex::Compact;
        const bool bCheckMemos = (m_eMode & reindex::CheckMemo) && m_clTable.__bMemoFileOpen();
        const int64_t llTotal = m_clFic.xllGetLastRecNum();
        CRecordVX* pclRecord = m_pclRecord.get();
        // A pass that only reads, and marks each record as indexed, enters the data file once for a run of records
        // rather than once for each; a compaction and a check of the memos change the file, and enter it themselves.
        const bool bHold = !bCompact && !bCheckMemos;
        std::unique_ptr<CVXFile::CReadScope> pclHeld;
        int64_t llHeld = 0;
        int64_t llSteps = 0;
        int64_t llRecord = 1;
        for (; llRecord <= llTotal; ++llRecord) {
            for (; llSteps < llRecord * llReadingSteps / llTotal; ++llSteps) {
                pclHeld.reset();
                __xAdvance();
            }
            if (bHold && (!pclHeld || ++llHeld == RecordsPerEntry)) {
                pclHeld.reset();
                pclHeld = std::make_unique<CVXFile::CReadScope>(m_clFic, m_pclAccess);
                llHeld = 0;
            }
            pclRecord->DestroyAllMemo(true);
            int64_t llSource = llRecord;
            bool bMoved = false;
            if (!bCompact)
                m_clFic.xGetRecord(m_pclAccess, pclRecord, llRecord, opt::AsStored);
            else if (!m_clFic.xbGetActiveRecord(m_pclAccess, pclRecord, llRecord, &llSource, nullptr, &bMoved))
                break;

            if (bCheckMemos && !pclRecord->bIsDeleted())
                m_clTable.xCheckAndUpdateMemo(m_pclAccess, pclRecord, llSource);
            if (bMoved) m_clTable.xSetMemoRecNum(m_pclAccess, pclRecord);
            if (pclRecord->bIsActive()) fnWork(llRecord);
        }
        pclHeld.reset();
        if (bCompact) m_clFic.xEndCompact(llRecord);
        for (; llSteps < llReadingSteps; ++llSteps) __xAdvance();
    }

    CTableVX& m_clTable;
    CFileFic& m_clFic;
    const CTableDesc& m_clDesc;
    CTableAccess* const m_pclAccess;
    _eVNDXMODE m_eMode;
    IGaugeControl& m_clGauge;
    const uint32_t m_nFillRate;
    const CRef<CRecordVX> m_pclRecord;
    /// Each key's pairs, from the pass over the records until its tree is built.
    std::vector<std::unique_ptr<CReindexArray>> m_apclSorted;
};

void CTableVX::xVReindexe(CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl* piGauge, uint32_t nFillRate) {
    const CCriticalScope clSection(*this);
    CGaugeControl clUnseen;
    IGaugeControl& clGauge = piGauge ? *piGauge : clUnseen;
    try {
        // The record pass mends a data file that has lost its end, and says what it gave up once the rest is whole.
        const CFileFic::CRepairScope clRepairing(*m_pclFic);
        if (m_pclFic->bIsOpen()) __xCheckNoReindexation(pclAccess);
        {
            const stOpenedForOperation stOpened = __xOpenFilesBeforeOperation(pclAccess, eMode);
            const CFinally clRestoreFiles([&] { __xOpenFilesAfterOperation(pclAccess, stOpened); });
            CReindexation(*this, pclAccess, eMode, clGauge, nFillRate).xRun();
        }
        if (CFileFic::stGivenUp stDropped; m_pclFic->bTakeRecordsDropped(&stDropped)) {
            if (stDropped.llLostFirst != 0)
                xThrowError(family::LocalTable, 57, err::RecordsDropped, m_pclFic->pszGetName(), stDropped.llLostFirst,
                            stDropped.llLostLast);
            xThrowError(family::LocalTable, 58, err::DamagedRecordsDropped, m_pclFic->pszGetName(), stDropped.llDamaged,
                        stDropped.llDamagedFirst);
        }
    } catch (CXError& clError) {
        clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
        throw;
    }
    clGauge.Move(clGauge.nGetMax());
}

void CTableVX::xCheckAndUpdateMemo(CDataAccess* pclAccess, CRecordVX* pclRecord, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    bool bChanged = false;
    for (uint32_t nMemo = 0; nMemo < pclAccess->nGetNumItemDataMemo(); ++nMemo) {
        CItemDataMemo* pclItem = pclAccess->pclGetItemDataMemo(nMemo);
        const int64_t oStored = pclItem->oGetOffsetInRecord(pclRecord);
        if (oStored == CMemo::NoOffset) continue;

        pclItem->SetOffsetInRecord(pclRecord, m_pclMmo->xoUpdateMemo(oStored));
        if (CMemo* pclMemo = __xpclGetMemo(pclAccess, pclRecord, nMemo)) {
            pclMemo->xReadHeader();
            if (pclMemo->llGetRecNum() != llRecord) pclItem->SetOffsetInRecord(pclRecord, CMemo::NoOffset);
        }
        pclRecord->DestroyMemo(nMemo, true);
        bChanged |= pclItem->oGetOffsetInRecord(pclRecord) != oStored;
    }
    if (!bChanged) return;
    pclRecord->xWrite();
    m_pclFic->xFlush();
}

int32_t CTableVX::vxnGetReindexationInProgress(CTableAccess* pclAccess, IGaugeControl* piGauge) {
    int nProgress = 0;
    __xWithDataFile([&](CFileFic& clFile) {
        if (!piGauge) {
            nProgress = xnGetLiveProgress(clFile, pclAccess, 14);
            return;
        }
        piGauge->SetMin(0);
        piGauge->SetMax(100);
        piGauge->RefreshValue();
        CProgressPauses clPauses;
        for (int nLast = 0; (nProgress = xnGetLiveProgress(clFile, pclAccess, 13)) != 0; nLast = nProgress) {
            if (nProgress == nLast) {
                clPauses.Stalled();
            } else {
                piGauge->Move(static_cast<unsigned>(nProgress));
                clPauses.Moved();
            }
            clPauses.Sleep();
        }
    });
    return nProgress;
}
