// Opening, creating, closing and flushing data files: one, a group, or all.
#include <algorithm>
#include <exception>
#include <list>

#include "access/TableAccess.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "host/VMData.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/DescriptionArray.h"
#include "tables/Table.h"

namespace {

// Tested in xpclVCreationSiInexistant. It is absent from dwCreationOptions, so plain creation does
// not list it among its options.
constexpr uint32_t dwLeaveExistingClosed = 0x1;
// The sense is reversed on the way to a server: VCreationSiInexistantListStart receives true when
// this bit is not set.
constexpr uint32_t dwWithoutLinks = 0x100;
constexpr uint32_t dwCreationOptions = opt::Default | dwWithoutLinks;

// The casts to CDataAccessVXClient in this code rest on this test, made directly or through
// __bOpenCloseCSList.
bool bOnServer(const CDataAccess& clAccess) {
    return clAccess.eGetAccessType() == eDATAACCESSTYPE::ServerTable;
}

bool bOnLocalFiles(const CDataAccess& clAccess) {
    // An access may have no table, and then it does not count as local.
    const CTable* pclTable = clAccess.pclGetTable();
    return pclTable && pclTable->eGetType() == eDATATYPE::Local;
}

/// For closing and flushing, an empty name is every file, and only a null one the current file.
bool bNamesEveryFile(const char* pszFile) {
    // Null is tested first because the next test reads the first character. So null gives false,
    // while "" gives true.
    return pszFile && (!*pszFile || bIsAllName(pszFile));
}

/// One request to a server about several of its files.
class CGroupedRequest {
public:
    // Keeps a reference, so the connection must outlive the request.
    explicit CGroupedRequest(CNAVXConnection& clConnection) : m_clConnection(clConnection) {}

    /// The connection's request, begun if need be.
    static CGroupedRequest& s_clOf(std::list<CGroupedRequest>& aclRequests, CNAVXConnection& clConnection) {
        // Connections are compared by address: two files share a request only if they hold the
        // same connection object.
        for (CGroupedRequest& clRequest : aclRequests)
            if (&clRequest.m_clConnection == &clConnection) return clRequest;
        // A list does not move its elements when it grows, so references returned earlier stay
        // valid.
        return aclRequests.emplace_back(clConnection);
    }

    void Add(CDataAccess& clAccess) {
        // Must come before the static_cast, which checks nothing itself.
        if (!bOnServer(clAccess)) xThrowError(family::Context, 0, err::InternalError);
        m_apclAccesses.push_back(static_cast<CDataAccessVXClient*>(&clAccess));
    }

    /// Opens the files, or without `bOpen` creates those that do not exist.
    void xOpen(uint32_t nContext, bool bOpen, eACCESS eAccess, uint32_t dwOptions, const char* pszPassword,
               CTString* psFailedFile) {
        // The body is begun, filled by the accesses and ended before it is sent. The reply is
        // checked next, and only then are its parts read.
        m_clRequest.InitSerialisation();
        for (CDataAccessVXClient* pclAccess : m_apclAccesses) {
            if (bOpen)
                pclAccess->VOuvreListStart(&m_clRequest, pszPassword);
            else
                pclAccess->VCreationSiInexistantListStart(&m_clRequest, pszPassword, !(dwOptions & dwWithoutLinks));
        }
        m_clRequest.bTermineSerialisation();
        __xCheck(m_clConnection.pclGetVXClient()->dwVCreationSiInnexistantVOuvreList(
            &m_clConnection, nContext, static_cast<int32_t>(eAccess), dwOptions, bOpen, pszPassword, &m_clRequest,
            &m_clReply));

        // A reply part holds a list tag, a status byte, and then either an error or the data that
        // VOuvreListEnd reads.
        for (int nPart = 0; nPart < m_clReply.nGetNbPartieTotal(); ++nPart) {
            CRZBuffer& clPart = *m_clReply.pclGetRZBufferPartie(nPart, true);
            // The tag ties the part to its access, so replies need not come in the order of the
            // request.
            CDataAccessVXClient& clAccess = __xclAccess(clPart.Read<uint32_t>());
            // The first failure ends the whole call. Files from earlier parts have already been
            // through VOuvreListEnd; later parts are left unread.
            if (CXError clError; __bReadFailure(clPart, &clError)) {
                if (psFailedFile) *psFailedFile = clAccess.pszGetName();
                clError.AddUserMessageFirst(err::ServerReported, m_clConnection.pszGetSourceName());
                xThrowError(&clError);
            }
            clAccess.VOuvreListEnd(&clPart);
        }
    }

