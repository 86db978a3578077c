/*
 * Keeps the SQL connections of a program and the named queries run on each one, either on the
 * engine's own files or on another database through the table manager. The base class holds the
 * identity, the last error and the query list, while its two derived classes supply opening,
 * closing, listings, transactions and the creation of queries. A native connection builds its
 * description when it opens, and its later operations go through that description. Connections
 * share numbered ids counted by the global manager, so construction, copying and destruction must
 * keep those references balanced. Errors kept in a connection reach the program through the
 * context's SQL variables.
 */
#include "native/SQLConnexion.h"

#include <algorithm>

#include "analysis/TableDesc.h"
#include "base/Messages.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/XError.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "context/StateVariables.h"
#include "host/NADriver.h"
#include "items/Item.h"
#include "native/NAVXConnectionDescription.h"
#include "native/SQLManager.h"
#include "native/SQLRequete.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

// One type for each line, its name and its code parted by a tab. The codes belong to the same set
// that nGetODBCTypeFromVXTYPES answers: INTEGER is 12 here, and storage type 5 gives 12 there.
constexpr const char* pszFormatsVX =
    "CHAR\t9\r\nVARCHAR\t20\r\nDOUBLE\t16\r\nINTEGER\t12\r\nSMALLINT\t13\r\nTINYINT\t2\r\nBIGINT\t3\r\nREAL\t15\r\n"
    "DATE\t17\r\nTIME\t18\r\n";

// The kinds of a native-access listing.
constexpr uint32_t nListTables = 512;
constexpr uint32_t nListViews = 1024;
constexpr uint32_t nListSystemTables = 2048;
// A flag added to one of the kinds above, so a detailed listing of tables asks for 512 | 0x80,
// which is 640.
constexpr uint32_t nListDetail = 0x80;
constexpr uint32_t dwListOwnFiles = 256;

// The database types whose native drivers list their data sources.
constexpr int32_t eTypeSQLServer = 2;
constexpr int32_t eTypeOracle = 3;
constexpr int32_t eTypeOracleLite = 15;
constexpr int32_t eTypeSQLServerMobile = 16;

// The separator goes in front of every line but the first, so the text has none at its end. Since
// it depends on what psOut already holds, several listers can add to the same text one after the
// other.
void AddLine(CTString* psOut, const char* pszLine) {
    if (!psOut->bEstVide()) psOut->Add("\r\n");
    psOut->Add(pszLine);
}

/// Each "\r\n"-separated name as "name\t\t\tkind".
void AddDetailedNames(CTString* psOut, const char* pszNames, const char* pszKind) {
    // A null list counts as an empty one and adds nothing.
    std::string_view svNames = pszNames ? pszNames : "";
    while (!svNames.empty()) {
        const size_t nEnd = svNames.find("\r\n");
        const std::string sName(svNames.substr(0, nEnd));
        // The step of 2 passes over the separator. For the last name find() gives npos, substr(0,
        // npos) has then taken all that was left, and the empty view ends the loop.
        svNames = nEnd == std::string_view::npos ? std::string_view() : svNames.substr(nEnd + 2);
        // A separator at the end of the list, or two in a row, gives an empty name, which must not
        // become a line holding just a kind.
        if (sName.empty()) continue;
        AddLine(psOut, (sName + "\t\t\t" + pszKind).c_str());
    }
}

}  // namespace

// ---- The base

CSQLConnexion::CSQLConnexion(const char* pszSource, const char* pszUser, const char* pszPassword, eTypeBase eType)
    : m_eTypeBase(eType), m_sSource(pszSource), m_sUser(pszUser), m_sPassword(pszPassword) {}

// The queries go first, while the connection's id is still held. The derived destructor has
// already run by then, so a query that is being destroyed must not count on the derived part of
// its connection.
CSQLConnexion::~CSQLConnexion() {
    bSupprimeToutRequete();
    if (m_nId > 0) gpclVXManager->ReleaseSQLConnexionRef(m_nId);
}

