// The counts, positions, index checks and statistics of a local table.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/Ansi.h"
#include "base/CharTables.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/MessageFormat.h"
#include "base/Messages.h"
#include "index/BTree.h"
#include "index/FTIndex.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyBTree.h"
#include "items/Record.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "tables/Finally.h"
#include "tables/IndexPass.h"
#include "tables/TableVX.h"

namespace {

// Positions of a browse without a key are given in thousandths of the record count.
constexpr int64_t Thousand = 1000;
// How often __xCheckBTree starts over when the table changes while it is being read.
constexpr int CheckPasses = 10;
/// Below it, preloading every key loads the first alone.
constexpr int64_t SmallIndexSize = 2 << 20;

bool bIsView(const CDataAccess* pclAccess) {
    const eDATAACCESSTYPE eType = pclAccess->eGetAccessType();
    return eType == eDATAACCESSTYPE::SnapShot || eType == eDATAACCESSTYPE::SnapShotFusion ||
           eType == eDATAACCESSTYPE::SnapShotJoin;
}

/// Where a check refuses a key that the file's alphabet sorts while another is current.
constexpr uint32_t CheckCharsetSite = 48;

/// Whether the key bytes of an item depend on the alphabet: texts, and the composite keys that hold one.
bool bSortedByAlphabet(const CItem* pclItem) {
    const auto bText = [](const CItem* pclOne) {
        return pclOne->bLiteral_() || pclOne->eGetType() == eITEMTYPE::TextMemo;
    };
    if (bText(pclItem)) return true;
    // A composite key is judged by its components, and one text among them is enough: a key made
    // of a number and a name depends on the alphabet through the name.
    if (!pclItem->bIsComposedKey()) return false;
    for (uint32_t i = 0; i < pclItem->nGetNumComponents(); ++i)
        if (bText(pclItem->pclGetComponent(i))) return true;
    return false;
}

// Holds for key items only, because the cast is not checked.
CLastItemKeyBTree* pclGetKeyPosition(const CItemData* pclKey) {
    return static_cast<CLastItemKeyBTree*>(pclKey->pclGetLastItem());
}

void IncreaseWithinBounds(IGaugeControl* piGauge) {
    if (piGauge->dGetCurrentValue() + piGauge->dGetStep() <= piGauge->nGetMax())
        piGauge->Increase();
    else
        piGauge->SetCurrentValue(piGauge->nGetMax());
}

}  // namespace

// Counts the records in the states asked for. Browsable and NotBrowsable are first replaced by
// real states, and which ones depends on the table: with an index file, or through a view, a
// browse shows active records only.
int64_t CTableVX::xllVNbEnr(CTableAccess* pclAccess, uint32_t dwStates, uint32_t dwOptions) {
    using namespace countstate;
    const CCriticalScope clSection(*this);
    const bool bShowsActiveOnly = __bIndexFile() || bIsView(pclAccess);
    // Browsable replaces the states given with it and is tested first. Without an index file or a
    // view everything can be browsed, so NotBrowsable becomes 0 and the count is 0.
    if (dwStates & Browsable)
        dwStates = bShowsActiveOnly ? Active : All;
    else if (dwStates & NotBrowsable)
        dwStates = bShowsActiveOnly ? Crossed | Deleted : 0;
    // The states are spelled out because each is counted by a test of its own below.
    if (dwStates & All) dwStates |= Active | Crossed | Deleted;

    const uint32_t nContext = pclAccess->nGetContextID();
    // At most one count refreshes: std::exchange hands the flag to the first state asked for and
    // leaves false for the others. For Active and Crossed, Active refreshes and Crossed relies on
    // what it read.
    bool bRefresh = !(dwOptions & opt::NoRefresh);
    int64_t llCount = 0;
    if (dwStates & Active)
        llCount += m_pclFic->xllGetNumActiveRecord(pclAccess, nContext, std::exchange(bRefresh, false));
    if (dwStates & Crossed)
        llCount += m_pclFic->xllGetNumCrossedRecord(pclAccess, nContext, std::exchange(bRefresh, false));
    if (dwStates & Deleted) llCount += m_pclFic->xllGetNumDeletedRecord(pclAccess, nContext, bRefresh);
    return llCount;
}