    /// A file that the server fails to close counts as closed.
    void xClose() {
        m_clRequest.InitSerialisation();
        // Unlike opening, closing puts all files in a single part, as pairs of list tag and server
        // handle. For two files that makes four values and then the terminator.
        m_clRequest.AddPart([&](CRZBuffer& clPart) {
            for (CDataAccessVXClient* pclAccess : m_apclAccesses) {
                clPart << pclAccess->dwGetListTag();
                clPart << pclAccess->dwGetDataAccessServer();
            }
            clPart << handle::None;
        });
        m_clRequest.bTermineSerialisation();
        const uint32_t dwResult =
            m_clConnection.pclGetVXClient()->dwVFermeList(&m_clConnection, 1, &m_clRequest, &m_clReply);
        // Tested before __xCheck, because a lost link is no failure here: no reply can confirm the
        // closing, so the accesses are simply marked closed on this side.
        if (dwResult == reply::LinkLost) {
            for (CDataAccessVXClient* pclAccess : m_apclAccesses) pclAccess->VFermeList();
            return;
        }
        __xCheck(dwResult);

        // Part 0 is sure to exist, since __xCheck rejects a reply without parts.
        CRZBuffer& clPart = *m_clReply.pclGetRZBufferPartie(0, true);
        // A tag of zero ends the list.
        while (const uint32_t dwTag = clPart.Read<uint32_t>()) {
            CDataAccessVXClient& clAccess = __xclAccess(dwTag);
            CXError clDropped;
            // The error is dropped, but it still has to be read: otherwise the next tag would be
            // taken from the middle of it.
            __bReadFailure(clPart, &clDropped);
            clAccess.VFermeList();
        }
    }

private:
    void __xCheck(uint32_t dwResult) {
        // Comes first so that an error code is raised as such, before the reply is unpacked and
        // judged for its shape.
        m_clConnection.xdwCheck(dwResult, &m_clReply);
        if (!m_clReply.bDeserialisation() || m_clReply.nGetNbPartieTotal() == 0)
            xThrowInvalidMessage(m_clConnection.pszGetSourceName());
    }

    CDataAccessVXClient& __xclAccess(uint32_t dwTag) const {
        // A tag that belongs to no file of this request is an internal error, which keeps a reply
        // from being applied to the wrong access.
        const auto it = std::ranges::find(m_apclAccesses, dwTag, &CDataAccessVXClient::dwGetListTag);
        if (it == m_apclAccesses.end()) xThrowError(family::Context, 0, err::InternalError);
        return **it;
    }

    // Consumes the status byte in either case. On false the buffer stands at the data after it; on
    // true the error has been read as well.
    bool __bReadFailure(CRZBuffer& clPart, CXError* pclError) const {
        if (clPart.Read<uint8_t>() != serial::Error) return false;
        CSerializeRPC::bDeserializeErreur(&clPart, pclError,
                                          CSerialiseClientServeur::nComToXErrorFlags(m_clConnection.pclGetVXClient()));
        return true;
    }

