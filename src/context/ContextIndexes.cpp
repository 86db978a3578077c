// Rebuilding and checking the indexes of a file, and the statistics of its keys.
#include <ctime>

#include "access/DataAccess.h"
#include "analysis/Analysis.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// The ten lowest bits are the modes that xVReindexe accepts.
constexpr uint32_t dwReindexModes = 0x3FF;
// The percentage used by the commands that take no fill rate.
constexpr uint32_t nUsualFillRate = 60;
// Replaces a rate outside 1 to 100, which is not the same case as a rate that was not asked for.
constexpr uint32_t nFallbackFillRate = 80;
constexpr uint32_t dwListDataFiles = 0x20;

namespace verdict {
// A server's verdict is cast straight to these values, so their numbers are part of the exchange
// and cannot be changed on one side.
constexpr int32_t Sound = 0;
constexpr int32_t Damaged = 1;
constexpr int32_t NotChecked = 2;
}  // namespace verdict

/// Runs `fnCall(client, gauge identifier, body)`, during which the server moves the gauge.
template <class TCall>
void xCallWithGauge(CNAVXConnection& clServer, IGaugeControl* piGauge, const TCall& fnCall) {
    CSerialiseClientServeur clBody;
    CVXClient& clClient = *clServer.pclGetVXClient();
    // The gauge registration is a temporary that lives until the end of this statement, so the
    // identifier is valid exactly as long as the call runs.
    const uint32_t dwResult = fnCall(clClient, CGaugeRegistration(piGauge).qwGet(), &clBody);
    // Completes a gauge that the server left short, say at 90 of 100. It comes before the check of
    // the result, so a failed call fills the gauge too.
    if (piGauge && piGauge->dGetCurrentValue() < piGauge->nGetMax()) piGauge->Move(piGauge->nGetMax());
    clBody.xdwCheck(dwResult, &clClient, clServer.pclGetConnectionDescription()->pszGetConnectionDataBase());
}

/// Gives an access a memo status of its own, and answers the former one.
int32_t xnSetOwnMemoStatus(CDataAccess& clAccess, _eVMEMO eMemo) {
    // The statuses must be private first, or the memo status would be set on a source that is
    // shared with other accesses.
    clAccess.xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
    return clAccess.vxnSetStatus("*", eSTATUS::Memo, static_cast<int32_t>(eMemo), true);
}

/// The errors that tell of a damaged index, raised here or by a server.
bool bTellsOfIndexDamage(const CXError& clError) {
    const uint32_t nCode = __nGetUserErrorCodeFromInternalUserErrorCode(&clError);
    return nCode == usererr::IndexDamaged || nCode == usererr::KeySizeDiffers;
}

/// What the check itself finds wrong may also come without a message number.
bool bIsIndexDamage(const CXError& clError) {
    // Wider than bTellsOfIndexDamage, and therefore used around the check alone: elsewhere an
    // error without a number may have quite another cause.
    return bTellsOfIndexDamage(clError) || clError.nNumErrorId() == 0;
}

/// A damage met on the way is the check's finding: its message joins the report.
void AddDamageToReport(CTString* pclReport, const CXError& clError) {
    // The message goes in as an argument and not as the format, so a percent sign in it does no
    // harm. An empty message adds no line.
    if (const char* pszMessage = clError.pszGetUserMessage(); *pszMessage) pclReport->AddPrintf("%s\r\n", pszMessage);
}

// Lets the run over all files pass by those without statistics of their own. A table of this side
// counts when its source is local or a journal; a server's table counts whatever its source.
bool bKeepsStatistics(CDataAccess& clAccess) {
    switch (clAccess.eGetAccessType()) {
    case eDATAACCESSTYPE::ServerTable: return true;
    case eDATAACCESSTYPE::Table:
    case eDATAACCESSTYPE::JournalTable:
        return clAccess.eGetSourceType() == eDATATYPE::Local || clAccess.eGetSourceType() == eDATATYPE::Journal;
    default: return false;
    }
}

}  // namespace

void CContext::__StartGauge(IGaugeControl* piGauge) {
    if (!piGauge) return;
    piGauge->SetMin(0);
    piGauge->SetMax(100);
    piGauge->Move(0);
}

// A server knows nothing of this context's current file: the request names it.
const char* CContext::__xpszFileForServer(Text pszFile) {
    return pszFile && *pszFile ? pszFile : m_clTableManager.xpclGetLastUsedDataAccess()->pszGetName();
}