int32_t CTableVX::xnVVersion(CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    return m_pclFic->xnVVersion(pclAccess, pclAccess->nGetContextID());
}

_eVRECORDSTATE CTableVX::xeVEtat(CTableAccess* pclAccess, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    // The current record answers from memory. The state in the file is looked up only for an
    // explicit number, once that number is known to lie in the file.
    if (llRecord == recnum::Current) return pclAccess->pclGetCurrentRecord()->eGetState();
    __xRequireRecordInFile(pclAccess, llRecord);
    return m_pclFic->xeGetRecordState(llRecord);
}

// A number outside the file gives false rather than the error that __xRequireRecordInFile would
// throw: a record that does not exist belongs to no transaction.
bool CTableVX::vxbIsTransactionRecord(CTableAccess* pclAccess, int64_t llRecord) {
    const CCriticalScope clSection(*this);
    try {
        m_pclFic->xValidRecordNumber(llRecord);
    } catch (const CXException_EOF&) {
        return false;
    }
    const CRef<CRecordVX> pclRecord =
        m_pclFic->xpclGetRecord(pclAccess, llRecord, CFileFic::ForReading, nullptr, nullptr, nullptr, opt::AsStored);
    return pclRecord->bIsInTransaction();
}

// Turns the end-of-file exception into an error that names the record and the table. Other
// exceptions pass through unchanged.
void CTableVX::__xRequireRecordInFile(const CDataAccess* pclAccess, int64_t llRecord) {
    try {
        m_pclFic->xValidRecordNumber(llRecord);
    } catch (const CXException_EOF&) {
        xThrowError(family::LocalTable, 11, err::RecordOutOfFile, llRecord, pclAccess->pszGetName());
    }
}

// Single-user mode is kept by locking the whole file, so a change of mode takes or releases that
// lock. The new mode is recorded only after this succeeded, so a failed lock leaves m_eMode as it
// was.
_eVMODE CTableVX::xeSetMode(uint32_t nContext, _eVMODE eMode, _eVLOCKMETHOD eMethod) {
    const CCriticalScope clSection(*this);
    if (eMode != m_eMode) {
        // The context's own locks go first, before the lock on the whole file is taken or
        // released.
        xDeleteAllLocks(nContext);
        if (eMode == _eVMODE::SingleUser) {
            // Set up before locking, so that whatever part of the lock was obtained is released if
            // the rest fails.
            const ScopeFail clUnlock([&] { __xUnlockAllFile(nContext); });
            __xLockAllFile(nContext);
        } else {
            __xUnlockAllFile(nContext);
        }
    }
    __SetMode(eMode, eMethod);
    return CTableDisk::xeSetMode(nContext, eMode, eMethod);
}

// A key's tree works out the position among its entries. Without a key, it is the current record's
// number in relation to all records.
int32_t CTableVX::xnVPositionCourante(CTableAccess* pclAccess, CItemData* pclItem, _eVPRECISION ePrecision,
                                      uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const CItem* pclDesc = pclItem->pclGetItem();
    if (!pclItem->bParsingStarted())
        xThrowError(family::LocalTable, 12, err::BrowseNotStarted, pclDesc->pszGetName(), pclAccess->pszGetName());
    if (!pclDesc->bIsKey())
        return _nThousandthsOf(pclAccess->pclGetCurrentRecord()->llGetRecNum(),
                               xllVNbEnr(pclAccess, countstate::All, 0));
    const CIndexPass clPass(m_pclNdx.get(), pclAccess, dwOptions);
    return __pclGetIndex(pclAccess, pclDesc)->xnGetPosition(pclAccess, pclGetKeyPosition(pclItem), ePrecision);
}

