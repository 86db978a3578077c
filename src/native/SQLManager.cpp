/*
 * Holds the connections and named queries of one context and routes SQL calls to them. A call
 * either names a query, which _xpclGetRequete looks up, or goes to the current connection.
 * bSQLConnecte works out the engine type, builds the matching connection from gstSQLConInfo and
 * makes it current; xbSQLExec then adds a query to that connection and to the manager's own list.
 * A query is therefore held in two lists, and bSQLFerme takes it out of both. m_pclCurrent and
 * m_pclLastFound are plain pointers into these lists and must be reset when what they point to
 * leaves.
 */
#include "native/SQLManager.h"

#include "access/DataAccess.h"
#include "base/Ansi.h"
#include "base/DiskFile.h"
#include "base/RZFile.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "host/CollecteurTopo.h"
#include "host/VM.h"
#include "native/NAVXConnectionDescription.h"
#include "native/SQLConnexion.h"
#include "native/SQLConnexionNatif.h"
#include "native/SQLConnexionODBC.h"
#include "native/SQLRequete.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/KLMemoImage.h"

// A row's position is its type number, so rows cannot be moved: "MySQL" is row 9 and
// _bDetermineTypeBase writes 9. The second column selects the connection class, and None makes
// pclCreateConnexion return null. A provider given here overrides the caller's; nullptr lets the
// caller's through.
const CSQLManager::stSQLCONINFO CSQLManager::gstSQLConInfo[gnTaille_gstSQLConInfo] = {
    {"", None, 0, nullptr},
    {"Vardex", VX, 0, "TavrinVX7"},
    {"SQL Server", NA, 57, "TavrinSQLServer"},
    {"Oracle", NA, 15, "TavrinOracle"},
    {"Access", Natif, 0, "Microsoft.Jet.OLEDB.4.0"},
    {"ODBC", ODBC, 0, nullptr},
    {"OLEDB", Natif, 17, nullptr},
    {"AS400", NA, 101, "TavrinAS400"},
    {"Natif non défini"_ansi, None, 0, nullptr},
    {"MySQL", Natif, 32, "TavrinMySQL"},
    {"Informix", Natif, 33, "TavrinInformix"},
    {"Sybase", NA, 35, "TavrinSybase"},
    {"DB2", Natif, 34, "TavrinDB2"},
    {"Progress", Natif, 38, "TavrinProgress"},
    {"XML", NA, 47, "TavrinXML"},
    {"OracleLite", NA, 49, "TavrinOracleLite"},
    {"SQL Server Mobile", NA, 50, "TavrinSQLServerMobile"},
    {"PostgreSQL", Natif, 39, "TavrinPostgreSQL"},
};

namespace {

// These two are row positions in gstSQLConInfo and have to follow any change to the table.
constexpr int32_t eTypeOLEDB = 6;
constexpr int32_t eTypeODBC = 5;

// A null name equals an empty one, and "Requête" equals "REQUETE".
bool bSameName(const char* pszA, const char* pszB) {
    return STR_nCompare(pszA ? pszA : "", pszB ? pszB : "", strmode::IgnoreCaseAndAccents) == 0;
}

const char* pszOrEmpty(const char* psz) {
    return psz ? psz : "";
}

}  // namespace

CSQLManager::CSQLManager(CContext* pclContext) {
    Init(pclContext);
}

CSQLManager::~CSQLManager() {
    FermeSQLManager();
}

void CSQLManager::Init(CContext* pclContext) {
    m_pclContext = pclContext;
    m_pclLastFound = nullptr;
}

int32_t CSQLManager::eGetTypeBaseByString(const char* pszType) {
    if (!pszType || !*pszType) return 0;
    // Starts at 1 because row 0 has an empty name and its number, 0, means that no type was found.
    for (int32_t i = 1; i < gnTaille_gstSQLConInfo; ++i)
        if (bSameName(gstSQLConInfo[i].pszName, pszType)) return i;
    return 0;
}

const char* CSQLManager::pszGetTypeBaseName(int32_t eType) {
    return eType >= 0 && eType < gnTaille_gstSQLConInfo ? gstSQLConInfo[eType].pszName : "";
}

