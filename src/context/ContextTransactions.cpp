// Transactions: the local files through the transaction library, the database servers through the table manager.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "access/DataAccess.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/Capabilities.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "host/Services.h"
#include "host/VXTransaction.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"

namespace {

// The places that the debug text of a failure names.
constexpr uint32_t SiteInterfaceForInterrupted = 22;
// The numbers differ from one another, so the debug text tells which call to the library failed.
constexpr uint32_t SiteInterfaceForStart = 24;
constexpr uint32_t SiteInterfaceForCancel = 26;
constexpr uint32_t SiteCancelByFilesRefused = 71;
constexpr uint32_t SiteStartRefused = 72;
constexpr uint32_t SiteValidateRefused = 73;
constexpr uint32_t SiteLocalSideLost = 74;
constexpr uint32_t SiteCancelRefused = 82;

// Counts the closing zero, so a station name has room for 1024 characters.
constexpr uint32_t nStationSize = 1025;
/// The provider name under which VTransactionAnnule names the local files.
constexpr const char* pszLocalProvider = "TavrinVX7";

// Lets a unique_ptr give a temporary interface back to the manager on every way out, a throw
// included.
struct stRELEASETRANSACTION {
    void operator()(IVXTransaction* piTransaction) const {
        gpclVXManager->FreeTRSInterface(service::Transaction, piTransaction);
    }
};
using TransactionPtr = std::unique_ptr<IVXTransaction, stRELEASETRANSACTION>;

void AddSite(CXError& clError, uint32_t nSite) {
    clError.AddDebugMessageNoFormat(CInternalErrorText(family::Context, nSite).pszGet());
}

/// A copy of the library's reason for its last refusal, which the object loses at its release.
CXError clLibraryError(IVXTransaction* piTransaction, uint32_t nSite) {
    const CXError* pclError = piTransaction->pclGetLastError();
    // A refusal without a recorded reason still gives a real error, built from the site number.
    CXError clError = pclError && pclError->bIsError() ? *pclError : clMakeInternalError(family::Context, nSite);
    AddSite(clError, nSite);
    return clError;
}

}  // namespace

// Gives an interface that the caller must release, or throws; it does not return null.
IVXTransaction* CContext::__xpiNewTransaction(uint32_t nSite) {
    CXError clError;
    IVXTransaction* piTransaction = gpclVXManager->pGetTRSInterface(service::Transaction, &clError);
    if (piTransaction && !clError.bIsError()) return piTransaction;
    // The manager can hand back an interface and an error together. That interface is of no use
    // and is freed before the throw.
    if (piTransaction) gpclVXManager->FreeTRSInterface(service::Transaction, piTransaction);
    if (!clError.bIsError()) clError = clMakeInternalError(family::Context, nSite);
    AddSite(clError, nSite);
    throw clError;
}

void CContext::__ReleaseTransaction() {
    // The member is emptied before the interface is freed, so nothing that runs during the release
    // finds the old pointer.
    gpclVXManager->FreeTRSInterface(service::Transaction, std::exchange(m_piTransaction, nullptr));
}

// Holds one reference for each table in the list, however often the table is passed in.
// __ReleaseTransactionTables gives back exactly that one.
void CContext::KeepTableForTransaction(CTable* pclTable) {
    if (std::find(m_apclTransactionTables.begin(), m_apclTransactionTables.end(), pclTable) !=
        m_apclTransactionTables.end())
        return;
    // Room is made before the reference is taken: push_back then has nothing to allocate, and a
    // lack of memory cannot leave a reference without its entry.
    m_apclTransactionTables.reserve(m_apclTransactionTables.size() + 1);
    gpclVXManager->AddRefVXManager(pclTable);
    m_apclTransactionTables.push_back(pclTable);
}

void CContext::__ReleaseTransactionTables() {
    // The list is detached first, so the member is already empty while the tables are released.
    for (CTable* pclTable : std::exchange(m_apclTransactionTables, {})) gpclVXManager->bReleaseTable(pclTable);
}

// Leaves m_piTransaction set only if the library accepted the start. Other methods rely on this: a
// null pointer means that there is no local side to validate or cancel directly.
void CContext::__xStartTransactionISAM(Text pszText, Text pszFiles) {
    m_piTransaction = __xpiNewTransaction(SiteInterfaceForStart);
    m_piTransaction->SetStation(pszGetVPoste());
    if (m_piTransaction->bStart(this, pszText, pszFiles, 0)) return;
    // The reason is copied before the release, because it belongs to the object about to be freed.
    const CXError clError = clLibraryError(m_piTransaction, SiteStartRefused);
    __ReleaseTransaction();
    throw clError;
}