// The reverse of xnVPositionCourante, followed by reading the record. Without a key, position 500
// in a table of 2400 records aims at record 500 * 2400 / 1000 = 1200.
void CTableVX::xVPositionne(CTableAccess* pclAccess, CItemData* pclItem, uint32_t nPosition, _eVPRECISION ePrecision,
                            uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const CItem* pclDesc = pclItem->pclGetItem();
    // A browse without a key has no use for the index, so the pass gets null. It stays open until
    // the method returns and so covers the reading of the record too.
    const CIndexPass clPass(pclDesc->bIsKey() ? m_pclNdx.get() : nullptr, pclAccess, dwOptions);
    int64_t llRecord = recnum::None;
    if (pclDesc->bIsKey()) {
        __pclGetIndex(pclAccess, pclDesc)
            ->xSetPosition(pclAccess, &llRecord, pclGetKeyPosition(pclItem), static_cast<int32_t>(nPosition),
                           ePrecision);
    } else if (const int64_t llTarget = nPosition * xllVNbEnr(pclAccess, countstate::All, 0) / Thousand;
               llTarget != 0) {
        // The target may be crossed or deleted, so the closest active record is taken. An empty
        // table gives a target of 0, skips this step and ends in the exception below.
        llRecord = m_pclFic->xllGetClosestActiveRecNum(llTarget);
        if (llRecord != recnum::None) pclItem->pclGetLastItem()->SetRecNum(llRecord);
    }
    if (llRecord == recnum::None) throw CXException_EOF();
    __xReadRecord(pclAccess, llRecord, 0);
}

// Returns to a saved place in one of three ways: by reading the saved record number, by reading
// the key's current entry again, or by going to the active record closest to the saved number.
void CTableVX::xVRetourPosition(CTableAccess* pclAccess, CItemData* pclItem, CRecordedPosition* pclPosition,
                                uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const int64_t llSaved = pclPosition->llGetRecNum();
    // An item whose browse has no record has nothing to return to, so the call does nothing, even
    // with ReadRecord.
    if (pclItem && pclItem->pclGetLastItem()->llGetRecNum() == recnum::None) return;

    if (!pclItem || (dwOptions & opt::ReadRecord)) {
        if (llSaved != recnum::None) xVLit(pclAccess, llSaved, dwOptions, eLOCKTYPE::NotAsked, nullptr);
    } else if (pclItem->pclGetItem()->bIsKey()) {
        const CIndexPass clPass(m_pclNdx.get(), pclAccess, dwOptions);
        // The key's own position decides here, not llSaved. If its entry can no longer be read,
        // the caller gets an end of file.
        if (!__xbParseTableIndexed(pclAccess, &pclItem, ePARSEDIRECTION::Current, opt::ReadRecord, nullptr))
            throw CXException_EOF();
    } else {
        // The saved record may have been deleted since, so the closest active one takes its place
        // before the read.
        pclItem->pclGetLastItem()->SetRecNum(m_pclFic->xllGetClosestActiveRecNum(llSaved));
        __xParseTableSequential(pclAccess, pclItem, ePARSEDIRECTION::Current, opt::ReadRecord, nullptr);
    }
}

void CTableVX::xVInfoIndex(CTableAccess* pclAccess, CDiskFile* pclOutput) {
    const CCriticalScope clSection(*this);
    pclOutput->xWriteString("Fichier d'index : <%s>\r\n", __BuildNDXName().pszGet());
    pclOutput->xWriteString("---------------\r\n");
    const CIndexPass clPass(m_pclNdx.get(), pclAccess);
    // Tree n belongs to key n of the description, and the names are printed on the strength of
    // that order.
    for (uint32_t nKey = 0; nKey < m_apclBTrees.size(); ++nKey) {
        const CItem* pclKey = m_pclDesc->pclGetKey(nKey);
        pclOutput->xWriteString("%s : <%s>   Taille : %u\r\n", "Clé"_ansi, pclKey->pszGetName(), pclKey->nGetKeySize());
        m_apclBTrees[nKey]->xPrintInfo(pclAccess, pclOutput);
        pclOutput->xWriteString("\r\n");
    }
}