// On failure *peType is not written, so the caller's starting value stands.
bool CSQLManager::_bDetermineTypeBase(int32_t* peType, const char* pszDatabaseType, const char* pszProvider) const {
    int32_t eType = eGetTypeBaseByString(pszDatabaseType);
    if (eType == 0) return false;
    // OLEDB with a provider that is recognised becomes the engine's own type: a MySQL provider
    // turns 6 into 9, and the connection then gets that row's class and provider.
    if (eType == eTypeOLEDB) {
        switch (CNAVXConnectionDescription::eGetMatchingProvider(pszProvider)) {
        case ePROVIDER::Oracle: eType = 3; break;
        case ePROVIDER::SQLServer: eType = 2; break;
        case ePROVIDER::AS400: eType = 7; break;
        case ePROVIDER::MySQL: eType = 9; break;
        case ePROVIDER::Informix: eType = 10; break;
        case ePROVIDER::DB2: eType = 12; break;
        case ePROVIDER::Sybase: eType = 11; break;
        case ePROVIDER::Progress: eType = 13; break;
        case ePROVIDER::Server: eType = 1; break;
        case ePROVIDER::XML: eType = 14; break;
        case ePROVIDER::OracleLite: eType = 15; break;
        case ePROVIDER::SQLServerMobile: eType = 16; break;
        case ePROVIDER::PostgreSQL: eType = 17; break;
        default: break;
        }
    }
    *peType = eType;
    return true;
}

// The connection is built but not opened, and the pointer carries one reference for the caller to
// adopt.
CSQLConnexion* CSQLManager::pclCreateConnexion(const char* pszSource, const char* pszUser, const char* pszPassword,
                                               int32_t eType, const char* pszDatabase, const char* pszProvider,
                                               const char* pszExtended) {
    if (eType < 1 || eType >= gnTaille_gstSQLConInfo) return nullptr;
    const stSQLCONINFO& stRow = gstSQLConInfo[eType];
    const char* pszRowProvider = stRow.pszProvider ? stRow.pszProvider : pszOrEmpty(pszProvider);
    switch (stRow.nKind) {
    case VX: return CRef<CSQLConnexion>::Share(new CSQLConnexionVX(pszSource, pszUser, pszPassword)).pclDetach();
    case NA:
        return CRef<CSQLConnexion>::Share(new CSQLConnexionNA(pszSource, pszUser, pszPassword, pszRowProvider, eType,
                                                              pszDatabase, pszExtended))
            .pclDetach();
    case Natif:
        return pclCreateConnexionNatif(pszSource, pszUser, pszPassword, pszRowProvider, eType, pszDatabase,
                                       pszExtended);
    case ODBC:
        // Has to come before the constructor, which stores m_pstODBC as it is at that moment.
        if (!CSQLConnexionODBC::bChargeODBC(&m_pstODBC)) return nullptr;
        return CRef<CSQLConnexion>::Share(
                   new CSQLConnexionODBC(m_pstODBC, pszSource, pszUser, pszPassword, eType, pszDatabase))
            .pclDetach();
    default: return nullptr;
    }
}

CSQLConnexion* CSQLManager::pclCreateConnexionNatif(const char* pszSource, const char* pszUser, const char* pszPassword,
                                                    const char* pszProvider, int32_t eType, const char* pszDatabase,
                                                    const char* pszExtended) {
    return CRef<CSQLConnexion>::Share(
               new CSQLConnexionNatif(pszSource, pszUser, pszPassword, pszProvider, eType, pszDatabase, pszExtended))
        .pclDetach();
}

void CSQLManager::_bFermeConnexionVX() {
    // Runs from the end because bSQLDeconnecte erases the entry: after index 2 is gone, 1 and 0
    // are still where they were.
    for (size_t i = m_vConnexions.size(); i-- > 0;) {
        if (!m_vConnexions[i]->bIsVX()) continue;
        int32_t nOut = 0;
        // With true, _bFermeConnexion is not called; the connection loses its queries and its
        // place in the list, and goes when its last reference does.
        bSQLDeconnecte(&nOut, m_vConnexions[i].get(), true);
    }
}

