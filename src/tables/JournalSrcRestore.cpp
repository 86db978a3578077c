// Making a data file again from the images that its backup file holds.
#include "tables/JournalSrcRestore.h"

#include <cstring>
#include <tuple>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/Finally.h"
#include "tables/Table.h"
#include "values/TypeCodes.h"

namespace {

/// The gauges move in this many steps.
constexpr unsigned GaugeSteps = 30;
constexpr uint32_t FillRate = 80;
constexpr uint32_t HeaderBytes = 8;
constexpr uint32_t NextNoLock = opt::ReadRecord | opt::LockNo;
constexpr uint32_t CountAll = 1;

/// The items of the two journal formats: this engine's, and the one with English names.
struct stJOURNALITEMS {
    const char* pszCommand;
    const char* pszTime;
    const char* pszRecord;
    const char* pszState;
};
constexpr stJOURNALITEMS gstOwnFormat = {"ID_FonctionKL", "Heure_Poste_Client", "Numero_Enregistrement",
                                         "Etat_Enregistrement"};
constexpr stJOURNALITEMS gstForeignFormat = {"KLFunction_Id", "Server_Time", "Record_Number", "Record_Status"};

auto tOrder(const CDateTimeBase& clMoment) {
    return std::make_tuple(clMoment.m_wAnnee, clMoment.m_byMois, clMoment.m_byJour, clMoment.m_dwMilli);
}

CDateTimeBase clMomentOf(CTableAccess* pclAccess, const char* pszItem) {
    CAny clValue;
    pclAccess->xpclGetItemData(pszItem)->xGetValue(&clValue, 0);
    if (clValue.bIsNull() || result::bFailed(clValue.nCastTo(type::DateTime))) return CDateTimeBase();
    return clValue.Get<CDateTimeBase>();
}

/// The bytes of an item of the current record, as a little-endian number of up to eight bytes.
uint64_t qwRawOf(CTableAccess* pclAccess, const char* pszItem) {
    const void* pValue = nullptr;
    uint32_t nSize = 0;
    pclAccess->xpclGetItemData(pszItem)->xGetAddress(&pValue, &nSize, 0, pclAccess->pclGetCurrentRecord());
    uint8_t abyValue[sizeof(uint64_t)] = {};
    if (pValue) std::memcpy(abyValue, pValue, std::min<uint32_t>(nSize, sizeof abyValue));
    return LoadLE<uint64_t>(abyValue);
}

/// A physical name read from a file names a file of the target directory, and nothing above it.
const char* pszLastComponent(const char* pszName) {
    const char* pszLast = pszName;
    for (const char* psz = pszName; *psz; ++psz)
        if (*psz == '/' || *psz == '\\') pszLast = psz + 1;
    return pszLast;
}

}  // namespace

CJournalSrcRestore::CJournalSrcRestore(CContext* pclContext) {
    m_pclContext = pclContext;
}

CJournalSrcRestore::~CJournalSrcRestore() = default;

void CJournalSrcRestore::xInit(const char* pszJournal, const char* pszPassword, const char* pszDirectory,
                               const char* pszStart, const char* pszEnd, IGaugeControl* piProgress,
                               IGaugeControl* piReindex) {
    _xInitDate(&m_clStart, pszStart);
    _xInitDate(&m_clEnd, pszEnd);
    _xInitFile(pszJournal, pszPassword, pszDirectory);
    m_piProgress = piProgress;
    m_piReindex = piReindex;
    _xInitGauge(piProgress);
    _xInitGauge(piReindex);
    _xInitJnlFileDesc();
    _xInitSrcFileAccess();
}

void CJournalSrcRestore::_xInitDate(CAny* pclDate, const char* pszDate) {
    pclDate->SetNull(true);
    if (!pszDate || !*pszDate) return;
    CAny clValue;
    clValue.SetText(pszDate);
    if (result::bFailed(clValue.nCastTo(type::DateTime)))
        xThrowError(family::JournalRestore, 1, err::InvalidDate, pszDate);
    if (tOrder(clValue.Get<CDateTimeBase>()) == tOrder(CDateTimeBase()))
        xThrowError(family::JournalRestore, 2, err::InvalidDate, pszDate);
    *pclDate = clValue;
}

void CJournalSrcRestore::_xInitFile(const char* pszJournal, const char* pszPassword, const char* pszDirectory) {
    m_bPassword = pszPassword != nullptr;
    m_sPassword = pszPassword;
    const auto sFull = [](const char* pszPath) {
        char szFull[PathBufferSize];
        CXError clError;
        if (!CDiskFile::bGetFullPath(szFull, sizeof szFull, pszPath, nullptr, &clError)) xThrowError(&clError);
        return CTString(szFull);
    };
    m_sJournalPath = sFull(pszJournal ? pszJournal : "");
    if (pszDirectory && *pszDirectory) m_sDirectory = sFull(pszDirectory);
}