// Checks one key, or the whole table when pclItem is null: then the chain of deleted records and
// the full-text trees are included. Mismatches between entries and records are added to pclReport,
// so an unchanged report means none was noted.
void CTableVX::xVVerifieIndex(CTableAccess* pclAccess, CItemData* pclItem, IGaugeControl* piGauge,
                              CTString* pclReport) {
    const CCriticalScope clSection(*this);
    // Serves only to pace the gauge, so it is not counted without one, and a figure that was not
    // refreshed will do.
    const int64_t llActive = piGauge ? xllVNbEnr(pclAccess, countstate::Active, opt::NoRefresh) : 0;
    // Records that a repair gave up stay known, whatever was rebuilt since.
    if (CFileFic::stGivenUp stLost; m_pclFic->xbRecordsLost(&stLost)) {
        const char* pszName = m_pclFic->pszGetName();
        // The range of lost records and the damaged ones are separate findings: either may be
        // present alone, and each gets its own line.
        if (stLost.llLostFirst != 0) {
            const std::string sLine = sFormatMessage(pszMessageRow(err::RecordsDropped),
                                                     MakeMessageArgs(pszName, stLost.llLostFirst, stLost.llLostLast));
            pclReport->AddPrintf("%s\r\n", sLine.c_str());
        }
        if (stLost.llDamaged != 0) {
            const std::string sLine = sFormatMessage(pszMessageRow(err::DamagedRecordsDropped),
                                                     MakeMessageArgs(pszName, stLost.llDamaged, stLost.llDamagedFirst));
            pclReport->AddPrintf("%s\r\n", sLine.c_str());
        }
    }
    if (!pclItem) m_pclFic->xCheckDeletedRecordLinks(pclAccess);
    if (__bIndexFile()) __xCheckBTrees(pclAccess, pclItem, piGauge, llActive, pclReport);
    // Every node of the full-text trees, which a search may come to read.
    if (!pclItem && __bFTIndexFile()) {
        // Fewer trees than the description asks for would let the loop below end quietly without
        // checking the ones that are absent.
        if (m_apclFTIndexes.size() < m_pclDesc->nGetNumFTIndex())
            m_pclFtx->xThrowIndexError(pclAccess, err::IndexOutOfStep);
        for (const auto& pclIndex : m_apclFTIndexes) pclIndex->xCheckLinks(pclAccess);
    }
}

// Spreads the gauge over the keys to check. Checking them all divides by the number of keys, so
// there must be at least one.
void CTableVX::__xCheckBTrees(CTableAccess* pclAccess, CItemData* pclItem, IGaugeControl* piGauge, int64_t llActive,
                              CTString* pclReport) {
    const CIndexPass clPass(m_pclNdx.get(), pclAccess);
    const uint32_t nKeys = m_pclDesc->nGetNumKeys();
    const uint32_t nShare = pclItem ? 100 : 100 / nKeys;
    // Number of entries between two moves of the gauge. With 3 keys and 3300 active records, a
    // key's share is 33 and the gauge moves every 100 entries. The minimum of 1 serves small
    // tables, and 0 switches the moves off.
    const int64_t llGaugeStep = piGauge && nShare != 0 ? std::max<int64_t>(llActive / nShare, 1) : 0;
    if (piGauge) {
        // A hundredth of what is left on the gauge: with a maximum of 200 and a value of 50, the
        // step is 1.5.
        piGauge->SetStep((piGauge->nGetMax() - piGauge->dGetCurrentValue()) / 100.0);
        piGauge->RefreshValue();
    }
    if (pclItem) return __xCheckBTree(pclAccess, pclItem->pclGetItem(), piGauge, llGaugeStep, pclReport);

    uint32_t nDone = 0;
    for (const CItemData* pclKey : pclAccess->clGetKeyItemDatas()) {
        __xCheckBTree(pclAccess, pclKey->pclGetItem(), piGauge, llGaugeStep, pclReport);
        // Puts right what rounding left over after each key: with three keys the gauge goes to 33,
        // 66 and 100.
        if (piGauge) piGauge->Move(++nDone * 100 / nKeys);
    }
}