// Passing -1 asks for a new id, whereas _CopyBase passes an existing id to add a reference to it.
int32_t CSQLConnexion::_vnGenerateIdConnexion() {
    return gpclVXManager->xnAddSQLConnexionRef(-1);
}

void CSQLConnexion::SetTypeBase(eTypeBase eType) {
    m_eTypeBase = eType;
    if (eType == TypeVX) m_nId = nIdVX;
}

void CSQLConnexion::ResetError() {
    m_sErrorCode.Vide();
    m_sErrorMessage.Vide();
}

void CSQLConnexion::SetErrorFromCXError(const CXError& clError) {
    CTString sMessage(clError.pszGetUserMessage());
    // The system's part is added only when there is one and its caption can be loaded. Otherwise
    // the user message stands alone.
    if (*clError.pszGetSystemErrorMessage()) {
        CTString sCaption;
        if (DLLRES_bLoadString(err::SystemErrorDetails, &sCaption)) {
            sMessage.Add("\r\n");
            sMessage.Add(sCaption);
            sMessage.Add(clError.pszGetSystemErrorMessage());
        }
    }
    m_sErrorMessage = sMessage;
    // The conversion of the code takes a pointer to an error that can be changed, so it works on a
    // copy and leaves the caller's const error alone.
    CXError clCopy(clError);
    m_sErrorCode = std::to_string(__nTransformUserErrorCodeForUser(&clCopy)).c_str();
}

// Copies the state kept by the connection into the context's variables without clearing it, so a
// second call gives the same answer. The query argument plays no part in this version.
bool CSQLConnexion::bSQLInfoGene(CContext* pclContext, CSQLRequete*) {
    _STVARSQLXX_55* pstVariables = pclContext->pstGetVariableSQL55();
    pstVariables->Connexion = nGetIdConnexion();
    pstVariables->Base = CKLDSTR(pszGetTypeName());
    pstVariables->Erreur = CKLDSTR(m_sErrorCode.pszGet());
    pstVariables->MesErreur = CKLDSTR(m_sErrorMessage.pszGet());
    return true;
}

// The base takes no lock and answers 1, as bSQLBloqueRequete does. A connection whose engine can
// lock must override both, as CSQLConnexionNA does.
bool CSQLConnexion::bSQLBloqueTable(int32_t* pnOut, CContext*, const char*) {
    *pnOut = 1;
    return true;
}

bool CSQLConnexion::bSQLBloqueRequete(int32_t* pnOut, CContext*, const char*) {
    *pnOut = 1;
    return true;
}

const char* CSQLConnexion::pszGetTypeName() const {
    return CSQLManager::pszGetTypeBaseName(m_eTypeBase);
}

// Makes the new query the current one. The name is not compared with those already listed, so a
// caller that wants unique names must look first.
CSQLRequete* CSQLConnexion::pclAjouteRequete(const char* pszName) {
    CRef<CSQLRequete> pclQuery = CRef<CSQLRequete>::Adopt(pclCreateRequete(pszName));
    if (!pclQuery) return nullptr;
    // Read before the move, which empties pclQuery. The pointer holds no reference of its own: it
    // stays valid because the list holds the query, so code that removes a query must also reset
    // it.
    m_pclLastQuery = pclQuery.get();
    m_vRequetes.push_back(std::move(pclQuery));
    return m_pclLastQuery;
}