// Starts the local side, then the CS servers, then the NA ones. Each stage that succeeds sets up
// its own undoing, so a later failure unwinds them in reverse order.
bool CContext::bVTransactionDebut(Text pszText, Text pszFiles) {
    return __bRunCommand([&] {
        if (m_bTransactionInProgress) xThrowError(family::Context, 70, err::TransactionAlreadyOpen);
        // Kept for the life of the transaction: the rollback on the servers reads it back through
        // pszGetTRSFileList.
        m_pszTRSFileList = COptionalText(pszFiles);
        const ScopeFail clForgetList([&] { m_pszTRSFileList = COptionalText(); });
        __xStartTransactionISAM(pszText, pszFiles);
        {
            // The local transaction has changed nothing yet: ending it is all there is to undo.
            const ScopeFail clEndLocal([&] {
                // The flag is up only while the library ends the transaction, and is lowered by
                // hand since this guard is not covered by another.
                m_bUnvalidateOrValidateTransactionInProgress = true;
                m_piTransaction->bValidate(0);
                __ReleaseTransaction();
                m_bUnvalidateOrValidateTransactionInProgress = false;
            });
            m_clTableManager.xStartTransactionCS();
            // Set once the CS start has succeeded, so it acts only when the NA start fails. In
            // that case the CS servers are rolled back, the local side is ended and the file list
            // is forgotten, in that order.
            const ScopeFail clEndServers([&] { m_clTableManager.xRollBackTransactionCS(pszGetTRSFileList()); });
            m_clTableManager.xStartTransactionNA();
        }
        // Reached only when all three sides have started; a failed start leaves it false and
        // another can be tried.
        m_bTransactionInProgress = true;
    });
}

// The servers commit first and the local side is validated last, so the local changes can still be
// cancelled if a server fails.
bool CContext::bVTransactionFin() {
    return __bRunCommand([&] {
        const ScopeExit clEnded([&] { m_bUnvalidateOrValidateTransactionInProgress = false; });
        // Ending with no transaction open is not an error and does nothing.
        if (!m_bTransactionInProgress) return;
        // A cancel that failed at level 3 took the local side: only VTransactionAnnule can end this one now.
        if (!m_piTransaction) throw clMakeInternalError(family::Context, SiteLocalSideLost);

        const auto CancelLocalSide = [&] {
            try {
                // No file list is needed: the local side was checked above, so the cancel goes
                // through the open interface and does not look at this argument.
                __xCancelTransactionISAM(nullptr);
            } catch (...) {
                // The servers' failure is the one to report.
            }
        };
        try {
            m_clTableManager.xCommitTransactionCS();
            m_clTableManager.xCommitTransactionNA();
        } catch (const CXError& clError) {
            // A lesser error leaves the local side open, so the program can try the end again or
            // cancel. A fatal one, or an exception of another type, cancels the local files at
            // once.
            if (clError.eGetErrorLevel() == eERRORLEVEL::Fatal) CancelLocalSide();
            throw;
        } catch (...) {
            CancelLocalSide();
            throw;
        }

        m_bUnvalidateOrValidateTransactionInProgress = true;
        // Throws before any state is cleared: the interface, the file list and the flag stay as
        // they were for a cancel to use.
        if (!m_piTransaction->bValidate(0)) throw clLibraryError(m_piTransaction, SiteValidateRefused);
        __ReleaseTransaction();
        m_pszTRSFileList = COptionalText();
        m_bTransactionInProgress = false;
        __ReleaseTransactionTables();
    });
}

// With a transaction open, rolls back the servers of this context. With none, it clears up the
// interrupted transactions instead.
void CContext::__xCancelTransactionCS() {
    if (m_bTransactionInProgress) {
        CClosingSteps clSteps;
        // A failure here is put aside so that the CS servers are still rolled back, and is thrown
        // afterwards.
        clSteps.Run([&] { m_clTableManager.xRollBackTransactionNA(); });
        m_clTableManager.xRollBackTransactionCS(pszGetTRSFileList());
        clSteps.xThrowFirstFailure();
    } else
        m_clTableManager.xRollBackAllInterruptedTransactionCS();
}