// Walks the tree from its lowest entry. Each entry must lead to an active record with the same key
// value, must not sort before the previous one, and there must be as many entries as active
// records. The first bad entry ends the check of this key.
void CTableVX::__xCheckBTree(CTableAccess* pclAccess, const CItem* pclKey, IGaugeControl* piGauge, int64_t llGaugeStep,
                             CTString* pclReport) {
    // The entries were sorted under the file's alphabet, and a record's key under another one would not match them:
    // such a key is refused, as a write of it is, rather than reported damaged.
    const uint32_t dwCharset = m_pclFic->dwGetCharset();
    if (dwCharset != 0 && dwCharset != static_cast<uint32_t>(STR_nGetCurrentChangeCharset()) &&
        bSortedByAlphabet(pclKey))
        xThrowError(family::LocalTable, CheckCharsetSite, err::CharsetDiffers, pclAccess->pszGetName());
    CBTree* pclTree = __pclGetIndex(pclAccess, pclKey);
    pclTree->xCheckLinks(pclAccess);
    const uint32_t nKeySize = pclKey->nGetKeySize();
    const double dStart = piGauge ? piGauge->dGetCurrentValue() : 0;
    // Reads into the access's current record, so the check leaves another record there than the
    // caller had. The number is tested first, so that a bad entry is reported instead of being
    // read.
    const auto xbMatchesRecord = [&](const void* pEntry, int64_t llRecord) {
        if (llRecord < 1 || llRecord > _xllGetLastRecNum()) return false;
        __xReadRecord(pclAccess, llRecord, 0);
        const CRecord* pclRecord = pclAccess->pclGetCurrentRecord();
        return pclRecord->bIsActive() &&
               pclTree->nCompareKey(pclRecord->vxpGetKeyValue(pclAccess, pclKey), pEntry) == 0;
    };

    // A pass counts only if the table's version stayed the same throughout, since otherwise
    // entries and records belong to different states. After ten passes disturbed in this way, the
    // method returns without comparing the counts.
    for (int nPass = 0; nPass < CheckPasses; ++nPass) {
        if (piGauge && nPass != 0) piGauge->SetCurrentValue(dStart);
        const int32_t nVersion = xnVVersion(pclAccess);
        // A position of its own leaves the browse of this key where it is. Its size covers the key
        // and the record number: 28 bytes for a 20-byte key.
        CLastItemKeyBTree clPosition(nKeySize + sizeof(int64_t));
        std::vector<uint8_t> abyPrevious;
        int64_t llEntries = 0;
        int64_t llRecord = recnum::None;
        for (pclTree->__xbReadLimit(pclAccess, &llRecord, &clPosition, eLIMIT::Lowest); llRecord != recnum::None;
             pclTree->__xbReadNeighbour(pclAccess, &llRecord, &clPosition, eNEIGHBOUR::Next)) {
            const auto* pbyEntry = static_cast<const uint8_t*>(clPosition.pGetValue());
            // Equal neighbours are allowed, since several records may share a value; only a
            // previous key greater than this one is an error. The first entry has nothing before
            // it to compare with.
            if (!xbMatchesRecord(pbyEntry, llRecord) ||
                (llEntries != 0 && pclTree->nCompareKey(abyPrevious.data(), pbyEntry) > 0)) {
                pclReport->AddPrintf("%s\t%lld\t-1\r\n", pclKey->pszGetName(), static_cast<long long>(llRecord));
                return;
            }
            // Copied, because the position's value is replaced by the next read.
            abyPrevious.assign(pbyEntry, pbyEntry + nKeySize);
            ++llEntries;
            if (llGaugeStep != 0 && llEntries % llGaugeStep == 0) IncreaseWithinBounds(piGauge);
        }

        // Counted before the version is read again, so that an unchanged version vouches for the
        // count as well as for the entries.
        const int64_t llActive = xllVNbEnr(pclAccess, countstate::Active, 0);
        if (xnVVersion(pclAccess) != nVersion) continue;
        // A wrong total cannot be pinned on one record, so the line holds the key's name alone.
        if (llEntries != llActive) pclReport->AddPrintf("%s\r\n", pclKey->pszGetName());
        return;
    }
}