// Gives the first match, ignoring case and accents, or -1, a position that bSupprimeRequete and
// pclGetRequete refuse.
int32_t CSQLConnexion::nGetIndiceRequete(const char* pszName) const {
    for (size_t i = 0; i < m_vRequetes.size(); ++i)
        if (STR_nCompare(m_vRequetes[i]->pszGetNom(), pszName, strmode::IgnoreCaseAndAccents) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

bool CSQLConnexion::bSupprimeRequete(int32_t nPosition) {
    if (nPosition < 0 || nPosition >= nGetNbRequete()) return false;
    // Moved to a local so that the query is let go only on return, when the list and
    // m_pclLastQuery no longer mention it.
    CRef<CSQLRequete> pclGone = std::move(m_vRequetes[static_cast<size_t>(nPosition)]);
    m_vRequetes.erase(m_vRequetes.begin() + nPosition);
    // The newest remaining query becomes current, even when the one removed was not. Removing the
    // first of three makes the third current.
    m_pclLastQuery = m_vRequetes.empty() ? nullptr : m_vRequetes.back().get();
    return true;
}

bool CSQLConnexion::bSupprimeRequete(const char* pszName) {
    return bSupprimeRequete(nGetIndiceRequete(pszName));
}

// Removes from the end, so no element has to shift. Each round takes one query away, which ends
// the loop.
void CSQLConnexion::bSupprimeToutRequete() {
    while (!m_vRequetes.empty()) bSupprimeRequete(nGetNbRequete() - 1);
}

CSQLRequete* CSQLConnexion::pclGetRequete(int32_t nPosition) {
    return nPosition >= 0 && nPosition < nGetNbRequete() ? m_vRequetes[static_cast<size_t>(nPosition)].get() : nullptr;
}

CSQLRequete* CSQLConnexion::pclGetRequete(const char* pszName) {
    // The current query is tried before the list. With two queries of the same name, the current
    // one is found here if it bears that name, while a search by index alone gives the older.
    if (m_pclLastQuery && STR_nCompare(m_pclLastQuery->pszGetNom(), pszName, strmode::IgnoreCaseAndAccents) == 0)
        return m_pclLastQuery;
    return pclGetRequete(nGetIndiceRequete(pszName));
}

// Expects a bare kind. With the detail flag still in it, a view would match neither test and be
// called "TABLE".
const char* CSQLConnexion::pszToStringVLSTMode(uint32_t nKind) {
    if (nKind == nListViews) return "VIEW";
    if (nKind == nListSystemTables) return "SYSTEM TABLE";
    return "TABLE";
}

int32_t CSQLConnexion::nGetODBCTypeFromVXTYPES(int32_t nStorageType, const char* pszSourceType) {
    // Storage type 2 is refined by the source's own name for the type before the switch.
    // "adDBDate" turns it into 14, which gives 17, and "adDBTimeStamp" into 34, which gives 19.
    // With another name, or a null one, it stays 2 and falls to the default, 9.
    if (nStorageType == 2 && pszSourceType) {
        if (strcmp(pszSourceType, "adDBTime") == 0) nStorageType = 11;
        if (strcmp(pszSourceType, "adDBDate") == 0 || strcmp(pszSourceType, "adDate") == 0) nStorageType = 14;
        if (strcmp(pszSourceType, "adDBTimeStamp") == 0) nStorageType = 34;
    }
    switch (nStorageType) {
    case 3: return 13;
    case 4: return 2;
    case 5:
    case 8:
    case 9:
    case 26:
    case 33:
    case 38: return 12;
    case 6: return 14;
    case 7:
    case 13:
    case 17: return 15;
    case 10:
    case 14: return 17;
    case 11: return 18;
    case 15:
    case 29: return 7;
    case 16: return 4;
    case 18:
    case 23:
    case 28:
    case 30: return 6;
    case 24:
    case 25:
    case 27:
    case 35: return 3;
    case 34: return 19;
    case 37: return 1;
    case 39: return 0;
    case 40: return -2;
    case 41: return 11;
    default: return 9;
    }
}

// Takes the codes answered by nGetODBCTypeFromVXTYPES, not storage types: 12 gives "N", while 9,
// 17 and the codes of zero or less give "T".
const char* CSQLConnexion::pszGetLettersFromODBCType(int32_t nCode) {
    return (nCode >= 1 && nCode <= 6) || (nCode >= 10 && nCode <= 16) ? "N" : "T";
}

// A null description is no failure: it gives an empty text and true. The text is a new string that
// passes to the caller.
bool CSQLConnexion::bSQLColonneFromTableDesc(char** ppszOut, const CTableDesc* pclDesc, bool bDetailed) {
    CTString sText;
    if (pclDesc) {
        for (uint32_t i = 0; i < pclDesc->nGetNumItems(); ++i) {
            const CItem* pclItem = pclDesc->pclGetItem(i);
            CTString sLine(pclItem->pszGetName());
            if (bDetailed) {
                // A detailed line is the name, the letter, the code and the size, parted by tabs.
                // An item QTY of storage type 5 and useful size 4 gives "QTY", "N", "12" and "4".
                const int32_t nCode =
                    nGetODBCTypeFromVXTYPES(static_cast<int32_t>(pclItem->eGetAnalysisType()), pclItem->pszGetDBType());
                sLine.AddPrintf("\t%s\t%d\t%d", pszGetLettersFromODBCType(nCode), nCode,
                                static_cast<int32_t>(pclItem->nGetUsefulSize()));
            }
            AddLine(&sText, sLine.pszGet());
        }
    }
    *ppszOut = STR_xpszCreate(sText.pszGet());
    return true;
}

void CSQLConnexion::_CopyBase(CContext* pclContext, const CSQLConnexion& clSource, CHashTableBounce* pclMap,
                              ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before the queries are copied, so that a reference back to this connection met on
    // the way resolves to this copy and does not start another.
    xRegisterCopy(pclMap, &clSource, this);
    m_nId = clSource.m_nId;
    // The copy bears the same id as its source and takes a reference of its own, which its
    // destructor gives back. Without it, the first of the two to end would release the id for
    // both.
    if (m_nId > 0) gpclVXManager->xnAddSQLConnexionRef(m_nId);
    m_eTypeBase = clSource.m_eTypeBase;
    m_sSource = clSource.m_sSource;
    m_sUser = clSource.m_sUser;
    m_sPassword = clSource.m_sPassword;
    m_sErrorCode = clSource.m_sErrorCode;
    m_sErrorMessage = clSource.m_sErrorMessage;
    m_bOpened = clSource.m_bOpened;
    CSQLRequete::xCopyArrayCSQLRequete(pclContext, &m_vRequetes, clSource.m_vRequetes, pclMap, piInfo, dwOptions);
    // The source's pointer designates a query of the source, so it must not be taken over. Until a
    // query is added or removed, a search by name goes through the list.
    m_pclLastQuery = nullptr;
}

void CSQLConnexion::xCopyArrayCSQLConnexion(CContext* pclContext, std::vector<CRef<CSQLConnexion>>* pvTarget,
                                            const std::vector<CRef<CSQLConnexion>>& vSource, CHashTableBounce* pclMap,
                                            ICopyContextInfo* piInfo, uint32_t dwOptions) {
    for (const CRef<CSQLConnexion>& pclSource : vSource) {
        // A connection already copied under this map is shared, which adds a reference. A new copy
        // arrives with one reference, which Adopt takes over without adding another.
        if (CSQLConnexion* pclCopy = pclFindCopy(pclMap, pclSource.get()))
            pvTarget->push_back(CRef<CSQLConnexion>::Share(pclCopy));
        else
            pvTarget->push_back(
                CRef<CSQLConnexion>::Adopt(pclSource->vxpclCopyContext(pclContext, pclMap, piInfo, dwOptions)));
    }
}

// ---- The engine's own files

CSQLConnexionVX::CSQLConnexionVX(const char* pszSource, const char* pszUser, const char* pszPassword)
    : CSQLConnexion(pszSource, pszUser, pszPassword, TypeVX) {}

bool CSQLConnexionVX::_bOuvreConnexion(CContext* pclContext) {
    pclContext->xVOuvreAnalyse(m_sSource.pszGet(), m_sPassword.pszGet(), 0);
    // Set after the call, so an exception while opening does not mark the connection as open.
    m_bOpened = 1;
    return true;
}

bool CSQLConnexionVX::_bFermeConnexion(CContext* pclContext) {
    // Cleared first: the connection counts as closed even when bVFermeAnalyse answers false.
    m_bOpened = 0;
    return pclContext->bVFermeAnalyse();
}

bool CSQLConnexionVX::bSQLListeTables(CContext* pclContext, char** ppszOut, bool bDetailed, bool) {
    if (!bDetailed) return pclContext->bVListeFichier(ppszOut, dwListOwnFiles);
    char* pszNames = nullptr;
    const bool bListed = pclContext->bVListeFichier(&pszNames, dwListOwnFiles);
    if (!bListed && pszNames) {
        pclContext->FreeMemory(reinterpret_cast<void**>(&pszNames));
        return false;
    }
    CTString sText;
    AddDetailedNames(&sText, pszNames, "TABLE");
    if (pszNames) pclContext->FreeMemory(reinterpret_cast<void**>(&pszNames));
    *ppszOut = STR_xpszCreate(sText.pszGet());
    return true;
}

bool CSQLConnexionVX::bSQLColonne(CContext* pclContext, char** ppszOut, const char* pszTable, bool bDetailed) {
    return bSQLColonneFromTableDesc(
        ppszOut, pclContext->pclGetTableManager()->xpclGetTableDesc(pszTable, nullptr, false), bDetailed);
}

CSQLRequete* CSQLConnexionVX::pclCreateRequete(const char* pszName) {
    // Share takes the first reference and pclDetach leaves it with the caller, which matches the
    // Adopt in pclAjouteRequete.
    return CRef<CSQLRequete>::Share(new CSQLRequeteVX(pszName, this)).pclDetach();
}

bool CSQLConnexionVX::bSQLTransaction(int32_t* pnOut, CContext* pclContext, int32_t nOperation) {
    *pnOut = 0;
    bool bDone = false;
    switch (nOperation) {
    case 1: bDone = pclContext->bVTransactionDebut(nullptr, nullptr); break;
    case 2: bDone = pclContext->bVTransactionFin(); break;
    case 3: bDone = pclContext->bVTransactionAnnule(nullptr); break;
    default: break;
    }
    if (bDone) {
        *pnOut = 1;
        return true;
    }
    // The context holds the reason of the refusal. It is kept in the connection, where
    // bSQLInfoGene finds it later.
    SetErrorFromCXError(*pclContext->pclGetError());
    return false;
}

bool CSQLConnexionVX::bSQLFormatColonne(char** ppszOut, CContext*) {
    *ppszOut = STR_xpszCreate(pszFormatsVX);
    return true;
}

CSQLConnexion* CSQLConnexionVX::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRef<CSQLConnexionVX> pclCopy = CRef<CSQLConnexionVX>::Share(new CSQLConnexionVX());
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    return pclCopy.pclDetach();
}

// Answers only a request for the kinds of source, which has a first argument and no second. The
// engine's own files then add one line, the name of their type.
void CSQLConnexionVX::bSQLListeSourceVX(CTString* psOut, const char* pszFirst, const char* pszSecond) {
    if (pszFirst && !pszSecond) AddLine(psOut, CSQLManager::pszGetTypeBaseName(TypeVX));
}

// ---- Through a connection description of the table manager
//
// The description exists only once the connection has opened. A connection that failed stays listed and current, and
// every operation on it answers false: with no description the table manager would take the engine's own files.

CSQLConnexionNA::CSQLConnexionNA(const char* pszSource, const char* pszUser, const char* pszPassword,
                                 const char* pszProvider, eTypeBase eType, const char* pszDatabase,
                                 const char* pszExtendedInfo)
    : CSQLConnexion(pszSource, pszUser, pszPassword, eType),
      m_sDatabase(pszDatabase),
      m_sProvider(pszProvider),
      m_sExtendedInfo(pszExtendedInfo) {
    // The id is taken at construction because opening needs it to name the description.
    m_nId = _vnGenerateIdConnexion();
}

CSQLConnexionNA::~CSQLConnexionNA() {
    if (m_pclDescription) m_pclDescription->dwRelease();
}

void CSQLConnexionNA::_xSetConnexionDescriptionInformation(uint32_t nContext) {
    // A ';' in the database name would add keywords of its own to the extended information.
    if (m_sDatabase.nPos(';') >= 0)
        xThrowError(family::ConnectionDescription, 1, err::InvalidDatabaseName, m_sDatabase.pszGet());
    // The new description is built in a local holder. If a setting below throws, it is released
    // and m_pclDescription still designates the former one.
    CRef<CNAVXConnectionDescription> pclDescription =
        CRef<CNAVXConnectionDescription>::Share(CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
            m_sUser.pszGet(), m_sPassword.pszGet(), m_sSource.pszGet(), m_sDatabase.pszGet(), m_sProvider.pszGet(),
            eACCESS::None, nullptr, 0));
    // Each part brings its own leading ';'. The extended information "A=1" with the database
    // "Sales" gives ";A=1;Initial Catalog=Sales", and with both empty nothing is set.
    CTString sExtended;
    if (!m_sExtendedInfo.bEstVide()) sExtended.AddPrintf(";%s", m_sExtendedInfo.pszGet());
    if (!m_sDatabase.bEstVide()) sExtended.AddPrintf(";%s=%s", "Initial Catalog", m_sDatabase.pszGet());
    if (!sExtended.bEstVide()) pclDescription->xSetConnectionExtendedInfo(sExtended.pszGet());
    // The name comes from the connection's id, "$SQL$7" for the id 7, so connections with
    // different ids get different names.
    pclDescription->xSetConnectionName(nContext, CTStringFormat("$SQL$%d", m_nId).pszGet());
    pclDescription->SetMode(1);
    pclDescription->SetCommandTimeout(0);
    // The former description is let go only now that the new one is complete, so opening again
    // leaves no reference behind.
    if (m_pclDescription) m_pclDescription->dwRelease();
    m_pclDescription = pclDescription.pclDetach();
}

