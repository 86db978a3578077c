/*
 * Keeps, for one analysis, the list of places where its data files were opened. Bind derives a
 * default path beside the analysis, a specific path overrides it while it is not empty, and the
 * other operations reach the file through sGetPath. Additions go through __xAdd, which remembers
 * the lines and state of the file to avoid opening it again. Walks, lists and the first pass of
 * xClean work on a copy of the entries read at their start, while xDelLine and xClean open the
 * file anew to change it.
 */
#include "storage/REP.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/StringFunctions.h"
#include "base/WinProfile.h"
#include "storage/CopyContext.h"
#include "storage/LocationFile.h"
#include "storage/VXError.h"

namespace {

constexpr std::string_view svExtension = ".rep";
constexpr const char* pszChoicesFile = "VXREP.INI";
constexpr const char* pszChoicesSection = "REP";

// The state behind the caller's void pointer. pstLast points into astEntries, so that vector must
// not change during the walk.
struct stCursor {
    std::string sPath;
    std::vector<stLocation> astEntries;
    size_t nNext = 0;
    const stLocation* pstLast = nullptr;
};

std::string sText(const char* pszText) {
    return pszText ? pszText : "";
}

// A path that cannot be resolved is kept as it was given.
std::string sFullPath(const std::string& sPath) {
    char szFull[PathBufferSize];
    return CDiskFile::bGetFullPath(szFull, sizeof szFull, sPath.c_str()) ? szFull : sPath;
}

std::string sFileName(const std::string& sPath) {
    return CDiskFile::pszGetPtrToFileName(sPath.c_str());
}

// The slash stays: "/data/x.fic" less the 5 characters of "x.fic" gives "/data/", and a bare
// "x.fic" gives an empty text.
std::string sDirectory(const std::string& sPath) {
    return sPath.substr(0, sPath.size() - sFileName(sPath).size());
}

// Only the last extension is replaced: "a.b.c" becomes "a.b.rep". Without a dot, rfind gives npos
// and substr keeps the whole name, so "Sales" becomes "Sales.rep".
std::string sLocationFileName(const std::string& sName) {
    return sName.substr(0, sName.rfind('.')).append(svExtension);
}

/// In the home directory, for reading and for writing alike; empty for a user who has none.
std::string sChoicesPath() {
    char szProfile[PathBufferSize];
    return bGetNVKCONFPath(szProfile) ? sDirectory(szProfile) + pszChoicesFile : "";
}

// Empty when there is no home directory, no GUID or no remembered choice; InitFromRZDName then
// stays with the default path.
std::string sReadChoice(const std::string& sAnalysisGUID) {
    char szPath[PathBufferSize] = "";
    if (const std::string sChoices = sChoicesPath(); !sChoices.empty() && !sAnalysisGUID.empty())
        GetPrivateProfileString(pszChoicesSection, sAnalysisGUID.c_str(), "", szPath, sizeof szPath, sChoices.c_str());
    return szPath;
}

void WriteChoice(const std::string& sAnalysisGUID, const std::string& sPath) {
    const std::string sChoices = sChoicesPath();
    // A line break in the GUID or the path would split the entry in the INI file, so such a choice
    // is not remembered.
    if (sChoices.empty() || sAnalysisGUID.empty() || std::ranges::any_of(sAnalysisGUID + sPath, bUnprintable)) return;
    if (sReadChoice(sAnalysisGUID) != sPath)
        WritePrivateProfileString(pszChoicesSection, sAnalysisGUID.c_str(), sPath.c_str(), sChoices.c_str());
}

bool bPasses(const char* pszFilter, const std::string& sValue) {
    return !pszFilter || !*pszFilter || STR_nUpCompare(pszFilter, sValue.c_str()) == 0;
}

// The leading tab lets callers append the result to a line as it is; a local entry adds nothing.
std::string sServerFields(const stLocation& stEntry) {
    return stEntry.bOnServer ? '\t' + stEntry.sServerName + '\t' + stEntry.sDataBase : "";
}

void AppendLine(std::string& sList, const std::string& sLine) {
    sList.append(sList.empty() ? "" : "\r\n").append(sLine);
}

void CopyOut(char* pszOut, uint32_t nSize, const std::string& sValue) {
    if (pszOut && nSize > 0) STR_nCopy(pszOut, nSize, sValue.c_str());
}

// The causes that __xAdd forgives: no permission, a read-only file system, or a directory that is
// not there. Any other error goes on to the caller.
bool bIsPlaceClosed(const CXError& clError) {
    const uint32_t dwCause = clError.dwGetSystemErrorCode();
    return dwCause == EACCES || dwCause == EPERM || dwCause == EROFS || __bIsFileNotFound(dwCause);
}

}  // namespace

void CInfoRepCS::SetServer(bool bOnServer, const char* pszName, const char* pszIP, const char* pszDataBase) {
    m_bOnServer = bOnServer;
    m_sServerName = sText(pszName);
    m_sServerIP = sText(pszIP);
    m_sDataBase = sText(pszDataBase);
}