    CNAVXConnection& m_clConnection;
    // Plain pointers that this class does not delete; the accesses must stay alive until the
    // request has been carried out.
    std::vector<CDataAccessVXClient*> m_apclAccesses;
    CSerialiseClientServeur m_clRequest;
    CSerialiseClientServeur m_clReply;
};

/// Falls back on reading only; when that fails too, the first error is the one to report.
void xCreateIfNotFound(CTableManager& clManager, CDataAccess& clAccess, const char* pszPassword, uint32_t dwOptions) {
    std::exception_ptr pFirstError;
    // Read and write access is tried first, and success returns at once.
    for (const eACCESS eAccess : {eACCESS::ReadWrite, eACCESS::Read}) {
        try {
            clAccess.xVCreationSiInexistant(eAccess, pszPassword, dwOptions);
            return;
        } catch (...) {
            // Keeps only the first error. If read-write fails on rights and read then fails for
            // another reason, the rights error is the one rethrown.
            if (!pFirstError) pFirstError = std::current_exception();
        }
    }
    // A server access that was not initialised is given back to the manager, so it does not stay
    // behind half made. The server test must precede the cast.
    if (bOnServer(clAccess) && !static_cast<CDataAccessVXClient&>(clAccess).bIsInit())
        clManager.CloseDataAccess(&clAccess);
    std::rethrow_exception(pFirstError);
}

/// Queries are never closed with the files, nor is a result set that an alias names.
bool bClosedWithTheFiles(const CDataAccess* pclAccess, bool bAlias) {
    // Null gives false, so callers can pass the result of a lookup directly. A snapshot is closed
    // under its own name (bAlias false) but kept when reached through an alias.
    return pclAccess && !pclAccess->vbQuery() && !(bAlias && pclAccess->vbSnapShot());
}

}  // namespace

// ---- Opening

bool CContext::bVOuvre(Text pszFile, Text pszPassword, _eVACCESS eMode) {
    // Declared outside the command body so that __xVCreationSiInexistantVouvreCSList can fill it
    // and the handler can still read it.
    CTString sFailedFile;
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        // The body can run again on a retry, and a name left from the previous run would then be
        // blamed for a new failure.
        sFailedFile.Vide();
        try {
            const eACCESS eAccess = xeStreamAccess(eMode);
            CRZDInfoGroupe clGroup;
            // Groups are looked up only for a non-null name; clGroup has a meaning only when
            // bGroup is true.
            const bool bGroup = pszFile && m_clTableManager.bIsFileGroupName(pszFile, &clGroup);
            if (!bGroup && !bIsAllName(pszFile)) {
                const Text pszName =
                    pszFile && *pszFile ? pszFile : xpclGetUserDataAccessIfOpened(pszFile)->pszGetName();
                // A file that its server can open by grouped request goes through a request of
                // one; other files are opened through their own access.
                clCommand.SetAccess(__bOpenCloseCSList(m_clTableManager.xpclGetVXServer(pszName, true), pszFile)
                                        ? __xpclVouvreCSNew(pszFile, pszPassword, eAccess)
                                        : __xpclVOuvre(pszFile, pszPassword, eAccess));
                return;
            }
            const CDescriptionArray clFiles(m_clTableManager, bGroup ? &clGroup : nullptr, false);
            // Files on servers go first, in one request per connection. The loop after it applies
            // the same test, negated, and opens the rest one at a time.
            __xVCreationSiInexistantVouvreCSList(true, clFiles, 0, pszPassword, eAccess, &sFailedFile);
            for (const auto& [pszName, pclServer] : clFiles)
                if (!__bOpenCloseCSList(pclServer, pszName)) __xpclVOuvre(pszName, pszPassword, eAccess);
        } catch (CXError& clError) {
            // Only a missing file that carries no user error code is lowered to non-fatal. The
            // error is caught by reference, so the rethrow below carries the new level.
            if (clError.nGetUserErrorCode() == 0 && __bIsFileNotFound(clError.dwGetSystemErrorCode()))
                clError.SetErrorLevel(eERRORLEVEL::NonFatal);
            // Filled only when a server reported which file of a grouped request failed; the
            // command then names that file instead of the group.
            if (!sFailedFile.bEstVide()) clCommand.SetFile(sFailedFile.pszGet());
            pszPassword = nullptr;  // a retry uses the one that the assistance has set
            throw;
        }
    });
}