void CJournalSrcRestore::_xInitGauge(IGaugeControl* piGauge) {
    if (!piGauge) return;
    piGauge->SetMin(0);
    piGauge->SetMax(GaugeSteps);
    piGauge->Move(0);
    piGauge->RefreshValue();
}

void CJournalSrcRestore::_xInitJnlFileDesc() {
    // The backup file has the data file's password: a wrong one is refused here, before the data file is made anew.
    m_pclJournalDesc = CRef<CTableDesc>::Adopt(m_pclContext->pclGetTableManager()->xpclGetExternalTableDesc(
        nullptr, m_sJournalPath.pszGet(), m_bPassword ? m_sPassword.pszGet() : nullptr, true));
    _xCheckJnlTableDesc(m_sJournalPath.pszGet(), m_pclJournalDesc.get());
    if (!m_pclJournalDesc->pclGetSourceTableDesc())
        xThrowError(family::JournalFile, 1, err::NotAJournal, m_sJournalPath.pszGet());
    m_bForeignFormat = m_pclJournalDesc->pclGetItem(gstOwnFormat.pszCommand) == nullptr;
    m_clFileGUID = m_pclJournalDesc->pclGetSourceTableDesc()->clGetFileGUID();
}

void CJournalSrcRestore::_xGetFullSrcFileName(char* pszPath) {
    char szDirectory[PathBufferSize];
    if (m_sDirectory.bEstVide())
        CDiskFile::SplitPath(m_sJournalPath.pszGet(), szDirectory, nullptr, nullptr);
    else
        STR_nCopy(szDirectory, sizeof szDirectory, m_sDirectory.pszGet());
    const char* pszName = pszLastComponent(m_pclJournalDesc->pclGetSourceTableDesc()->pszGetPhysicalName());
    CDiskFile::MakePath(pszPath, szDirectory, sJournalFilePath(nullptr, pszName).pszGet(), ".fic");
}

CTString CJournalSrcRestore::xsGetDataFile(CContext* pclContext, const char* pszJournal, const char* pszPassword,
                                           const char* pszDirectory) {
    CJournalSrcRestore clNamed(pclContext);
    clNamed._xInitFile(pszJournal, pszPassword, pszDirectory);
    clNamed._xInitJnlFileDesc();
    char szPath[PathBufferSize];
    clNamed._xGetFullSrcFileName(szPath);
    return CTString(szPath);
}

void CJournalSrcRestore::_xInitSrcFileAccess() {
    char szPath[PathBufferSize];
    _xGetFullSrcFileName(szPath);
    m_sDataFile = szPath;
    m_pclDataDesc = CRef<CTableDesc>::Share(m_pclJournalDesc->pclGetSourceTableDesc());
    CTableDesc* pclDesc = m_pclDataDesc.get();
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    // An access of the journal's kind, which finds its table again by its path, never by the name that the program
    // uses for the original.
    m_pclData =
        CRef<CTableAccess>::Share(static_cast<CTableAccess*>(m_pclContext->pclGetTableManager()->xpclGetNewDataAccess(
            &pclDesc, szPath, m_bPassword ? m_sPassword.pszGet() : nullptr, eACCESS::ReadWrite,
            eDATAACCESSTYPE::JournalTable)));
    m_pclSource = m_pclData.get();
}

void CJournalSrcRestore::xRestore(uint32_t dwOptions) {
    const char* pszPassword = m_bPassword ? m_sPassword.pszGet() : nullptr;
    m_pclContext->pclVFerme(m_pclData->pszGetName());
    const bool bJournaled = m_pclData->bSetJournal(false, false);
    const CFinally clJournalBack([&] { m_pclData->bSetJournal(bJournaled, false); });
    // A file made here is the data file that the journal was made for, and keeps its identifier: its journal goes on
    // taking its writes.
    if (dwOptions & restoreopt::Create)
        m_pclData->xVCreation(eACCESS::ReadWrite, pszPassword, openopt::KeepFileGUID);
    else
        m_pclData->xVCreationSiInexistant(eACCESS::ReadWrite, pszPassword, openopt::KeepFileGUID);
    // Another data file of the same structure, another set's or one made again apart from its journal, would have its
    // records replaced by those of the file that the journal was made for.
    if (!(m_clFileGUID == CRZGUID()) && !(m_pclData->pclGetTable()->pstGetGUID() == m_clFileGUID))
        xThrowError(family::JournalRestore, 3, err::JournalOfAnotherFile, m_sDataFile.pszGet(),
                    m_sJournalPath.pszGet());
    if (dwOptions & restoreopt::Replay) _xRestoreData();
}