bool CSQLConnexionNA::_bOuvreConnexion(CContext* pclContext) {
    _xSetConnexionDescriptionInformation(pclContext->vnGetContextID());
    pclContext->pclGetTableManager()->xOpenConnection(m_pclDescription, false);
    // Reached only when xOpenConnection has not thrown.
    m_bOpened = 1;
    return true;
}

bool CSQLConnexionNA::_bFermeConnexion(CContext* pclContext) {
    if (m_pclDescription) {
        // The member is emptied before the closing, so a second call finds nothing to close and
        // still answers true. The scope guard gives the reference back even when xCloseConnection
        // throws.
        CNAVXConnectionDescription* pclDescription = std::exchange(m_pclDescription, nullptr);
        const ScopeExit clRelease([&] { pclDescription->dwRelease(); });
        m_bOpened = 0;
        pclContext->pclGetTableManager()->xCloseConnection(pclDescription);
    }
    m_bOpened = 0;
    return true;
}

bool CSQLConnexionNA::bSQLListeTables(CContext* pclContext, char** ppszOut, bool bDetailed, bool bWithoutSystem) {
    if (!m_pclDescription) return false;
    ResetError();
    CTString sText;
    // One request for each kind, in this order, so tables come before views and views before
    // system tables in the result.
    for (const uint32_t nKind : {nListTables, nListViews, nListSystemTables}) {
        if (nKind == nListSystemTables && bWithoutSystem) continue;
        char* pszNames = nullptr;
        // The detail flag goes to the table manager alone. The bare kind is kept for
        // pszToStringVLSTMode, which compares it whole.
        pclContext->pclGetTableManager()->xVListeFichierNA(&pszNames, m_pclDescription,
                                                           nKind | (bDetailed ? nListDetail : 0));
        // Declared inside the loop, so each list is freed before the next is asked for, and also
        // when building the text throws.
        const ScopeExit clFree([&] { STR_Delete(pszNames); });
        if (bDetailed)
            AddDetailedNames(&sText, pszNames, pszToStringVLSTMode(nKind));
        else if (pszNames && *pszNames)
            AddLine(&sText, pszNames);
    }
    *ppszOut = STR_xpszCreate(sText.pszGet());
    return true;
}