// Decides between grouped requests and file-by-file work. The connection must support grouped
// opening, and an access that is already open must be a server one; a name without an open access
// qualifies.
bool CContext::__bOpenCloseCSList(CNAVXConnection* pclConnection, Text pszFile) {
    if (!pclConnection || !pclConnection->bIsFoncSupported(eFONC_CS::GroupedOpen)) return false;
    const CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile, false);
    return !pclAccess || bOnServer(*pclAccess);
}

CDataAccess* CContext::__xpclVOuvre(Text pszFile, Text pszPassword, eACCESS eAccess) {
    CDataAccess* pclAccess = xpclGetUserDataAccess(pszFile, eOPENTIME::Never, true, pszPassword);
    // eACCESS::None means that the caller left the mode open: read-write is tried, then read.
    const bool bAutomatic = eAccess == eACCESS::None;
    // A server access goes on to xVOuvre even when vbNeedOpen says there is no need.
    if (!pclAccess->vbNeedOpen(eAccess, bAutomatic) && !bOnServer(*pclAccess)) return pclAccess;
    try {
        pclAccess->xVOuvre(bAutomatic ? eACCESS::ReadWrite : eAccess, bAutomatic ? openopt::Automatic : 0, pszPassword);
    } catch (...) {
        // A mode that was asked for explicitly is not weakened. In automatic mode the error of the
        // second attempt is the one that gets out.
        if (!bAutomatic) throw;
        pclAccess->xVOuvre(eACCESS::Read, openopt::Automatic, pszPassword);
    }
    return pclAccess;
}

CDataAccess* CContext::__xpclVouvreCSNew(Text pszFile, Text pszPassword, eACCESS eAccess) {
    CDataAccess* pclAccess =
        xpclGetUserDataAccess(pszFile, eOPENTIME::Never, false, pszPassword, false, accessflag::NoServerInit);
    // The server is looked up by the access's own name, since pszFile may be null or empty when
    // the current file is meant.
    CGroupedRequest clRequest(*m_clTableManager.xpclGetVXServer(pclAccess->pszGetName(), true));
    clRequest.Add(*pclAccess);
    // No failed-file string is passed: with one file in the request there is no doubt which one
    // failed.
    clRequest.xOpen(m_nContextID, true, eAccess, 0, pszPassword, nullptr);
    return pclAccess;
}

// Sorts the files by connection, then sends one request for each connection. Five files on two
// servers make two exchanges. Files that do not qualify are skipped and left to the caller.
void CContext::__xVCreationSiInexistantVouvreCSList(bool bOpen, const CDescriptionArray& clFiles, uint32_t dwOptions,
                                                    Text pszPassword, eACCESS eAccess, CTString* psFailedFile) {
    std::list<CGroupedRequest> aclRequests;
    for (const auto& [pszName, pclServer] : clFiles) {
        // Opened before __bOpenCloseCSList asks the connection which functions it supports.
        if (pclServer && !pclServer->bUserOpened()) pclServer->xOpen(&m_clTableManager);
        if (!__bOpenCloseCSList(pclServer, pszName)) continue;
        CGroupedRequest::s_clOf(aclRequests, *pclServer)
            .Add(
                *xpclGetUserDataAccess(pszName, eOPENTIME::Never, false, pszPassword, false, accessflag::NoServerInit));
    }
    // Sending starts only once all requests are filled. A failure throws, so the connections after
    // it are not contacted, while files opened by earlier requests stay open.
    for (CGroupedRequest& clRequest : aclRequests)
        clRequest.xOpen(m_nContextID, bOpen, eAccess, dwOptions, pszPassword, psFailedFile);
}