bool CSQLManager::bSQLConnecte(int32_t* pnOut, const char* pszSource, const char* pszUser, const char* pszPassword,
                               const char* pszDatabase, const char* pszType, const char* pszProvider,
                               const char* pszExtended) {
    *pnOut = 0;
    pszSource = pszOrEmpty(pszSource);
    pszUser = pszOrEmpty(pszUser);
    pszPassword = pszOrEmpty(pszPassword);
    pszDatabase = pszOrEmpty(pszDatabase);
    int32_t eType = 0;
    if (!_bDetermineTypeBase(&eType, pszType, pszProvider)) {
        // A source that is not a readable file is taken for the name of an ODBC data source.
        try {
            // A readable file of another kind leaves eType at 0, so no connection is made and the
            // call returns false.
            if (CRZFile::xdwIdFichierInconnu(pszSource) == filetype::Analysis) eType = CSQLConnexion::TypeVX;
        } catch (...) {
            eType = eTypeODBC;
        }
    }
    CRef<CSQLConnexion> pclConnection = CRef<CSQLConnexion>::Adopt(
        pclCreateConnexion(pszSource, pszUser, pszPassword, eType, pszDatabase, pszProvider, pszOrEmpty(pszExtended)));
    if (!pclConnection) return false;
    // Must run before push_back, or a new VX connection would be taken out with the old ones.
    if (pclConnection->bIsVX()) _bFermeConnexionVX();
    // Listed and made current before it is opened, so that after a failure xbSQLInfoGene can still
    // ask this connection for the error.
    m_vConnexions.push_back(pclConnection);
    m_pclCurrent = pclConnection.get();
    bool bOpened = false;
    try {
        bOpened = pclConnection->_bOuvreConnexion(m_pclContext);
    } catch (const CXError& clError) {
        // An error raised while opening is handed to the connection instead of the caller, who
        // gets false with *pnOut at 0.
        pclConnection->SetErrorFromCXError(clError);
    } catch (...) {
    }
    if (!bOpened) return false;
    if (!pclConnection->bIsVX())
        if (ICollecteurTopo* piCollector = CInformationDLL::ms_piCollecteurTopo) {
            IVM* piVM = m_pclContext ? m_pclContext->piGetVM() : nullptr;
            piCollector->Report(piVM ? piVM->nGetTopologyValue() : 0, topology::NativeAccess, pszSource);
        }
    *pnOut = pclConnection->nGetIdConnexion();
    return true;
}

bool CSQLManager::bSQLDeconnecte(int32_t* pnOut, CSQLConnexion* pclConnection, bool bKeepOpen) {
    *pnOut = 0;
    if (!pclConnection) pclConnection = m_pclCurrent;
    if (!pclConnection) return false;
    // Keeps the connection alive until the method ends, so it is destroyed after the list and
    // m_pclCurrent have been updated, not in the middle of the erase.
    const CRef<CSQLConnexion> pclHeld = CRef<CSQLConnexion>::Share(pclConnection);
    const int32_t nPosition = nGetIndiceConnexion(pclConnection);
    // Each pass has to remove one query, or the loop would not end. If the manager's close reports
    // failure, for instance because it does not know the name, the query is removed straight from
    // the connection.
    while (pclConnection->nGetNbRequete() > 0) {
        const CTString sName(pclConnection->pclGetRequete(int32_t{0})->pszGetNom());
        int32_t nClosed = 0;
        if (!bSQLFerme(&nClosed, sName.pszGet())) pclConnection->bSupprimeRequete(0);
    }
    const bool bWasCurrent = m_pclCurrent == pclConnection;
    // A failure to close is kept until the list is in order, then raised again below; otherwise
    // the failed connection would stay listed and current.
    std::exception_ptr pFailure;
    if (!bKeepOpen) {
        try {
            pclConnection->_bFermeConnexion(m_pclContext);
        } catch (...) {
            pFailure = std::current_exception();
        }
    }
    if (nPosition >= 0) {
        m_vConnexions.erase(m_vConnexions.begin() + nPosition);
        // The neighbour before takes over: closing C in A, B, C makes B current, and closing A
        // makes B current as well, since it has moved to index 0. If another connection was
        // current, it stays so.
        if (bWasCurrent || !m_pclCurrent) {
            if (m_vConnexions.empty())
                m_pclCurrent = nullptr;
            else
                m_pclCurrent = m_vConnexions[nPosition > 0 ? static_cast<size_t>(nPosition - 1) : 0].get();
        }
    }
    if (pFailure) std::rethrow_exception(pFailure);
    return true;
}

bool CSQLManager::bSQLChangeConnexion(int32_t* pnOut, int32_t nId) {
    const int32_t i = nGetIndiceConnexionById(nId);
    *pnOut = i >= 0;
    if (i >= 0) m_pclCurrent = m_vConnexions[static_cast<size_t>(i)].get();
    return i >= 0;
}