// Cancels through the open interface if there is one, otherwise by the list of files. When it
// throws, the flag stays up, so each caller holds a guard that lowers it.
void CContext::__xCancelTransactionISAM(Text pszFiles) {
    m_bUnvalidateOrValidateTransactionInProgress = true;
    if (m_piTransaction) {
        // After a refusal that is not fatal the interface is kept, and the next cancel asks it
        // again.
        if (!m_piTransaction->bCancel(0)) {
            const CXError clError = clLibraryError(m_piTransaction, SiteCancelRefused);
            // The library gives up: what is left is undone by files.
            if (clError.eGetErrorLevel() == eERRORLEVEL::Fatal) __ReleaseTransaction();
            throw clError;
        }
        __ReleaseTransaction();
    } else {
        // A temporary interface, not stored in the member. The error below is copied from it
        // before the throw releases it.
        const TransactionPtr piTransaction(__xpiNewTransaction(SiteInterfaceForCancel));
        piTransaction->SetStation(pszGetVPoste());
        if (!piTransaction->bCancelByFiles(this, pszFiles))
            throw clLibraryError(piTransaction.get(), SiteCancelByFilesRefused);
    }
    m_bUnvalidateOrValidateTransactionInProgress = false;
}

// The servers come first. If they or the local side throw, the transaction still counts as open
// and its tables stay held, so the cancel can be repeated; the state is cleared once both are
// done.
bool CContext::bVTransactionAnnule(Text pszFiles) {
    return __bRunCommand([&] {
        const ScopeExit clEnded([&] { m_bUnvalidateOrValidateTransactionInProgress = false; });
        __xCancelTransactionCS();
        __xCancelTransactionISAM(pszFiles);
        m_pszTRSFileList = COptionalText();
        m_bTransactionInProgress = false;
        __ReleaseTransactionTables();
    });
}

// The first text can be a connection or a list of files, and the second is read accordingly: a
// database in the first case, a provider or connection in the second.
bool CContext::bVTransactionAnnuleCnx(Text pszFirst, Text pszSecond) {
    CRef<CNAVXConnectionDescription> pclDescription;
    if (pszFirst && *pszFirst) {
        try {
            pclDescription = CRef<CNAVXConnectionDescription>::Share(
                m_clTableManager.xpclGetNewConnexionDescription(pszFirst, false));
        } catch (...) {
            // The text is then a list of files.
        }
    }
    // The description only settles which case applies; the connection itself is fetched by name.
    if (pclDescription) {
        return __bRunCommand([&] {
            const ScopeExit clEnded([&] { m_bUnvalidateOrValidateTransactionInProgress = false; });
            CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnectionCS(pszFirst);
            if (!pclConnection->bIsFoncSupported(eFONC_CS::RollBackOnDatabase))
                xThrowError(family::Context, 113, err::ServerLacksFunction,
                            pclConnection->pclGetConnectionDescription()->pszGetConnectionDefaultDataBase());
            pclConnection->xRollBackAllInterruptedTransactionCSOnDatabase(this, pszSecond);
        });
    }
    // While a transaction is open the second text is ignored and the whole transaction is
    // cancelled. The branch below therefore deals only with interrupted ones.
    if (!pszSecond || !*pszSecond || m_bTransactionInProgress) return bVTransactionAnnule(pszFirst);
    return __bRunCommand([&] {
        const ScopeExit clEnded([&] { m_bUnvalidateOrValidateTransactionInProgress = false; });
        // The first text is of use only for the local files, as their list. For a connection,
        // everything interrupted on it is rolled back.
        if (STR_nCmpLogiqueAnsiFast(pszSecond, pszLocalProvider) == 0) return __xCancelTransactionISAM(pszFirst);
        m_clTableManager.xpclGetConnectionCS(pszSecond)->xRollBackAllInterruptedTransactionCS(this);
    });
}

bool CContext::bVTransactionAnnuleID(Text pszConnection, uint32_t dwTransaction) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnectionCS(pszConnection);
        const char* pszDatabase = pclConnection->pclGetConnectionDescription()->pszGetConnectionDefaultDataBase();
        // Asked before the request is sent, so a server without the function gives a clear error
        // naming its database.
        if (!pclConnection->bIsFoncSupported(eFONC_CS::TransactionAdministration))
            xThrowError(family::Context, 90, err::ServerLacksFunction, pszDatabase);
        CSerialiseClientServeur clBody;
        // The request is an argument of xdwCheck, so it has run and had the use of clBody before
        // the check looks at its result.
        clBody.xdwCheck(pclConnection->pclGetVXClient()->dwRollBackTransactionID(pclConnection, m_nContextID,
                                                                                 dwTransaction, &clBody),
                        pclConnection->pclGetVXClient(), pszDatabase);
    });
}