// Computes and stores the statistics of one key, or of each key when pclItem is null. The files
// stay locked for writing throughout, so that no other writer changes the entries between
// computing and storing.
void CTableVX::xVStatCalcule(CTableAccess* pclAccess, CItemData* pclItem, int32_t nMode) {
    const CCriticalScope clSection(*this);
    if (!__bIndexFile()) return;
    if (pclItem) __xRequireKey(pclItem, pclAccess->pszGetName(), 3);

    const eLOCKTYPE ePrevious = m_pclFic->clGetLocks().eGetLockTypeOnFile(pclAccess->nGetContextID());
    // Relies on the order of eLOCKTYPE, where weaker locks come before Write. A caller that
    // already holds enough keeps its lock untouched.
    const bool bRaised = ePrevious < eLOCKTYPE::Write;
    if (bRaised) __xeLockFiles(pclAccess, eLOCKTYPE::Write);
    // Created after the lock was obtained, so it restores the former lock on a normal return and
    // on an exception alike.
    const CFinally clLowerLock([&] {
        if (bRaised) __xRestoreFileLock(pclAccess, ePrevious);
    });

    const auto xCompute = [&](const CItem* pclKey) {
        stBTreeStatistic stStatistic;
        {
            // The braces end this reading pass before the change of the index begins.
            const CIndexPass clPass(m_pclNdx.get(), pclAccess);
            // nMode goes in by address, and the write below uses the value that it holds
            // afterwards.
            __pclGetIndex(pclAccess, pclKey)->xCalculateStatistic(pclAccess, &stStatistic, &nMode);
        }
        __xInIndexChange(pclAccess, eOPERATION::Write, 0,
                         [&] { __pclGetIndex(pclAccess, pclKey)->xWriteStatistic(pclAccess, &stStatistic, nMode); });
    };
    if (pclItem) return xCompute(pclItem->pclGetItem());
    for (uint32_t nKey = 0; nKey < m_pclDesc->nGetNumKeys(); ++nKey) xCompute(m_pclDesc->pclGetKey(nKey));
}