// The second parameter has no name and no effect; the mode is settled here by trying read-write
// and then read.
void CContext::__xAutoOpen(CDataAccess* pclAccess, eACCESS) {
    const auto xOpen = [pclAccess](eACCESS eAccess) {
        // Only a local table that is already open is reopened in place; closed tables and other
        // kinds of access go through xVOuvre.
        auto* pclLocal = bOnLocalFiles(*pclAccess) ? dynamic_cast<CTableAccess*>(pclAccess) : nullptr;
        if (pclLocal && pclLocal->bIsOpen())
            pclLocal->vxReOpen(eAccess, true);
        else
            pclAccess->xVOuvre(eAccess, openopt::Automatic, nullptr);
    };
    bool bRightsError = false;
    try {
        // Success leaves the method here, so what follows the handlers runs only after a failed
        // attempt.
        return xOpen(eACCESS::ReadWrite);
    } catch (const CXError& clError) {
        bRightsError = clError.bErreurDroit();
    } catch (...) {
    }
    // Not guarded: if reading fails too, this second error reaches the caller.
    xOpen(eACCESS::Read);
    // Reached only when the file did open for reading. The flag then records that rights were what
    // ruled out writing.
    if (bRightsError) pclAccess->SetRightErrorOnAutoOpen(true);
}

// ---- Creating

bool CContext::bVCreation(Text pszFile, Text pszPassword) {
    return bVCreationEx(pszFile, pszPassword, 0);
}

bool CContext::bVCreationEx(Text pszFile, Text pszPassword, uint32_t dwOptions) {
    return bVCreationJNL(pszFile, pszPassword, nullptr, nullptr, dwOptions);
}

bool CContext::bVCreationJNL(Text pszFile, Text pszPassword, Text pszJournalDir, Text pszOperationDir,
                             uint32_t dwOptions) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        // Checked before a path is set or a file created, so a refused option leaves nothing
        // changed.
        xCheckOptions(dwOptions, dwCreationOptions, 71);
        clCommand.SetAccess(__xpclVCreation(pszFile, pszPassword, pszJournalDir, pszOperationDir, dwOptions));
    });
}

CDataAccess* CContext::__xpclVCreation(Text pszFile, Text pszPassword, Text pszJournalDir, Text pszOperationDir,
                                       uint32_t dwOptions) {
    // The journal path is set before the access is obtained and the file created. With a null
    // pszJournalDir, pszOperationDir is not used.
    if (pszJournalDir) m_clTableManager.xVPathJNL(pszFile, pszJournalDir, pszOperationDir, nullptr);
    CDataAccess* pclAccess =
        xpclGetUserDataAccess(pszFile, eOPENTIME::Never, false, pszPassword, false, accessflag::NoServerInit);
    // Read-write only: there is no fallback on reading as in xCreateIfNotFound.
    pclAccess->xVCreation(eACCESS::ReadWrite, pszPassword, dwOptions);
    return pclAccess;
}

bool CContext::bVCreationSiInexistant(Text pszFile, Text pszPassword) {
    return bVCreationSiInexistantOptimise(pszFile, pszPassword, 0);
}

bool CContext::bVCreationSiInexistantOptimise(Text pszFile, Text pszPassword, uint32_t dwOptions) {
    return bVCreationSiInexistantOptimiseJNL(pszFile, pszPassword, nullptr, nullptr, dwOptions);
}

bool CContext::bVCreationSiInexistantOptimiseJNL(Text pszFile, Text pszPassword, Text pszJournalDir,
                                                 Text pszOperationDir, uint32_t dwOptions) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        // Adds dwLeaveExistingClosed to the creation options, which makes the mask 0x101 on top of
        // opt::Default.
        xCheckOptions(dwOptions, dwCreationOptions | dwLeaveExistingClosed, 52);
        clCommand.SetAccess(xpclVCreationSiInexistant(pszFile, pszPassword, pszJournalDir, pszOperationDir, dwOptions));
    });
}