bool CSQLConnexionNA::bSQLColonne(CContext* pclContext, char** ppszOut, const char* pszTable, bool bDetailed) {
    if (!m_pclDescription) return false;
    // The holder keeps the new description until its columns have been written out, then releases
    // it.
    CRef<CTableDesc> pclDesc = CRef<CTableDesc>::Share(
        pclContext->pclGetTableManager()->xpclGetNewTableDescFromNativeAccess(pszTable, m_pclDescription));
    return bSQLColonneFromTableDesc(ppszOut, pclDesc.get(), bDetailed);
}

CSQLRequete* CSQLConnexionNA::pclCreateRequete(const char* pszName) {
    return CRef<CSQLRequete>::Share(new CSQLRequeteNA(pszName, this)).pclDetach();
}

bool CSQLConnexionNA::bSQLTransaction(int32_t* pnOut, CContext* pclContext, int32_t nOperation) {
    // Needs an opened connection as well as a description. When it refuses, *pnOut keeps what the
    // caller had put there.
    if (!m_pclDescription || !m_bOpened) return false;
    // The operation goes on with its number unchanged. A failure comes as an exception, so 1 is
    // written only after success.
    pclContext->pclGetTableManager()->xSQLTransaction(nOperation, m_pclDescription);
    *pnOut = 1;
    return true;
}