// Index -1 gives null, so the result of a failed search can be passed in directly, as bSQLColonne
// does.
CSQLConnexion* CSQLManager::pclGetConnexionByIndice(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(m_vConnexions.size()) ? m_vConnexions[static_cast<size_t>(i)].get()
                                                                    : nullptr;
}

int32_t CSQLManager::nGetIndiceConnexion(const CSQLConnexion* pclConnection) const {
    for (size_t i = 0; i < m_vConnexions.size(); ++i)
        if (m_vConnexions[i].get() == pclConnection) return static_cast<int32_t>(i);
    return -1;
}

int32_t CSQLManager::nGetIndiceConnexionById(int32_t nId) const {
    for (size_t i = 0; i < m_vConnexions.size(); ++i)
        if (m_vConnexions[i]->nGetIdConnexion() == nId) return static_cast<int32_t>(i);
    return -1;
}

int32_t CSQLManager::_nGetIndiceRequete(const CSQLRequete* pclQuery) const {
    for (size_t i = 0; i < m_vRequetes.size(); ++i)
        if (m_vRequetes[i].get() == pclQuery) return static_cast<int32_t>(i);
    return -1;
}

// Raises an error instead of returning null, so callers use the result without a test.
CSQLConnexion* CSQLManager::_xpclGetCurrent() {
    if (!m_pclCurrent) xThrowError(family::SQLManager, 1, err::NoSQLConnection);
    return m_pclCurrent;
}

// With bQuiet an unknown name gives null; without it the name raises err::SQLQueryUnknown, and
// callers can use the result directly.
CSQLRequete* CSQLManager::_xpclGetRequete(const char* pszName, bool bQuiet) {
    // Successive calls for one query, such as reading column after column, skip the search. The
    // pointer is not counted, so a query must be cleared from here before it is released.
    if (m_pclLastFound && bSameName(m_pclLastFound->pszGetNom(), pszName)) return m_pclLastFound;
    CSQLRequete* pclFound = nullptr;
    for (const CRef<CSQLRequete>& pclQuery : m_vRequetes)
        if (bSameName(pclQuery->pszGetNom(), pszName)) {
            pclFound = pclQuery.get();
            break;
        }
    if (!pclFound && !bQuiet) xThrowError(family::SQLManager, 2, err::SQLQueryUnknown, pszOrEmpty(pszName));
    m_pclLastFound = pclFound;
    return pclFound;
}

void CSQLManager::_xAjouteRequete(CSQLRequete* pclQuery) {
    m_vRequetes.push_back(CRef<CSQLRequete>::Share(pclQuery));
}

// pszName must not point into the query being removed: the query may be destroyed at the break,
// and the name is read again below. Callers pass a copy for this reason.
void CSQLManager::_xSupprimeRequete(const char* pszName) {
    for (size_t i = 0; i < m_vRequetes.size(); ++i) {
        if (!bSameName(m_vRequetes[i]->pszGetNom(), pszName)) continue;
        // Moved out so that the query outlives its list entry and DeleteConnexion can still be
        // called on it.
        CRef<CSQLRequete> pclQuery = std::move(m_vRequetes[i]);
        m_vRequetes.erase(m_vRequetes.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_pclLastFound == pclQuery.get()) m_pclLastFound = nullptr;
        pclQuery->DeleteConnexion();
        break;
    }
    if (m_pclContext) {
        CTableManager* pclTables = m_pclContext->pclGetTableManager();
        // Parameter values are found by name alone, so they stay while a table still uses the same
        // name.
        if (!pclTables->bTableNameExists(pszName)) pclTables->DeleteQueryParametersValue(pszName);
    }
}

bool CSQLManager::xbSQLExec(int32_t* pnOut, const char* pszSQL, const char* pszName) {
    // A statement that fails, whether it says so or raises the engine's error, has not run.
    *pnOut = 0;
    // Comes first: without a connection the error is raised before the old query of that name is
    // closed.
    CSQLConnexion* pclConnection = _xpclGetCurrent();
    if (_xpclGetRequete(pszName, true)) {
        int32_t nClosed = 0;
        bSQLFerme(&nClosed, pszName);
    }
    CSQLRequete* pclQuery = pclConnection->pclAjouteRequete(pszOrEmpty(pszName));
    if (!pclQuery) {
        *pnOut = 0;
        return false;
    }
    // Added before it runs, so that a statement that fails can still be found by name, for example
    // by xbSQLInfoGene.
    _xAjouteRequete(pclQuery);
    const bool bDone = pclQuery->xbSQLExec(pszOrEmpty(pszSQL), m_pclContext);
    *pnOut = bDone;
    return bDone;
}