// Gets the access without opening it. Without a name nothing is done, as the file worked on is the
// current one already.
void CContext::__xMakeNamedFileCurrent(Text pszFile) {
    if (pszFile && *pszFile)
        __SetCurrentAccess(xpclGetUserDataAccess(pszFile, eOPENTIME::Never, true, nullptr, true, 0, false));
}

bool CContext::bVReindexe(Text pszFile, Text pszPhysicalName, Text pszDirectory, uint32_t dwMode,
                          IGaugeControl* piGauge) {
    return bVReindexeEx(pszFile, pszPhysicalName, pszDirectory, dwMode, piGauge, nUsualFillRate);
}

// Runs as a non-fatal command, so a failure is recorded at that level. *pnStatus is written on
// success alone.
bool CContext::bVReindexe_55(int32_t* pnStatus, Text pszFile, Text pszPhysicalName, Text pszDirectory, uint32_t dwMode,
                             IGaugeControl* piGauge) {
    return __bRunCommand(pszFile, shape::NonFatal, [&] {
        xVReindexe(pszFile, pszPhysicalName, pszDirectory, dwMode, piGauge, nUsualFillRate);
        *pnStatus = 0;
    });
}

bool CContext::bVReindexeEx(Text pszFile, Text pszPhysicalName, Text pszDirectory, uint32_t dwMode,
                            IGaugeControl* piGauge, uint32_t nFillRate) {
    return __bRunCommand(pszFile, shape::Full,
                         [&] { xVReindexe(pszFile, pszPhysicalName, pszDirectory, dwMode, piGauge, nFillRate); });
}

// Has two ways: a file on a server is rebuilt there by one request, and another is rebuilt here
// through a separate access. Both end by making the named file current. It throws on failure, so
// it must run inside a command's frame.
void CContext::xVReindexe(Text pszFile, Text pszPhysicalName, Text pszDirectory, uint32_t dwMode,
                          IGaugeControl* piGauge, uint32_t nFillRate) {
    xCheckOptions(dwMode, dwReindexModes, 3);
    // A rate of 0 or 150 becomes 80, whereas a command without a rate passes 60.
    if (nFillRate < 1 || nFillRate > 100) nFillRate = nFallbackFillRate;
    if (CNAVXConnection* pclServer = m_clTableManager.xpclGetVXServer(pszFile, true)) {
        xCallWithGauge(*pclServer, piGauge, [&](CVXClient& clClient, uint64_t qwGauge, auto* pclBody) {
            return clClient.dwVReindexe(pclServer, m_nContextID, __xpszFileForServer(pszFile), pszPhysicalName,
                                        pszDirectory, dwMode, qwGauge, nFillRate, pclBody);
        });
        // After a change of character set, an access that is already open still holds the former
        // one and has to be told. A file that is not open is left so, as it has nothing to
        // correct.
        CDataAccess* pclOpen =
            dwMode & reindex::ChangeCharset ? xpclGetUserDataAccessIfOpened(pszFile, false) : nullptr;
        if (pclOpen) pclOpen->vNoteServerCharset(STR_nGetCurrentChangeCharset());
    } else {
        char szPath[PathBufferSize];
        // The path needs both parts. With a directory alone, or a name alone, the file is taken
        // where its description puts it.
        const bool bHasPath = pszDirectory && *pszDirectory && pszPhysicalName && *pszPhysicalName;
        if (bHasPath) CDiskFile::MakePath(szPath, pszDirectory, pszPhysicalName, nullptr);
        const auto pclAccess =
            CRef<CDataAccess>::Share(__xpclGetNewDataAccess(pszFile, bHasPath ? szPath : nullptr, 0));
        // Set on the separate access before the rebuilding starts, so the memo status chosen by
        // the program does not govern it.
        xnSetOwnMemoStatus(*pclAccess, _eVMEMO::Automatic);
        __StartGauge(piGauge);
        pclAccess->xVReindexe(dwMode, piGauge, nFillRate);
    }
    __xMakeNamedFileCurrent(pszFile);
}

// Asks without opening the file, so that the question does not itself start an opening during a
// rebuild.
bool CContext::bVReindexationEnCours(int32_t* pnResult, Text pszFile, IGaugeControl* piGauge) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full,
                          [&](CDataAccess& clAccess) { *pnResult = clAccess.vxnGetReindexationInProgress(piGauge); });
}