// The output is nulled before the test, so a caller that frees it after a refusal handles a null
// pointer and not a stale one.
bool CSQLConnexionNA::bSQLFormatColonne(char** ppszOut, CContext* pclContext) {
    *ppszOut = nullptr;
    if (!m_pclDescription) return false;
    pclContext->pclGetTableManager()->xSQLFormatColonne(ppszOut, m_pclDescription, 0);
    return true;
}

// Like bSQLBloqueRequete, answers 0 until the table manager has returned without an exception, so
// a lock that failed is not reported as taken.
bool CSQLConnexionNA::bSQLBloqueTable(int32_t* pnOut, CContext* pclContext, const char* pszTable) {
    *pnOut = 0;
    if (!m_pclDescription) return false;
    pclContext->pclGetTableManager()->xSQLBloqueTable(m_pclDescription, pszTable);
    *pnOut = 1;
    return true;
}

bool CSQLConnexionNA::bSQLBloqueRequete(int32_t* pnOut, CContext* pclContext, const char* pszText) {
    *pnOut = 0;
    if (!m_pclDescription) return false;
    pclContext->pclGetTableManager()->xSQLBloqueRequete(m_pclDescription, 4, CAUStringManip(pszText), "");
    *pnOut = 1;
    return true;
}

CSQLConnexion* CSQLConnexionNA::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRef<CSQLConnexionNA> pclCopy = CRef<CSQLConnexionNA>::Share(new CSQLConnexionNA());
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    pclCopy->m_sDatabase = m_sDatabase;
    pclCopy->m_sProvider = m_sProvider;
    pclCopy->m_sExtendedInfo = m_sExtendedInfo;
    if (m_pclDescription) {
        CNAVXConnectionDescription* pclDescription =
            xpclCopyOf(m_pclDescription, pclContext, pclMap, piInfo, dwOptions);
        // The copied connection needs a reference of its own, as its destructor and its closing
        // each release the one they find. A null copy simply leaves it without a description.
        if (pclDescription) pclDescription->dwAddRef();
        pclCopy->m_pclDescription = pclDescription;
    }
    return pclCopy.pclDetach();
}