// Term comes first, so that an empty analysis path leaves no path at all, and __xAdd then does
// nothing. "/app/Sales.x" gives "/app/Sales.rep".
void CREP::Bind(const char* pszAnalysisPath, const char* pszAnalysisGUID) {
    Term();
    m_sAnalysisGUID = sText(pszAnalysisGUID);
    const std::string sAnalysis = sText(pszAnalysisPath);
    if (!sAnalysis.empty()) m_sDefaultPath = sFullPath(sDirectory(sAnalysis) + sLocationFileName(sFileName(sAnalysis)));
}

void CREP::Term() {
    m_sAnalysisGUID.clear();
    m_sDefaultPath.clear();
    CloseAndForgetName();
}

void CREP::xOpenSpecific(const char* pszDirectory, const char* pszName) {
    std::string sPlace = pszDirectory && *pszDirectory ? pszDirectory : ".";
    if (!sPlace.ends_with('/') && !sPlace.ends_with('\\')) sPlace += '/';
    // Any directory within pszName is dropped, so the file always lands in sPlace.
    m_sSpecificPath = sFullPath(sPlace + sLocationFileName(sFileName(pszName && *pszName ? pszName : m_sDefaultPath)));
    if (m_dwManagement != 0) WriteChoice(m_sAnalysisGUID, m_sSpecificPath);
}

void CREP::CloseAndForgetName() {
    m_sSpecificPath.clear();
    m_sKnownState.clear();
    m_setKnownLines.clear();
}

// Term has cleared the GUID as well, so a later xOpenSpecific remembers no choice for this file.
bool CREP::xInitFromREPName(const char* pszPath) {
    Term();
    m_sDefaultPath = sFullPath(sText(pszPath));
    return CDiskFile::bIsAFile(m_sDefaultPath.c_str());
}

bool CREP::InitFromRZDName(const char* pszAnalysisPath, const char* pszAnalysisGUID) {
    Bind(pszAnalysisPath, pszAnalysisGUID);
    // The remembered choice counts only while the file beside the analysis is missing. This must
    // follow Bind, which clears the specific path and sets the GUID used as the key.
    if (!CDiskFile::bIsAFile(m_sDefaultPath.c_str())) m_sSpecificPath = sReadChoice(m_sAnalysisGUID);
    return CDiskFile::bIsAFile(sGetPath().c_str());
}

void CREP::SetManagement(uint32_t dwMode) {
    m_dwManagement = dwMode;
    if (dwMode == 0) CloseAndForgetName();
}

void CREP::xAdd(const char* pszTableGUID, const char* pszLogicalName, const char* pszPath) {
    if (pszPath && *pszPath) __xAdd({sText(pszTableGUID), sText(pszLogicalName), sFullPath(pszPath)});
}

// The file name is stored as given, since resolving it against a local directory would make no
// sense for a server.
void CREP::xAdd(const char* pszTableGUID, const char* pszLogicalName, const char* pszFileName,
                const char* pszServerName, const char* pszServerIP, const char* pszDataBase) {
    __xAdd({sText(pszTableGUID), sText(pszLogicalName), sText(pszFileName), true, sText(pszServerName),
            sText(pszServerIP), sText(pszDataBase)});
}

void CREP::__xAdd(const stLocation& stEntry) {
    if (m_dwManagement == 0 || sGetPath().empty()) return;
    const std::string sLine = stEntry.sToLine();
    // A known line is trusted only while the file's state is unchanged; after a change by another
    // process the file is read again.
    if (m_setKnownLines.contains(sLine) && CLocationFile::sGetState(sGetPath()) == m_sKnownState) return;

    // Emptied before the file is opened, so that a failure on the way leaves no line that would
    // pass for known.
    m_setKnownLines.clear();
    try {
        CLocationFile clFile(sGetPath(), eACCESS::ReadWrite, eCREATE::OpenAlways);
        for (const stLocation& stKnown : clFile.astGetEntries()) m_setKnownLines.insert(stKnown.sToLine());
        if (!m_setKnownLines.contains(sLine)) clFile.xAppend(stEntry);
        // Taken after the append, so that this object's own addition does not count as a change at
        // the next call.
        m_sKnownState = CLocationFile::sGetState(sGetPath());
        m_setKnownLines.insert(sLine);
    } catch (const CXError& clError) {
        if (!bIsPlaceClosed(clError)) throw;
    }
}

bool CREP::xbGetFirst(void** ppCursor, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                      char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, bool bStructure) const {
    // Frees an earlier cursor and sets it to null, so the caller holds no dangling pointer if the
    // read below throws.
    GetClose(ppCursor);
    *ppCursor = new stCursor{sGetPath(), CLocationFile::xastRead(sGetPath())};
    return xbGetNext(ppCursor, pszGUID, nGUIDSize, pszName, nNameSize, pszPath, nPathSize, piServer, bStructure);
}