// Returns the access for a single file, and null for a group or all files, where no one access
// stands for the result.
CDataAccess* CContext::xpclVCreationSiInexistant(Text pszFile, Text pszPassword, Text pszJournalDir,
                                                 Text pszOperationDir, uint32_t dwOptions) {
    // Null for a file that exists and is left closed.
    const auto xpclCreate = [&](Text pszName, uint32_t dwFlags) -> CDataAccess* {
        // The disk is consulted only when the option asks for it; without the option an existing
        // file goes on to be opened.
        const bool bLeftClosed = (dwOptions & dwLeaveExistingClosed) && xbVFichierExiste(pszName);
        // A file left closed is not opened with the password, so the password is handed to the
        // manager instead.
        if (bLeftClosed && pszPassword) m_clTableManager.xVPasse(pszName, pszPassword);
        // Placed before the early return so that the journal path is set for files left closed
        // too.
        if (pszJournalDir) m_clTableManager.xVPathJNL(pszName, pszJournalDir, pszOperationDir, nullptr);
        if (bLeftClosed) return nullptr;
        CDataAccess* pclAccess = xpclGetUserDataAccess(pszName, eOPENTIME::Never, true, pszPassword, true, dwFlags);
        xCreateIfNotFound(m_clTableManager, *pclAccess, pszPassword, dwOptions);
        return pclAccess;
    };

    CRZDInfoGroupe clGroup;
    const bool bGroup = pszFile && m_clTableManager.bIsFileGroupName(pszFile, &clGroup);
    if (!bGroup && !bIsAllName(pszFile)) {
        CDataAccess* pclAccess = xpclCreate(pszFile, accessflag::NoServerInit);
        // Even when the file is left closed the command needs an access to work with, so one is
        // obtained with eOPENTIME::Never.
        return pclAccess ? pclAccess : xpclGetUserDataAccess(pszFile, eOPENTIME::Never, true, pszPassword);
    }
    const CDescriptionArray clFiles(m_clTableManager, bGroup ? &clGroup : nullptr, false);
    // As in bVOuvre, the grouped requests go first, here with bOpen false, and the loop handles
    // the files they skipped.
    __xVCreationSiInexistantVouvreCSList(false, clFiles, dwOptions, pszPassword, eACCESS::ReadWrite, nullptr);
    for (const auto& [pszName, pclServer] : clFiles)
        if (!__bOpenCloseCSList(pclServer, pszName)) xpclCreate(pszName, 0);
    return nullptr;
}

bool CContext::bVSupprimeTout(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Write, shape::Current,
                          [](CDataAccess& clAccess) { clAccess.xVSupprimeTout(); });
}

// ---- Closing and flushing

bool CContext::bVFerme(Text pszFile) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        CRZDInfoGroupe clGroup;
        // The test for all files comes before the group lookup, so an empty name does not reach
        // bIsFileGroupName. Null fails both tests and closes the current file.
        if (bNamesEveryFile(pszFile))
            __xVFermeAllTableOrGroup(nullptr);
        else if (pszFile && m_clTableManager.bIsFileGroupName(pszFile, &clGroup))
            __xVFermeAllTableOrGroup(&clGroup);
        else
            clCommand.SetAccess(pclVFerme(pszFile));
    });
}

// A failed lookup is swallowed and gives null, but an error raised by the closing itself gets out.
// A query is returned without being closed.
CDataAccess* CContext::pclVFerme(Text pszFile) {
    CDataAccess* pclAccess = nullptr;
    try {
        pclAccess = xpclGetUserDataAccessIfOpened(pszFile);
    } catch (...) {
        return nullptr;
    }
    if (bClosedWithTheFiles(pclAccess, false)) pclAccess->xVFerme(true);
    return pclAccess;
}

void CContext::__xVFermeAllTableOrGroup(CRZDInfoGroupe* pclGroup) {
    CDescriptionArray clFiles(m_clTableManager, pclGroup, false);
    // Aliases are added only when all files are closed; a group is limited to its own members.
    if (!pclGroup) clFiles.xAddAliases(false);
    __xVFermeAllTableCS(clFiles);
    // Looks the accesses up again after the grouped closing. The alias rule must be applied here,
    // because pclVFerme calls bClosedWithTheFiles with false and would close a snapshot reached
    // through an alias.
    for (const _stTABLEDESCRIPTION& stFile : clFiles)
        if (bClosedWithTheFiles(xpclGetUserDataAccessIfOpened(stFile.pszText, false), clFiles.bIsAlias(stFile)))
            pclVFerme(stFile.pszText);
}