// With a first argument alone, lists the kinds of database whose native library is present. In the
// other cases it lists the data sources of the type named by pszSecond.
void CSQLConnexionNA::bSQLListeSourceNA(CTString* psOut, const char* pszFirst, const char* pszSecond) {
    if (pszFirst && !pszSecond) {
        // Starts at 1, so row 0 of the table is not offered. A row without a library number is
        // passed over before its presence is tested.
        for (eTypeBase eType = 1; eType < CSQLManager::gnTaille_gstSQLConInfo; ++eType) {
            const CSQLManager::stSQLCONINFO& stRow = CSQLManager::gstSQLConInfo[eType];
            if ((stRow.nKind == 2 || stRow.nKind == 3) && stRow.nLibrary != 0 &&
                gpclVXManager->bDLLNAPresente(stRow.nLibrary, ""))
                AddLine(psOut, stRow.pszName);
        }
        return;
    }
    _ListeAllSourceByNA(psOut, pszSecond);
}

void CSQLConnexionNA::_ListeAllSourceByNA(CTString* psOut, const char* pszType) {
    struct stLister {
        ePROVIDER eProvider;
        const uint32_t* pdwCompatibility;  ///< what the provider's library answered when it was loaded
        uint32_t dwMinimum;                ///< below which the library cannot list its sources
    };
    // Oracle Lite's and SQL Server Mobile's libraries list theirs only when they answer the largest number.
    const stLister stOracle{ePROVIDER::Oracle, &gnIDORA, 5};
    const stLister stOracleLite{ePROVIDER::OracleLite, &gnIDOLITE, UINT32_MAX};
    const stLister stSQLServer{ePROVIDER::SQLServer, &gnIDSQLS, 2};
    const stLister stSQLServerMobile{ePROVIDER::SQLServerMobile, &gnIDSSCE, UINT32_MAX};
    const auto ListFrom = [&](const stLister& stFrom, bool bAll) {
        _ListeSourceByNA(stFrom.eProvider, psOut, bAll, stFrom.pdwCompatibility, stFrom.dwMinimum);
    };
    switch (CSQLManager::eGetTypeBaseByString(pszType)) {
    // A type name that resolves to 0 asks the four providers in turn, with bAll set. A type that
    // has no lister here adds nothing.
    case 0:
        for (const stLister& stFrom : {stOracle, stOracleLite, stSQLServer, stSQLServerMobile}) ListFrom(stFrom, true);
        break;
    case eTypeOracle: ListFrom(stOracle, false); break;
    case eTypeOracleLite: ListFrom(stOracleLite, false); break;
    case eTypeSQLServer: ListFrom(stSQLServer, false); break;
    case eTypeSQLServerMobile: ListFrom(stSQLServerMobile, false); break;
    default: break;
    }
}