// Closes the query, takes it off its connection, then off the manager. The connection has to be
// fetched before _xSupprimeRequete, which calls DeleteConnexion on the query.
bool CSQLManager::bSQLFerme(int32_t* pnOut, const char* pszName) {
    *pnOut = 0;
    CSQLRequete* pclQuery = _xpclGetRequete(pszName, true);
    if (!pclQuery) return false;
    const CRef<CSQLRequete> pclHeld = CRef<CSQLRequete>::Share(pclQuery);
    if (m_pclLastFound == pclQuery) m_pclLastFound = nullptr;
    pclQuery->bSQLFerme();
    const CTString sName(pclQuery->pszGetNom());
    // A query that has no connection is still removed below, but the result is then 0.
    if (CSQLConnexion* pclConnection = pclQuery->pclGetConnexion())
        *pnOut = pclConnection->bSupprimeRequete(sName.pszGet());
    _xSupprimeRequete(sName.pszGet());
    return *pnOut;
}

bool CSQLManager::xbSQLPremier(const char* pszName, int64_t llRows) {
    return _xpclGetRequete(pszName, false)->bSQLPremier(m_pclContext, llRows);
}

bool CSQLManager::xbSQLDernier(const char* pszName) {
    return _xpclGetRequete(pszName, false)->bSQLDernier(m_pclContext);
}

bool CSQLManager::xbSQLSuivant(const char* pszName) {
    return _xpclGetRequete(pszName, false)->bSQLSuivant(m_pclContext);
}

bool CSQLManager::xbSQLPrecedent(const char* pszName) {
    return _xpclGetRequete(pszName, false)->bSQLPrecedent(m_pclContext);
}

bool CSQLManager::xbSQLPositionne(const char* pszName, int64_t llRow) {
    return _xpclGetRequete(pszName, false)->bSQLPositionne(m_pclContext, llRow);
}

bool CSQLManager::bSQLAvance(int32_t* pnOut, const char* pszName) {
    *pnOut = 1;
    CSQLRequete* pclQuery = _xpclGetRequete(pszName, true);
    return pclQuery && pclQuery->bSQLAvance(pnOut);
}

bool CSQLManager::xbSQLCol(char** ppszOut, const char* pszName, int32_t nColumn) {
    return _xpclGetRequete(pszName, false)->bSQLCol(ppszOut, nColumn);
}

// Here an unknown name gives false without an error, and *ppszOut keeps its value; xbSQLCol raises
// instead.
bool CSQLManager::bSQLLitCol(char** ppszOut, const char* pszName, int32_t nColumn) {
    CSQLRequete* pclQuery = _xpclGetRequete(pszName, true);
    return pclQuery && pclQuery->bSQLLitCol(ppszOut, nColumn);
}

bool CSQLManager::bSQLLitMemo(CKLMemoImage** ppclOut, const char* pszName, int32_t nColumn) {
    CSQLRequete* pclQuery = _xpclGetRequete(pszName, true);
    return pclQuery && pclQuery->bSQLLitMemo(ppclOut, nColumn);
}

bool CSQLManager::bSQLLitMemoText(char** ppszOut, const char* pszName, int32_t nColumn) {
    CSQLRequete* pclQuery = _xpclGetRequete(pszName, true);
    return pclQuery && pclQuery->bSQLLitMemoText(ppszOut, nColumn);
}

bool CSQLManager::xbSQLInfoGene(const char* pszName) {
    if (pszName && *pszName) return _xpclGetRequete(pszName, false)->bSQLInfoGene(m_pclContext);
    return _xpclGetCurrent()->bSQLInfoGene(m_pclContext, nullptr);
}

bool CSQLManager::bSQLReqExiste(int32_t* pnOut, const char* pszName) {
    *pnOut = _xpclGetRequete(pszName, true) != nullptr;
    return *pnOut;
}

