// Questions about a data file that read no record.
#include "access/DataAccess.h"
#include "base/DiskFile.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "host/PropertyNumbers.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

// Both overloads of bVInfoFichier hand this mask to xCheckOptions along with the caller's flags.
// It covers the low sixteen bits: 0x8000 lies inside it, 0x10000 outside.
constexpr uint32_t dwFileInformationFlags = 0xFFFF;

}  // namespace

// An open query or snapshot counts as existing without a look at the disk. Other names need both a
// known table name and a file on disk, and the disk is not consulted for an unknown name.
bool CContext::xbVFichierExiste(Text pszFile) {
    const CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile);
    if (pclAccess && (pclAccess->vbQuery() || pclAccess->vbSnapShot())) return true;
    const Text pszName = pszFile && *pszFile ? pszFile : pclAccess->pszGetName();
    return bTableNameExists(pszName) && m_clTableManager.xbTableExistsOnDisk(pszName);
}

// When the lookup throws, *pbResult keeps the value the caller had put there.
bool CContext::bVFichierExiste(Text pszFile, int32_t* pbResult) {
    return __bRunCommand(pszFile, shape::Full, [&] { *pbResult = xbVFichierExiste(pszFile); });
}

// Puts the question straight to the connection's client, without a data access and without
// checking that the table name is known.
bool CContext::bVFichierExisteCS(Text pszConnection, Text pszFile, int32_t* pbResult) {
    return __bRunCommand([&] {
        const CNAVXConnection& clConnection = *m_clTableManager.xpclGetConnectionCS(pszConnection);
        const CNAVXConnectionDescription& clDescription = *clConnection.pclGetConnectionDescription();
        const Text pszDatabase = clDescription.pszGetConnectionDefaultDataBase();
        // The request names a database as well as a file, so a null or empty default database
        // stops the command before anything is sent.
        if (!pszDatabase || !*pszDatabase)
            xThrowError(family::Context, 119, err::DatabaseNameMissing, clDescription.pszGetName());
        *pbResult = clConnection.pclGetVXClient()->bFichierExistOnDisk(pszDatabase, pszFile);
    });
}

bool CContext::bVInfoIndex(Text pszPath, Text pszFile) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        CDiskFile clReport;
        // OpenAlways keeps the contents of a report that already exists, so the size has to be
        // corrected after writing.
        clReport.xOpen(pszPath, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::OpenAlways);
        clCommand.xclAccess(eOPENTIME::Read).xVInfoIndex(&clReport);
        // Cuts the file where the writing stopped. If the offset is 600 and an older report was
        // 900 bytes long, the last 300 bytes go; without this they would trail the new report.
        clReport.xSetSize(clReport.oGetOffset());
    });
}

bool CContext::bVEnDehors(int32_t* pbResult, Text pszFile) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        // With neither a name nor a last used access there is no file to ask, and the answer comes
        // from the flag that the context itself holds.
        const bool bHasFile = (pszFile && *pszFile) || m_clTableManager.bIsLastUsedDataAccessDefined();
        *pbResult = bHasFile ? clCommand.xclAccess(eOPENTIME::Never).bGetVEnDehors() : m_bVEnDehors;
    });
}

bool CContext::bVTrouve(int32_t* pbResult, Text pszFile) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        // The same choice as in bVEnDehors, with m_bVTrouve as the context's own answer.
        const bool bHasFile = (pszFile && *pszFile) || m_clTableManager.bIsLastUsedDataAccessDefined();
        *pbResult = bHasFile ? clCommand.xclAccess(eOPENTIME::Never).bGetVTrouve() : m_bVTrouve;
    });
}

// The state is set to Invalid before the command runs, so a caller that ignores the return value
// does not read a stale state after a failure.
bool CContext::bVEtat(_eVRECORDSTATE* peState, Text pszFile, int64_t llRecord) {
    *peState = _eVRECORDSTATE::Invalid;
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        *peState = clCommand.xclAccess(eOPENTIME::Read, llRecord).xeVEtat(llRecord);
    });
}

bool CContext::bVVersion(int32_t* pnVersion, Text pszFile) {
    // Held until the method returns, so that the update of m_llVNumEnr, which comes after the
    // command has ended, is covered too.
    const CCriticalScope clCommandLock(m_mutexCommand);
    const bool bSuccess = __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current, [&](CDataAccess& clAccess) {
        *pnVersion = static_cast<int32_t>(clAccess.xnVVersion());
    });
    if (!bSuccess) *pnVersion = -1;
    // The context keeps the same number that the caller gets, hence -1 after a failure.
    m_llVNumEnr = *pnVersion;
    return bSuccess;
}

bool CContext::bGetPasswordProtected(Text pszFile, int32_t* pbResult) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Full, [&](CDataAccess& clAccess) {
        CAny clValue;
        int32_t nValue = 0;
        CXError clRefusal;
        // The refusal is collected in clRefusal, so the result can be set to false before the
        // error is raised.
        const bool bRead = clAccess.vbGetPropPasswordProtected(prop::PasswordProtected, &clValue, &clRefusal);
        // nFillBuffer copies into a 32-bit integer, so the value is first cast to I4. If the cast
        // fails, nValue stays 0 and the answer is false.
        if (bRead && !result::bFailed(clValue.nCastTo(type::I4))) clValue.nFillBuffer(&nValue);
        *pbResult = nValue != 0;
        // A property that could not be read tells nothing of the file: its error is the command's failure.
        if (!bRead && clRefusal.bIsError()) xThrowError(&clRefusal);
    });
}

bool CContext::bVInfoFichier(CAny* pclResult, Text pszFile, uint32_t dwFlags) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        xCheckOptions(dwFlags, dwFileInformationFlags, 58);
        m_clTableManager.xVInfoFichier(pclResult, pszFile, dwFlags);
    });
}

// Works from a connection and a path, so the command is run without a file name.
bool CContext::bVInfoFichier(CAny* pclResult, Text pszConnection, Text pszPath, uint32_t dwFlags) {
    return __bRunCommand([&] {
        xCheckOptions(dwFlags, dwFileInformationFlags, 58);
        m_clTableManager.xVInfoFichier(pclResult, pszConnection, pszPath, dwFlags);
    });
}

// The meaning of the first name depends on the second: when pszFile is null it names a file,
// otherwise it names the connection on which pszFile is looked for.
bool CContext::bVInfoBlocage(char** ppszResult, Text pszFileOrConnection, Text pszFile, int64_t llRecord) {
    return __bRunForText(ppszResult, pszFileOrConnection, shape::Current, [&](CCommand& clCommand) {
        if (!pszFile) return clCommand.xclAccess(eOPENTIME::Never).xVInfoBlocage(ppszResult, llRecord);
        CNAVXConnection* pclServer = m_clTableManager.xpclGetConnectionCS(pszFileOrConnection);
        CSerialiseClientServeur clBody;
        // The client call and xdwCheck share clBody, so the check has the body of this very
        // exchange at hand.
        pclServer->xdwCheck(pclServer->pclGetVXClient()->dwVInfoBlocage(pclServer, m_nContextID, 0, pszFile, llRecord,
                                                                        ppszResult, &clBody),
                            &clBody);
    });
}

// Only a procedure that runs on a server has a work directory there.

bool CContext::bVRepTravailServeur(char** ppszResult) {
    return __bRunForText(ppszResult, "", shape::Full,
                         [] { xThrowError(family::Context, 139, err::ParameterNeedsConnection); });
}

bool CContext::bVPurgeRepTravail() {
    return __bRunCommand([] { xThrowError(family::Context, 140, err::ParameterNeedsConnection); });
}