bool CREP::xbGetNext(void** ppCursor, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                     char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, bool bStructure) const {
    if (!ppCursor || !*ppCursor) return false;
    stCursor& stWalk = *static_cast<stCursor*>(*ppCursor);
    // Once the walk has ended, xDelLine finds no last entry and removes nothing.
    stWalk.pstLast = nullptr;
    while (stWalk.nNext < stWalk.astEntries.size()) {
        const stLocation& stEntry = stWalk.astEntries[stWalk.nNext++];
        if (stEntry.bOnServer && bStructure && !piServer) continue;
        CopyOut(pszGUID, nGUIDSize, stEntry.sTableGUID);
        CopyOut(pszName, nNameSize, stEntry.sLogicalName);
        CopyOut(pszPath, nPathSize, stEntry.sPath);
        // Called for local entries too, so that piServer does not keep the server of the entry
        // before.
        if (piServer)
            piServer->SetServer(stEntry.bOnServer, stEntry.sServerName.c_str(), stEntry.sServerIP.c_str(),
                                stEntry.sDataBase.c_str());
        stWalk.pstLast = &stEntry;
        return true;
    }
    return false;
}

// The pointer is nulled as it is deleted, so closing twice does no harm.
void CREP::GetClose(void** ppCursor) const {
    if (ppCursor) delete static_cast<stCursor*>(std::exchange(*ppCursor, nullptr));
}

// The cursor's own copy keeps the removed entry, so the walk goes on from the same position.
void CREP::xDelLine(void** ppCursor) {
    const stCursor* pstWalk = ppCursor ? static_cast<const stCursor*>(*ppCursor) : nullptr;
    if (pstWalk && pstWalk->pstLast && CDiskFile::bIsAFile(pstWalk->sPath.c_str()))
        CLocationFile(pstWalk->sPath, eACCESS::ReadWrite).xRemove(*pstWalk->pstLast);
}

// Doubt counts as yes, because xClean drops the entries for which this is false.
bool CREP::__bMayExist(const stLocation& stEntry) {
    if (!stEntry.bOnServer) {
        // A file in a directory that this user may not enter is not known to be gone.
        struct stat stStatus;
        return stat(stEntry.sPath.c_str(), &stStatus) == 0 || !__bIsFileNotFound(static_cast<uint32_t>(errno));
    }
    try {
        return __xbExistsOnServer(stEntry);
    } catch (const CXError&) {
        return true;
    }
}

void CREP::xClean() {
    if (!CDiskFile::bIsAFile(sGetPath().c_str())) return;
    // Servers are asked while the file is open to others.
    std::set<std::string> setDropped;
    for (const stLocation& stEntry : CLocationFile::xastRead(sGetPath()))
        if (!__bMayExist(stEntry)) setDropped.insert(stEntry.sToLine());

    // The entries are read again here, so those added by others during the checks are kept.
    CLocationFile clFile(sGetPath(), eACCESS::ReadWrite);
    std::vector<stLocation> astKept;
    // The set serves twice: insert fails for a line to drop and also for one already kept. With A
    // dropped, the entries A, B, B, C leave B, C.
    for (stLocation& stEntry : clFile.astGetEntries())
        if (setDropped.insert(stEntry.sToLine()).second) astKept.push_back(std::move(stEntry));
    clFile.xRewrite(astKept);
}

char* CREP::pszGetRepList(const char* pszTableGUID, const char* pszLogicalName, const char* pszFileName) const {
    std::string sList;
    for (const stLocation& stEntry : CLocationFile::xastRead(sGetPath()))
        if (bPasses(pszTableGUID, stEntry.sTableGUID) && bPasses(pszLogicalName, stEntry.sLogicalName) &&
            bPasses(pszFileName, sFileName(stEntry.sPath)))
            AppendLine(sList, stEntry.sTableGUID + '\t' + stEntry.sLogicalName + '\t' + stEntry.sPath +
                                  sServerFields(stEntry));
    return STR_xpszCreate(sList.c_str());
}

void CREP::xBuildListREP(char** ppszList, const char* pszLogicalName, const char* pszFileName,
                         uint32_t dwOptions) const {
    std::string sList;
    std::set<std::string> setListed;
    for (const stLocation& stEntry : CLocationFile::xastRead(sGetPath())) {
        const std::string sFile = sFileName(stEntry.sPath);
        if (!bPasses(pszLogicalName, stEntry.sLogicalName) || !bPasses(pszFileName, sFile)) continue;
        // Tested after the filters, so that no server is asked about an entry that would not be
        // listed anyway.
        if ((dwOptions & dwExistingOnly) && !__bMayExist(stEntry)) continue;
        const std::string sLine =
            stEntry.sLogicalName + '\t' + sFile + '\t' + sDirectory(stEntry.sPath) + sServerFields(stEntry);
        // Lines that differ only in case count as one, and the first spelling is listed. The table
        // GUID is not part of the line, so entries that differ only there merge too.
        std::string sUpper = sLine;
        STR_ToUpper(sUpper.data());
        if (setListed.insert(std::move(sUpper)).second) AppendLine(sList, sLine);
    }
    *ppszList = STR_xpszCreate(sList.c_str());
}

// The known lines and state are copied along with the paths, so the copy can skip the same entries
// without reading the file.
void CREP::vxCopyContext(CContext*, const CREP* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*, uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    *this = *pclSource;
}