bool CSQLManager::xbSQLListeTables(char** ppszOut, bool bDetailed, bool bWithoutSystem) {
    return _xpclGetCurrent()->bSQLListeTables(m_pclContext, ppszOut, bDetailed, bWithoutSystem);
}

bool CSQLManager::bSQLListeSource(char** ppszOut, const char* pszFirst, const char* pszSecond) {
    CTString sList;
    // If the driver manager cannot be loaded, the ODBC entries are left out and the other two
    // kinds are still listed.
    if (CSQLConnexionODBC::bChargeODBC(&m_pstODBC))
        CSQLConnexionODBC::bSQLListeSourceODBC(m_pstODBC, &sList, pszFirst, pszSecond);
    CSQLConnexionNA::bSQLListeSourceNA(&sList, pszFirst, pszSecond);
    CSQLConnexionVX::bSQLListeSourceVX(&sList, pszFirst, pszSecond);
    *ppszOut = STR_xpszCreate(sList.pszGet());
    return true;
}

// nConnection is a connection's number, not its place in the list; an unknown one gives false.
bool CSQLManager::bSQLColonne(char** ppszOut, int32_t nConnection, const char* pszTable, bool bDetailed) {
    CSQLConnexion* pclConnection = pclGetConnexionByIndice(nGetIndiceConnexionById(nConnection));
    return pclConnection && pclConnection->bSQLColonne(m_pclContext, ppszOut, pszOrEmpty(pszTable), bDetailed);
}

bool CSQLManager::bSQLColonne(char** ppszOut, const char* pszName, bool bDetailed) {
    return _xpclGetRequete(pszName, false)->bSQLColonne(ppszOut, bDetailed);
}

bool CSQLManager::bSQLFormatColonne(char** ppszOut) {
    return _xpclGetCurrent()->bSQLFormatColonne(ppszOut, m_pclContext);
}

bool CSQLManager::bSQLModifie(int32_t* pnOut, const char* pszName, int64_t llRow, const char* pszText) {
    *pnOut = _xpclGetRequete(pszName, false)->xbSQLModifie(llRow, pszText);
    return *pnOut;
}

bool CSQLManager::bSQLBloque(int32_t* pnOut, const char* pszText, const char* pszKind) {
    CSQLConnexion* pclConnection = _xpclGetCurrent();
    // "table" in any case locks a table; any other kind, null included, goes to the query lock.
    if (pszKind && bSameName(pszKind, "TABLE")) return pclConnection->bSQLBloqueTable(pnOut, m_pclContext, pszText);
    return pclConnection->bSQLBloqueRequete(pnOut, m_pclContext, pszText);
}

bool CSQLManager::bSQLTransaction(int32_t* pnOut, int32_t nOperation) {
    return _xpclGetCurrent()->bSQLTransaction(pnOut, m_pclContext, nOperation);
}

bool CSQLManager::bSQLAssocie(const char* pszName, uint32_t nCount, IKLVariable** apiVariables) {
    return _xpclGetRequete(pszName, false)->bSQLAssocie(nCount, apiVariables);
}

bool CSQLManager::bAutoriseTable(const char* pszName) {
    return _xpclGetRequete(pszName, false)->bAutoriseTable();
}

CSQLRequete* CSQLManager::pclGetValideRequeteByName(const char* pszName) {
    return _xpclGetRequete(pszName, true);
}

bool CSQLManager::bSQLLitColForSQLTable(CAny* pclValue, const char* pszName) {
    return _xpclGetRequete(pszName, false)->bSQLLitColForSQLTable(pclValue);
}

CDataAccess* CSQLManager::pclGetDataAccessFromRequete(const char* pszQuery, bool bTableOnly) {
    CSQLRequete* pclQuery = _xpclGetRequete(pszQuery, true);
    if (!pclQuery || (bTableOnly && !pclQuery->bIsUsedAsTable())) return nullptr;
    return pclQuery->pclGetDataAccess();
}

CSQLRequete* CSQLManager::pclGetRequeteFromIdTimer(uintptr_t nTimer) {
    // Without this, 0 would match a query whose nGetTimer() is 0.
    if (nTimer == 0) return nullptr;
    for (const CRef<CSQLRequete>& pclQuery : m_vRequetes)
        if (pclQuery->pclGetConnexion() && static_cast<uintptr_t>(pclQuery->nGetTimer()) == nTimer)
            return pclQuery.get();
    return nullptr;
}