bool CContext::bVTransactionListe(char** ppszResult, Text pszConnection) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        const ScopeExit clEnded([&] { m_bUnvalidateOrValidateTransactionInProgress = false; });
        CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnectionCS(pszConnection);
        const char* pszDatabase = pclConnection->pclGetConnectionDescription()->pszGetConnectionDefaultDataBase();
        if (!pclConnection->bIsFoncSupported(eFONC_CS::TransactionAdministration))
            xThrowError(family::Context, 116, err::ServerLacksFunction, pszDatabase);
        CSerialiseClientServeur clBody;
        // The request receives the caller's ppszResult directly; the check that follows is what
        // turns a failure into an error.
        clBody.xdwCheck(
            pclConnection->pclGetVXClient()->dwListeTransaction(pclConnection, m_nContextID, ppszResult, &clBody),
            pclConnection->pclGetVXClient(), pszDatabase);
    });
}

bool CContext::__xbVTransactionInterrompueISAM(Text pszFiles) {
    TransactionPtr piTemporary;
    IVXTransaction* piTransaction = m_piTransaction;
    // An open transaction's interface is borrowed. Otherwise a temporary one is made, which
    // piTemporary frees on leaving.
    if (!piTransaction) {
        piTemporary.reset(__xpiNewTransaction(SiteInterfaceForInterrupted));
        piTransaction = piTemporary.get();
    }
    char szStation[nStationSize] = {};
    m_nVTrsIDInterne = piTransaction->nGetInterrupted(this, pszFiles, szStation, nStationSize);
    // Guarantees an end to the text even if the library filled the whole buffer.
    szStation[nStationSize - 1] = '\0';
    // -1 means that none was found. The station is then emptied, so an earlier answer does not
    // linger.
    m_sVTrsPoste = CKLDSTR(m_nVTrsIDInterne != -1 ? szStation : "");
    return m_nVTrsIDInterne != -1;
}

// The servers are asked first, and the local files only if those report nothing. The local search
// sets the identifier and the station but leaves the application and machine names alone.
bool CContext::bVTransactionInterrompue(Text pszFiles) {
    return __bRunCommand([&] {
        uint32_t dwTransaction = CNAVXConnection::NoTransaction;
        if (m_clTableManager.xbInterruptedTransactionCS(&dwTransaction, &m_sVTrsPoste, &m_sVTrsNomApplication,
                                                        &m_sVTrsNomMachine)) {
            // The member is signed, so an identifier above 2147483647 reads as negative; a cast
            // back to uint32_t restores it.
            m_nVTrsIDInterne = static_cast<int32_t>(dwTransaction);
            return true;
        }
        return __xbVTransactionInterrompueISAM(pszFiles);
    });
}

bool CContext::bVTransactionLibere(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Write, shape::Full,
                          [&](CDataAccess& clAccess) { clAccess.xVTransactionLibere(); });
}

bool CContext::bVGereTransaction(Text pszFile, int32_t bActive) {
    return __bRunCommand([&] {
        // The cast catches negative values in the same test: -1 becomes 4294967295. Only 0 and 1
        // pass.
        if (static_cast<uint32_t>(bActive) > 1) xThrowError(family::Options, 18, err::InvalidOption);
        m_clTableManager.nSetStatus(pszFile, eSTATUS::Transaction, bActive);
    });
}

// The new name goes to the servers and to a local transaction already open. Later local ones take
// it from pszGetVPoste when their interface is made.
bool CContext::bVPosteTrs(Text pszStation) {
    return __bRunCommand([&] {
        m_sPoste = CKLDSTR(pszStation ? pszStation : "");
        m_clTableManager.VPosteCS(pszGetVPoste());
        if (m_piTransaction) m_piTransaction->SetStation(pszGetVPoste());
    });
}

bool CContext::bVPoste(uint32_t nStation) {
    char szStation[16];
    // Printed as signed: 4294967295 gives "-1". The longest result, "-2147483648", needs 12
    // characters with its end and fits.
    std::snprintf(szStation, sizeof szStation, "%d", static_cast<int32_t>(nStation));
    return bVPosteTrs(szStation);
}