void CSQLConnexionNA::_ListeSourceByNA(ePROVIDER eProvider, CTString* psOut, bool bAll,
                                       const uint32_t* pdwCompatibility, uint32_t dwMinimum) {
    CDriverRef piDriver;
    try {
        piDriver.reset(gpclVXManager->xpiGetDriver(eProvider));
    } catch (const CXError&) {
        // A provider whose library is absent has nothing to list.
        return;
    }
    // Read after the driver has been obtained, since the number is the library's answer on
    // loading. With a minimum of 5, an answer of 4 stops here and 5 goes on. With UINT32_MAX only
    // that exact value passes.
    if (*pdwCompatibility < dwMinimum) return;
    CAny clSources;
    if (!piDriver->bListDataSources(&clSources, bAll)) return;
    // The driver may answer in another type, which is converted in place. When that fails the
    // provider adds nothing, and the others are still asked.
    if (clSources.wGetType() != type::AnsiString && clSources.nCastTo(type::AnsiString) != result::Ok) return;
    const std::string sSources(clSources.clGetDSTR().svGetBytes());
    // The sources are added as one block, just as the driver separated them. An empty answer is
    // skipped, as it would otherwise leave a lone separator in the list.
    if (!sSources.empty()) AddLine(psOut, sSources.c_str());
}