CDataAccess* CSQLManager::pclGetOpenedDataAccessByID(uint32_t nId) {
    for (const CRef<CSQLRequete>& pclQuery : m_vRequetes)
        if (CDataAccess* pclAccess = pclQuery->pclGetDataAccess();
            pclAccess && pclAccess->vdwGetNativeAccessId() == nId)
            return pclAccess;
    return nullptr;
}

// An existing file is replaced, and an empty memo produces an empty file.
void CSQLManager::xBinaireSauve(CKLMemoImage* pclMemo, const char* pszPath) {
    if (!pszPath || !*pszPath) xThrowError(family::SQLManager, 10, err::MemoFileNameMissing);
    CDiskFile clFile;
    clFile.xOpen(pszPath, eACCESS::Write, eSHARE::NoLock, eCREATE::CreateAlways);
    const std::string_view svBytes = pclMemo->pclGetBinData()->svGetBytes();
    if (!svBytes.empty()) clFile.xWrite(svBytes.data(), static_cast<uint32_t>(svBytes.size()));
    clFile.xFlush();
    clFile.Close();
}

// Gives a query that never ran a place under its name, so later calls by that name find it, and
// hands the error to its connection. As in xbSQLExec, a previous query of the name is closed
// first.
bool CSQLManager::bAjouteRequeteError(const char* pszName, const CXError& clError) {
    CSQLConnexion* pclConnection = _xpclGetCurrent();
    if (_xpclGetRequete(pszName, true)) {
        int32_t nClosed = 0;
        bSQLFerme(&nClosed, pszName);
    }
    CSQLRequete* pclQuery = pclConnection->pclAjouteRequete(pszOrEmpty(pszName));
    if (!pclQuery) return false;
    _xAjouteRequete(pclQuery);
    pclConnection->SetErrorFromCXError(clError);
    return true;
}

int32_t CSQLManager::hGetHandleODBC() {
    return m_pclCurrent ? static_cast<int32_t>(m_pclCurrent->hConnexionHandle()) : -1;
}

void CSQLManager::FermeSQLManager() {
    // All queries are closed before any is removed and before the connections under them go.
    for (const CRef<CSQLRequete>& pclQuery : m_vRequetes) pclQuery->bSQLFerme();
    while (!m_vRequetes.empty()) _xSupprimeRequete(CTString(m_vRequetes.front()->pszGetNom()).pszGet());
    for (const CRef<CSQLConnexion>& pclConnection : m_vConnexions) {
        // A failure is swallowed so that the remaining connections are closed too and it does not
        // escape through the destructor.
        try {
            pclConnection->_bFermeConnexion(m_pclContext);
        } catch (...) {
        }
    }
    m_vConnexions.clear();
    m_pclCurrent = nullptr;
    m_pclLastFound = nullptr;
    // Comes last, because destroying the ODBC connections in clear() still uses the shared record.
    CSQLConnexionODBC::bDechargeODBC(&m_pstODBC);
}

void CSQLManager::vxCopyContext(CContext* pclContext, CSQLManager* pclSource, CHashTableBounce* pclMap,
                                ICopyContextInfo* piInfo, uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    // The copied ODBC connections take the same record without counting it, so this manager takes
    // its one reference first; its own FermeSQLManager gives it back.
    if (pclSource->m_pstODBC && !m_pstODBC) {
        m_pstODBC = pclSource->m_pstODBC;
        CSQLConnexionODBC::AddShareReference(m_pstODBC);
    }
    m_pclContext = pclContext;
    CSQLConnexion::xCopyArrayCSQLConnexion(pclContext, &m_vConnexions, pclSource->m_vConnexions, pclMap, piInfo,
                                           dwOptions);
    CSQLRequete::xCopyArrayCSQLRequete(pclContext, &m_vRequetes, pclSource->m_vRequetes, pclMap, piInfo, dwOptions);
    // The map turns the source's current connection into its copy, so this has to follow the
    // copying of the connections.
    m_pclCurrent = pclFindCopy(pclMap, pclSource->m_pclCurrent);
    m_pclLastFound = nullptr;
}

void CSQLManager::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    for (const CRef<CSQLRequete>& pclQuery : m_vRequetes) pclQuery->vxPatchCopyContext(pclMap, pclNewReferences, false);
}