// Writes *pnResult only to say Damaged and leaves it alone otherwise. The caller must therefore
// give it another value first: with Damaged on entry the index would not be read at all.
void CContext::xVVerifieIndex(int32_t* pnResult, CTString* pclReport, Text pszFile, Text pszItem,
                              IGaugeControl* piGauge) {
    const auto pclAccess = CRef<CDataAccess>::Share(__xpclGetNewDataAccess(pszFile, nullptr, 0));
    const int32_t nFormerStatus = xnSetOwnMemoStatus(*pclAccess, _eVMEMO::No);
    const auto xRestoreStatus = [&] { __xnSetStatus(pclAccess->pszGetName(), "*", eSTATUS::Memo, nFormerStatus); };
    {
        // Covers the ways out by an exception. The normal way restores the status by a plain call
        // at the end, where an error in doing so can reach the caller.
        const ScopeFail clRestore(xRestoreStatus);
        // The opening binds the index to its data file and checks the nodes that it reads: a damage found there is
        // reported as the check's own, and the index is not read.
        try {
            if (pclAccess->vbNeedOpen(eACCESS::Read, true)) __xAutoOpen(pclAccess.get(), eACCESS::Read);
        } catch (const CXError& clError) {
            // The narrow test is used here, so a failed opening for another reason, such as a
            // refused access, is thrown on and not reported as damage.
            if (!bTellsOfIndexDamage(clError)) throw;
            AddDamageToReport(pclReport, clError);
            *pnResult = verdict::Damaged;
        }
        if (*pnResult != verdict::Damaged) {
            __StartGauge(piGauge);
            try {
                // An end of file met while reading the index is damage as well, though it adds no
                // text to the report; the verdict alone then carries it.
                pclAccess->xVVerifieIndex(pszItem, piGauge, pclReport);
            } catch (const CXException_EOF&) {
                *pnResult = verdict::Damaged;
            } catch (const CXError& clError) {
                if (!bIsIndexDamage(clError)) throw;
                AddDamageToReport(pclReport, clError);
                *pnResult = verdict::Damaged;
            }
        }
    }
    xRestoreStatus();
}

bool CContext::bVVerifieIndex(int32_t* pnResult, Text pszFile, Text pszItem, IGaugeControl* piGauge) {
    *pnResult = verdict::NotChecked;
    // The verdict is set to NotChecked before the frame starts, so that a failed command does not
    // leave an old answer with the caller.
    return __bRunCommand(pszFile, shape::NoRecovery, [&] {
        // Declared inside the body, so a retry starts with a fresh verdict and an empty report.
        int32_t nVerdict = verdict::NotChecked;
        CTString clReport;
        if (CNAVXConnection* pclServer = m_clTableManager.xpclGetVXServer(pszFile, true)) {
            xCallWithGauge(*pclServer, piGauge, [&](CVXClient& clClient, uint64_t qwGauge, auto* pclBody) {
                uint32_t dwVerdict = verdict::NotChecked;
                char* pszReport = nullptr;
                const uint32_t dwResult =
                    clClient.dwVVerifieIndex(pclServer, m_nContextID, __xpszFileForServer(pszFile), pszItem, qwGauge,
                                             &dwVerdict, &pszReport, pclBody);
                // The holder frees the server's text once it has been copied into clReport, which
                // outlives this call.
                clReport = CHeapPtr<char>(pszReport).get();
                nVerdict = static_cast<int32_t>(dwVerdict);
                return dwResult;
            });
        } else {
            xVVerifieIndex(&nVerdict, &clReport, pszFile, pszItem, piGauge);
        }
        // A report with text in it means damage, whatever the verdict says. A local check that
        // finds nothing leaves nVerdict at 2 and the report empty, and the answer becomes 0,
        // Sound.
        if (!clReport.bEstVide()) m_sVCommentaire = CKLDSTR(clReport.pszGet());
        *pnResult = !clReport.bEstVide() || nVerdict == verdict::Damaged ? verdict::Damaged : verdict::Sound;
        try {
            __xMakeNamedFileCurrent(pszFile);
        } catch (const CXError& clError) {
            // The program's access of a file on a server is made by opening the file there, which the damage that
            // the check has just reported refuses: the verdict is the answer, and the current file stays as it was.
            if (*pnResult != verdict::Damaged || !bTellsOfIndexDamage(clError)) throw;
        }
    });
}