// Gives a key's stored figures, for a range if bounds are given. It returns false for an item that
// is not a key, for an empty range, or when the tree has no figures to give.
bool CTableVX::xbGetStatistic(CTableAccess* pclAccess, CItemData* pclItem, int64_t* pllRecords, int64_t* pllDuplicates,
                              int64_t* pllInRange, const void* pMin, uint32_t nMinSize, const void* pMax,
                              uint32_t nMaxSize, bool bExcludeMin, bool bExcludeMax, int32_t nConversion) {
    const CCriticalScope clSection(*this);
    const CItem* pclKey = pclItem->pclGetItem();
    if (!pclKey->bIsKey()) return false;

    // A null value means no bound and gives a null pointer. Otherwise the buffer has the key's
    // full size, and nSize is updated to that of the converted value, which the steps below use.
    const auto xpbyMakeBound = [&](const void* pValue, uint32_t& nSize) {
        CHeapPtr<uint8_t> pbyBound(pValue ? static_cast<uint8_t*>(XXMALLOC_pNew_(pclKey->nGetKeySize())) : nullptr);
        if (void* pBound = pbyBound.get())
            xCalculateGenericKeyValue(pclKey, &pBound, pValue, &nSize, pclKey->wGetKeyType(), 0,
                                      m_pclFic->dwGetCharset(), nConversion);
        return pbyBound;
    };
    const CHeapPtr<uint8_t> pbyMin = xpbyMakeBound(pMin, nMinSize);
    const CHeapPtr<uint8_t> pbyMax = xpbyMakeBound(pMax, nMaxSize);
    // The tree gets inclusive bounds, so an excluded one is moved by one in its key bytes: an
    // excluded minimum ending in 05 becomes one ending in 06.
    if (pbyMin && bExcludeMin) VXMISC_bIncVal(pbyMin.get(), nMinSize);
    if (pbyMax && bExcludeMax) VXMISC_bDecVal(pbyMax.get(), nMaxSize);
    // Key bytes sort as memcmp compares them. Excluding both ends of the range 5 to 5 gives 6 and
    // 4, which is recognised here as empty. Bounds of different lengths are compared over the
    // shorter one.
    if (pbyMin && pbyMax && std::memcmp(pbyMin.get(), pbyMax.get(), std::min(nMinSize, nMaxSize)) > 0) return false;

    const CIndexPass clPass(m_pclNdx.get(), pclAccess);
    if (!__pclGetIndex(pclAccess, pclKey)
             ->xbGetStatistic(pclAccess, pclKey, pllRecords, pllDuplicates, pllInRange, pbyMin.get(), nMinSize,
                              pbyMax.get(), nMaxSize))
        return false;
    // The stored figures may be older than the table. If they speak of 1000 records and 800 are
    // active now, 800 is returned. Figures that the caller did not ask for are null and are
    // skipped.
    const int64_t llActive = xllVNbEnr(pclAccess, countstate::Active, opt::NoRefresh);
    for (int64_t* pllFigure : {pllRecords, pllDuplicates, pllInRange})
        if (pllFigure) *pllFigure = std::min(*pllFigure, llActive);
    return true;
}

bool CTableVX::xbStatAvailable(CTableAccess* pclAccess, CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    if (!pclItem->pclGetItem()->bIsKey()) return false;
    const CIndexPass clPass(m_pclNdx.get(), pclAccess);
    // An offset of -1 stands for a key without stored statistics.
    return __pclGetIndex(pclAccess, pclItem->pclGetItem())->xoGetStatisticOffset(pclAccess) != -1;
}

int32_t CTableVX::vxlGetStatTime(CTableAccess* pclAccess, CItemData* pclItem) {
    const CCriticalScope clSection(*this);
    // An item that is not a key has no statistics, so its time is 0.
    if (!pclItem->pclGetItem()->bIsKey()) return 0;
    const CIndexPass clPass(m_pclNdx.get(), pclAccess);
    return static_cast<int32_t>(__pclGetIndex(pclAccess, pclItem->pclGetItem())->xlGetStatTime(pclAccess));
}

// Loads the records first, then the tree of the named key, or the trees of several keys for "*".
// The comparison reads pszItem directly, so it must not be null.
void CTableVX::vPreLoad(CTableAccess* pclAccess, const char* pszItem) {
    const CCriticalScope clSection(*this);
    m_pclFic->PreLoadRecords(pclAccess);
    if (!__bIndexFile()) return;

    const auto xPreload = [&](const CItem* pclKey) {
        __pclGetIndex(pclAccess, pclKey)->PreLoadBTree(pclAccess, m_pclNdx.get());
    };
    if (std::strcmp(pszItem, "*") == 0) {
        // The limit is 2 << 20, or 2097152 bytes. An index of 1.5 MB with four keys has only its
        // first tree loaded here, while a larger one has all four.
        const uint32_t nKeys = m_pclNdx->xoGetSize() < SmallIndexSize ? 1 : m_pclDesc->nGetNumKeys();
        for (uint32_t nKey = 0; nKey < nKeys; ++nKey) xPreload(m_pclDesc->pclGetKey(nKey));
        return;
    }
    const CItem* pclItem = m_pclDesc->pclGetItem(pszItem);
    if (!pclItem) xThrowError(family::LocalTable, 44, err::ItemUnknown, pszItem, pclAccess->pszGetName());
    // The name of an ordinary item is accepted, but nothing is loaded beyond the records.
    if (pclItem->bIsKey()) xPreload(pclItem);
}