void CJournalSrcRestore::_xInitJnlFileAccess() {
    const char* pszPassword = m_bPassword ? m_sPassword.pszGet() : nullptr;
    CTableDesc* pclDesc = m_pclJournalDesc.get();
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    m_pclAccess =
        CRef<CTableAccess>::Share(static_cast<CTableAccess*>(m_pclContext->pclGetTableManager()->xpclGetNewDataAccess(
            &pclDesc, m_sJournalPath.pszGet(), pszPassword, eACCESS::Read, eDATAACCESSTYPE::JournalTable)));
    m_pclDesc = CRef<CTableDesc>::Share(pclDesc);
    m_pclAccess->xVOuvre(eACCESS::Read, openopt::Automatic, pszPassword);
}

void CJournalSrcRestore::_xRestoreData() {
    _xInitJnlFileAccess();
    m_pclData->xeVBloqueFichier(eLOCKTYPE::ReadWrite);
    const CFinally clUnlock([&] { m_pclData->xeVBloqueFichier(eLOCKTYPE::NoLock); });
    // Records written by a replay that fails still get their keys; the replay's error is the one that goes on.
    try {
        _xParseJnlFile();
    } catch (...) {
        try {
            m_pclData->xVReindexe(reindex::Normal | reindex::FullText, m_piReindex, FillRate);
        } catch (...) {
        }
        throw;
    }
    m_pclData->xVReindexe(reindex::Normal | reindex::FullText, m_piReindex, FillRate);
}

void CJournalSrcRestore::_xParseJnlFile() {
    const stJOURNALITEMS& stItems = m_bForeignFormat ? gstForeignFormat : gstOwnFormat;
    int64_t llStep = 0;
    if (m_piProgress) llStep = m_pclAccess->xllVNbEnr(CountAll, opt::NoRefresh) / GaugeSteps;
    unsigned nMoved = 0;
    int64_t llRead = 0;
    const auto Advance = [&] {
        ++llRead;
        if (!m_piProgress || nMoved >= GaugeSteps || llRead < llStep * (nMoved + 1)) return;
        m_piProgress->Increase();
        ++nMoved;
    };

    const CItemData* pclOrder = m_pclAccess->pclGetIdAutoItem();
    const char* pszOrder = pclOrder ? pclOrder->pszGetName() : nullptr;
    const bool bFromStart = m_clStart.bIsNull();
    const bool bToEnd = m_clEnd.bIsNull();
    const auto tStart = tOrder(bFromStart ? CDateTimeBase() : m_clStart.Get<CDateTimeBase>());
    const auto tEnd = tOrder(bToEnd ? CDateTimeBase() : m_clEnd.Get<CDateTimeBase>());
    bool bStarted = bFromStart;

    for (m_pclAccess->xVLitxxx(pszOrder, ePARSEDIRECTION::First, 1, NextNoLock); !m_pclAccess->bGetVEnDehors();
         m_pclAccess->xVLitxxx(pszOrder, ePARSEDIRECTION::Next, 1, NextNoLock)) {
        if (llStep > 0) Advance();
        const auto tTime = tOrder(clMomentOf(m_pclAccess.get(), stItems.pszTime));
        if (!bStarted) {
            if (tTime < tStart) continue;
            bStarted = true;
        }
        if (!bToEnd && tTime > tEnd) break;

        const uint64_t qwCommand = qwRawOf(m_pclAccess.get(), stItems.pszCommand) & 0xFFFF;
        // The image of an emptying is the record that was current then, not a record of the file.
        if (qwCommand == vxfunction::DeleteAll) {
            m_pclData->xVSupprimeTout();
            continue;
        }
        const int64_t llRecord = static_cast<int64_t>(qwRawOf(m_pclAccess.get(), stItems.pszRecord));
        // An image that names no record has nothing to write back.
        if (llRecord < 1) continue;
        _xRestoreCurrentRecord(stItems.pszRecord, stItems.pszState);
        switch (qwCommand) {
        case vxfunction::Delete: m_pclData->xVSupprime(llRecord, opt::IgnoreIntegrity); break;
        case vxfunction::Cross: m_pclData->xVRaye(llRecord, opt::IgnoreIntegrity, nullptr); break;
        default: break;
        }
    }
    while (m_piProgress && nMoved < GaugeSteps) {
        m_piProgress->Increase();
        ++nMoved;
    }
}

void CJournalSrcRestore::_xRestoreCurrentRecord(const char* pszRecordItem, const char* pszStateItem) {
    m_pclData->xCopyRecordItems(m_pclAccess.get(), m_pclAccess->pclGetCurrentRecord(), nullptr, nullptr,
                                copyopt::ResetFirst | copyopt::AutoId);
    CRecord* pclRecord = m_pclData->pclGetCurrentRecord();
    pclRecord->SetRecNum(static_cast<int64_t>(qwRawOf(m_pclAccess.get(), pszRecordItem)));
    uint8_t abyHeader[HeaderBytes];
    StoreLE<uint64_t>(abyHeader, qwRawOf(m_pclAccess.get(), pszStateItem));
    pclRecord->vSetHeader(abyHeader, HeaderBytes);
    m_pclData->vxRestoreCurrentRecord();
}