bool CContext::bVStatCalcule(Text pszFile, Text pszItem, int32_t nOption) {
    // The null test comes first, since a string_view cannot be made from a null pointer. Anything
    // but "*" is a single file, which also becomes the current one.
    if (!pszFile || std::string_view(pszFile) != "*")
        return __bRunOnAccess(pszFile, eOPENTIME::Write, shape::Current,
                              [&](CDataAccess& clAccess) { clAccess.xVStatCalcule(pszItem, nOption); });

    // Lives outside the body because the command is given a pointer to its text: after a failure
    // the frame still reads the command's file name, when the body has already been left.
    CTString clFile;
    return __bRunCommand(pszFile, shape::Full, [&](CCommand& clCommand) {
        uint32_t nFiles = 0;
        _stTABLEDESCRIPTION* pstFiles = nullptr;
        // Set up before the array is made, so that what was allocated is freed even if a later
        // step throws. With no files the span is empty and freeing a null pointer does nothing.
        const ScopeExit clFree([&] {
            for (const _stTABLEDESCRIPTION& stFile : std::span(pstFiles, nFiles)) std::free(stFile.pszText);
            std::free(pstFiles);
        });
        m_clTableManager.xMakeTableDescriptionArray(dwListDataFiles, &nFiles, &pstFiles, true);
        for (const _stTABLEDESCRIPTION& stFile : std::span(pstFiles, nFiles)) {
            clFile = stFile.pszText;
            // Names the file in hand to the command, so that the access is the right one and an
            // error is reported under that name. An error ends the run, and a retry starts again
            // with the first file.
            clCommand.SetFile(clFile.pszGet());
            CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Write);
            if (bKeepsStatistics(clAccess)) clAccess.xVStatCalcule(pszItem, nOption);
        }
    });
}

// The result of pszFormat must fit in 15 characters and the closing zero; the two formats in use
// give 8 and 6.
bool CContext::__bVStatTime(char** ppszResult, Text pszFile, Text pszItem, Text pszFormat) {
    return __bRunForText(ppszResult, pszFile, shape::Current | shape::EmptyOnFailure, [&](CCommand& clCommand) {
        // Taken as unsigned 32-bit seconds, so a value with the top bit set is a late date and not
        // one before 1970.
        const time_t nTime = static_cast<uint32_t>(clCommand.xclAccess(eOPENTIME::Read).vxlGetStatTime(pszItem));
        char szText[16] = "";
        // A time of 0 means that there is none and gives an empty text. The others are written in
        // UTC: 86400 gives "19700102" as the date and "000000" as the time.
        if (tm stTime; nTime != 0 && gmtime_r(&nTime, &stTime))
            std::strftime(szText, sizeof szText, pszFormat, &stTime);
        *ppszResult = STR_xpszCreate(szText);
    });
}

bool CContext::bVStatDate(char** ppszResult, Text pszFile, Text pszItem) {
    return __bVStatTime(ppszResult, pszFile, pszItem, "%Y%m%d");
}

bool CContext::bVStatHeure(char** ppszResult, Text pszFile, Text pszItem) {
    return __bVStatTime(ppszResult, pszFile, pszItem, "%H%M%S");
}

// The count is written when the access has answered; after a failure the caller's value is as it
// was.
bool CContext::bVStatNbDoublon(int64_t* pllCount, Text pszFile, Text pszItem) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [&](CDataAccess& clAccess) { *pllCount = clAccess.xllVStatNbDoublon(pszItem); });
}

bool CContext::bVStatNbEnr(int64_t* pllCount, Text pszFile, Text pszItem) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [&](CDataAccess& clAccess) { *pllCount = clAccess.xllVStatNbEnr(pszItem); });
}

// The bounds go on as they come: a null pMax is not replaced by pMin here, unlike in bVFiltre.
bool CContext::bVStatNbEnrIntervalle(int64_t* pllCount, Text pszFile, Text pszItem, const void* pMin, int32_t nMinSize,
                                     const void* pMax, int32_t nMaxSize) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current, [&](CDataAccess& clAccess) {
        *pllCount = clAccess.xllVStatNbEnrIntervalle(pszItem, pMin, nMinSize, pMax, nMaxSize);
    });
}

// The same count for bounds held as values, which are not tested for null before the access gets
// them.
bool CContext::bVStatNbEnrIntervalle(int64_t* pllCount, Text pszFile, Text pszItem, const CAny* pclMin,
                                     const CAny* pclMax) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current, [&](CDataAccess& clAccess) {
        *pllCount = clAccess.xllVStatNbEnrIntervalle(pszItem, pclMin, pclMax);
    });
}