void CContext::__xVFermeAllTableCS(const CDescriptionArray& clFiles) {
    std::list<CGroupedRequest> aclRequests;
    for (const _stTABLEDESCRIPTION& stFile : clFiles) {
        if (!__bOpenCloseCSList(stFile.pclServer, stFile.pszText)) continue;
        CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(stFile.pszText, false);
        // Also filters out null, which makes the dereference and the cast below valid.
        if (!bClosedWithTheFiles(pclAccess, clFiles.bIsAlias(stFile))) continue;
        // Without a server handle there is nothing for the server to close, so the access is
        // closed on this side and kept out of the request.
        if (pclAccess->dwGetDataAccessServer() == 0)
            static_cast<CDataAccessVXClient*>(pclAccess)->VFermeList();
        else
            CGroupedRequest::s_clOf(aclRequests, *stFile.pclServer).Add(*pclAccess);
    }
    for (CGroupedRequest& clRequest : aclRequests) clRequest.xClose();
}

// Passes the manager's answer straight back, without the command runner that the file methods use.
bool CContext::bCloseDataSource(Text pszName) {
    return m_clTableManager.bCloseDataSource(pszName);
}

bool CContext::bVForceEcriture(Text pszFile) {
    return __bRunCommand(pszFile, shape::NonFatal | shape::Current, [&](CCommand& clCommand) {
        if (bNamesEveryFile(pszFile)) return __xVForceEcritureAllTableOrGroup(nullptr);
        if (CRZDInfoGroupe clGroup; pszFile && m_clTableManager.bIsFileGroupName(pszFile, &clGroup))
            return __xVForceEcritureAllTableOrGroup(&clGroup);

        CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(pszFile);
        // Flushing is done by reopening in the same mode, for local and server files. An open
        // access of another kind is left alone and the command succeeds.
        if (pclAccess && (bOnLocalFiles(*pclAccess) || bOnServer(*pclAccess))) {
            clCommand.SetAccess(pclAccess);
            pclAccess->xReOpenSameMode();
        } else if (!pclAccess && !bTableNameExists(pszFile)) {
            // A name that is no table may still be a query, which needs no flushing. It is an
            // error only if there is no VM data or the VM data does not know it as a query.
            IVMData* piVMData = gpclVXManager->piGetVMData();
            if (!piVMData || piVMData->dwGetNameKind(pszFile) != namekind::Query)
                xThrowError(family::Context, 83, err::FileUnknown, pszFile);
        }
    });
}

void CContext::__xVForceEcritureAllTableOrGroup(CRZDInfoGroupe* pclGroup) {
    CDescriptionArray clFiles(m_clTableManager, pclGroup, true);
    if (!pclGroup) clFiles.xAddAliases(true);
    for (const _stTABLEDESCRIPTION& stFile : clFiles) {
        CDataAccess* pclAccess = xpclGetUserDataAccessIfOpened(stFile.pszText);
        // Files that are not open, or are neither local nor on a server, are passed over without
        // an error.
        if (!pclAccess || !(bOnLocalFiles(*pclAccess) || bOnServer(*pclAccess))) continue;
        pclAccess->xReOpenSameMode();
        // After a run over several files the current access is the last server access reopened;
        // local ones do not change it.
        if (bOnServer(*pclAccess)) __SetCurrentAccess(pclAccess);
    }
}

void CContext::__xForFileOrGroup(Text pszName, CFunctionRef<void(Text)> fnRun) {
    CRZDInfoGroupe clGroup;
    // A null name or one that is no group goes to fnRun unchanged, so fnRun must cope with null.
    if (!pszName || !m_clTableManager.bIsFileGroupName(pszName, &clGroup)) return fnRun(pszName);
    // The temporary array lives until the loop ends, so the names stay valid during the calls. An
    // exception from fnRun leaves the remaining files of the group untouched.
    for (const _stTABLEDESCRIPTION& stFile : CDescriptionArray(m_clTableManager, &clGroup, true)) fnRun(stFile.pszText);
}
