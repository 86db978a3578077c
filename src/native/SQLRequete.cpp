/*
 * Runs named SQL queries and moves through their rows. xbSQLExec of each kind obtains a data
 * access from the table manager; the moves then read through it, keep the row number, the row
 * count and the out-of-rows flag, refill the bound variables and publish the state in the
 * context's SQL variables. A limited first browse counts only the rows fetched so far, and
 * TimerProcFetch extends that count later. The kinds derived from CSQLRequeteDirecte replace the
 * reads by arithmetic on row numbers. A query must be executed before it is browsed, since
 * execution sets the context used for publishing and closing.
 */
#include "native/SQLRequete.h"

#include <optional>

#include "access/DataAccess.h"
#include "base/AUString.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "context/StateVariables.h"
#include "host/KLVariable.h"
#include "items/ItemData.h"
#include "native/SQLConnexion.h"
#include "storage/CopyContext.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"
#include "values/KLMemoImage.h"

namespace {

// The read options of the data access: read one row, and before the first browse also start the fetch.
constexpr uint64_t ullReadOptions = 0x2001;
constexpr uint64_t ullFirstReadOptions = 0x102001;
constexpr uint32_t dwCountOptions = 8192;
constexpr uint32_t dwReturnOptions = 4;

// ToRow has no counterpart and would read as Current. The base reaches a row by number through
// bSQLPositionne, which combines First and Next.
ePARSEDIRECTION eParseOf(CSQLRequete::eDIRECTION eDirection) {
    switch (eDirection) {
    case CSQLRequete::First: return ePARSEDIRECTION::First;
    case CSQLRequete::Last: return ePARSEDIRECTION::Last;
    case CSQLRequete::Next: return ePARSEDIRECTION::Next;
    case CSQLRequete::Previous: return ePARSEDIRECTION::Previous;
    default: return ePARSEDIRECTION::Current;
    }
}

// This is a range test, so it depends on the numeric order of the type codes: everything from
// type::Char up to and including 23 counts as text.
bool bIsText(uint16_t wType) {
    return wType >= type::Char && wType <= 23;
}

}  // namespace

// The query number comes from the global manager, which must therefore exist before any query is
// built. The connection is shared, so it lives at least as long as the query holds it.
CSQLRequete::CSQLRequete(const char* pszName, CSQLConnexion* pclConnection)
    : m_sName(pszName),
      m_nQueryId(gpclVXManager->nGetNewSQLIdRequete()),
      m_pclConnection(CRef<CSQLConnexion>::Share(pclConnection)) {}

CSQLRequete::~CSQLRequete() {
    // In a destructor the call resolves to this class's own bSQLFerme, never to an override. A
    // derived kind that holds more than the base must give it back in its own destructor.
    bSQLFerme();
}

void CSQLRequete::_ReleaseDataAccess() {
    // The member is emptied before anything can throw, so a second call finds nothing to release.
    CDataAccess* pclAccess = std::exchange(m_pclDataAccess, nullptr);
    if (!pclAccess) return;
    // The recorded position is freed through the access it was taken from, so this has to come
    // before the close. Errors are swallowed because the destructor also takes this path.
    if (m_pclSavedPosition) {
        try {
            pclAccess->xVLiberePosition(m_pclSavedPosition);
        } catch (...) {
        }
        m_pclSavedPosition = nullptr;
    }
    // The table manager that opened the access closes it and gives its reference back.
    if (m_pclContext) {
        try {
            m_pclContext->pclGetTableManager()->CloseDataAccess(pclAccess);
            return;
        } catch (...) {
            return;
        }
    }
    // Without a context there is no table manager to ask, so the query drops its reference itself.
    pclAccess->dwRelease();
}

// The query adds a reference of its own to the new access. Null is accepted and leaves the query
// without rows to browse, a state that the move methods test for.
void CSQLRequete::_SetDataAccess(CDataAccess* pclAccess) {
    _ReleaseDataAccess();
    if (!pclAccess) return;
    pclAccess->dwAddRef();
    m_pclDataAccess = pclAccess;
}

// The name, the query number, the counters and the connection survive; only what the query holds
// for its rows goes. Calling it again does no harm, because each container is empty and the access
// is null by then.
bool CSQLRequete::bSQLFerme() {
    for (IKLVariable* piVariable : m_vVariables)
        if (piVariable) piVariable->Release();
    m_vVariables.clear();
    m_mapStoredRows.clear();
    _ReleaseDataAccess();
    return true;
}

bool CSQLRequete::bSQLAssocie(uint32_t nCount, IKLVariable** apiVariables) {
    for (IKLVariable* piVariable : m_vVariables)
        if (piVariable) piVariable->Release();
    // The references pass from the caller to the query, so nothing is added here. A null array
    // gives an empty list whatever the count says. The variable at index 0 will receive column 1,
    // the next one column 2.
    m_vVariables.assign(apiVariables, apiVariables + (apiVariables ? nCount : 0));
    return true;
}

void CSQLRequete::bInitVariableVersStructure(_STVARSQLXX_55* pstVariables) const {
    pstVariables->EnDehors = m_bOut;
    pstVariables->EnCours = m_llCurrent;
    pstVariables->NbCol = m_nColumns;
    pstVariables->NbLig = m_llRows;
    // The published number is not m_nQueryId itself: it stays 0 until bSetVariable has copied the
    // number over.
    pstVariables->Requete = m_nPublishedId;
    pstVariables->RecupEnCours = m_bFetching;
}

void CSQLRequete::SetVarSQL55Context(CContext* pclContext) const {
    if (pclContext) bInitVariableVersStructure(pclContext->pstGetVariableSQL55());
}

// The number is published even when there is no data access and the result is false. The row count
// is taken once only, since m_bCounted also protects the partial count of a limited browse from
// being replaced by a full one.
bool CSQLRequete::bSetVariable() {
    m_nPublishedId = m_nQueryId;
    if (!m_pclDataAccess) return false;
    if (!m_bCounted) m_llRows = _nCompteNbEnreg();
    m_bOut = m_pclDataAccess->bGetVEnDehors();
    m_nColumns = static_cast<int32_t>(m_pclDataAccess->nGetNumItemData());
    _ListeAffecteTitreColonne();
    return true;
}

void CSQLRequete::_ListeAffecteTitreColonne() {
    if (!m_pclContext || !m_pclDataAccess) return;
    CKLDSTRArray& clTitles = m_pclContext->pstGetVariableSQL55()->TitreCol;
    // The title list belongs to the context and is shared by its queries, so the titles of the
    // previous one must go first.
    clTitles.Vide();
    for (uint32_t i = 0; i < m_pclDataAccess->nGetNumItemData(); ++i)
        clTitles.bAjoute(m_pclDataAccess->pclGetNItemData(i)->pszGetName());
}

// Marks the count as done but does not store it: each caller assigns the result to m_llRows.
int64_t CSQLRequete::_nCompteNbEnreg() {
    m_bCounted = 1;
    return m_pclDataAccess ? m_pclDataAccess->xllVNbEnr(1, dwCountOptions) : 0;
}

// Counts by reading every row instead of asking the access for a number. With three rows, First
// and two Next succeed, the third Next runs out, and the result is 3. The scope exit brings the
// access back to where it was and frees the position, also when a read throws.
int64_t CSQLRequete::_nCompteNbEnregParcours() {
    if (!m_pclDataAccess) return 0;
    CRecordedPosition* pclPosition = m_pclDataAccess->xpclVSauvePosition(nullptr, 0);
    const ScopeExit clBack([&] {
        m_pclDataAccess->xVRetourPosition(pclPosition, dwReturnOptions);
        m_pclDataAccess->xVLiberePosition(pclPosition);
    });
    int64_t llCount = 0;
    m_pclDataAccess->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, ullReadOptions);
    while (!m_pclDataAccess->bGetVEnDehors()) {
        ++llCount;
        m_pclDataAccess->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, ullReadOptions);
    }
    m_bCounted = 1;
    return llCount;
}

// A query with no rows to browse (its statement failed, or wrote and selected nothing) is out of its rows at once, and
// says so: a loop that waits for SQL.EnDehors must end.
bool CSQLRequete::_bHorsRequete(bool bQuiet) {
    // The query's own state changes even for a quiet move; quiet only holds back the publication.
    m_bOut = 1;
    m_llCurrent = 0;
    if (!bQuiet) SetVarSQL55Context(m_pclContext);
    return false;
}

// Moves the data access and, if it lands on a row, refills the bound variables. On the ordinary
// path a quiet move leaves m_llCurrent and m_bOut as they were, which bSQLAvance relies on.
bool CSQLRequete::_bDeplaceDansRequete(eDIRECTION eDirection, bool bQuiet) {
    if (!m_pclDataAccess) return _bHorsRequete(bQuiet);
    // The lock is taken only while a fetch is incomplete, and the optional keeps it until the
    // method returns, so that a fetch cannot shift the access in the middle of a move.
    std::optional<CCriticalScope<CCriticalSection>> clFetch;
    if (m_bFetching) {
        clFetch.emplace(m_clFetchLock);
        // During a fetch m_llRows is the number of rows read so far. With 50 rows fetched and row
        // 50 current, Next reports the end without touching the access; once a later fetch has
        // raised the count, Next reads on.
        if (eDirection == Next && m_llCurrent == m_llRows) {
            m_bOut = 1;
            if (!bQuiet) SetVarSQL55Context(m_pclContext);
            return false;
        }
        if (eDirection == Last) {
            // Last means the last fetched row here, not the last of the result, so the access
            // jumps forward by the difference: from row 3 of 50 fetched rows it advances by 47.
            if (m_llRows > m_llCurrent)
                m_pclDataAccess->xVLitxxx(nullptr, ePARSEDIRECTION::Next, m_llRows - m_llCurrent, ullReadOptions);
            m_bOut = m_pclDataAccess->bGetVEnDehors();
            if (!bQuiet) {
                m_llCurrent = m_llRows;
                SetVarSQL55Context(m_pclContext);
            }
            _xRefreshVariables();
            return !m_bOut;
        }
    }
    m_pclDataAccess->vbSetActiveKLSearch(eParseOf(eDirection), false);
    // Of the callers in this class, only bSQLAvance can arrive with m_bBrowsed still 0; the others
    // set it before they move.
    m_pclDataAccess->xVLitxxx(nullptr, eParseOf(eDirection), 1, m_bBrowsed ? ullReadOptions : ullFirstReadOptions);
    const bool bOut = m_pclDataAccess->bGetVEnDehors();
    if (!bQuiet) m_bOut = bOut;
    if (!bOut) {
        if (!bQuiet) {
            // The row number changes only after a read that found a row. Next on the last of three
            // rows sets m_bOut and leaves m_llCurrent at 3.
            switch (eDirection) {
            case First: m_llCurrent = 1; break;
            case Last: m_llCurrent = m_llRows; break;
            case Next: ++m_llCurrent; break;
            case Previous: --m_llCurrent; break;
            default: break;
            }
        }
        _xRefreshVariables();
    }
    if (!bQuiet) SetVarSQL55Context(m_pclContext);
    return !bOut;
}

// A limit counts only on the first browse; with no limit, or on a later call, the rows are counted
// in full unless a count exists already. With a limit of 50 on 120 rows, the fetch leaves m_llRows
// at 50 and m_bFetching at 1, then the move returns to row 1.
bool CSQLRequete::bSQLPremier(CContext*, int64_t llRows) {
    if (!m_pclDataAccess) return _bHorsRequete(false);
    if (llRows < 1 || m_bBrowsed) {
        m_bBrowsed = 1;
        if (!m_bCounted) m_llRows = _nCompteNbEnreg();
    } else {
        // The count must start at 0 because bRecupereByFetch adds the rows it reads to m_llRows.
        m_llRows = 0;
        m_bCounted = 1;
        m_bBrowsed = 1;
        bRecupereByFetch(llRows, true, false);
    }
    return _bDeplaceDansRequete(First, false);
}

bool CSQLRequete::bSQLDernier(CContext*) {
    // The count is needed before the move, since a successful Last takes m_llRows as the current
    // row number.
    if (!m_bCounted) m_llRows = _nCompteNbEnreg();
    m_bBrowsed = 1;
    return _bDeplaceDansRequete(Last, false);
}

bool CSQLRequete::bSQLSuivant(CContext* pclContext) {
    // The first Next of an unbrowsed query yields row 1, so a program can loop on Next alone.
    if (!m_bBrowsed) return bSQLPremier(pclContext, -1);
    return _bDeplaceDansRequete(Next, false);
}

bool CSQLRequete::bSQLPrecedent(CContext* pclContext) {
    // An unbrowsed query is first placed on row 1, and the move back starts from there.
    if (!m_bBrowsed) bSQLPremier(pclContext, -1);
    return _bDeplaceDansRequete(Previous, false);
}

// Gets to a row by jumping to the one before it and taking the last step with bSQLSuivant, which
// sets the row number and refills the variables. For row 10, First gives row 1, the jump of 8
// gives row 9, and Next gives row 10. Row 2 needs no jump and row 1 no step. A number out of range
// leaves the current row number alone.
bool CSQLRequete::bSQLPositionne(CContext* pclContext, int64_t llRow) {
    if (!m_bCounted) m_llRows = _nCompteNbEnreg();
    if (llRow < 1 || llRow > m_llRows || !m_pclDataAccess) {
        m_bOut = 1;
        SetVarSQL55Context(m_pclContext);
        return false;
    }
    bSQLPremier(pclContext, -1);
    if (llRow > 2) {
        m_pclDataAccess->xVLitxxx(nullptr, ePARSEDIRECTION::Next, llRow - 2, ullReadOptions);
        m_llCurrent = llRow - 1;
    }
    if (llRow > 1) bSQLSuivant(pclContext);
    SetVarSQL55Context(m_pclContext);
    return true;
}

bool CSQLRequete::bSQLAvance(int32_t* pnOut) {
    *pnOut = 1;
    // Works only while no ordinary move has set a current row; after one, the call succeeds and
    // reports 1.
    if (m_llCurrent != 0) return true;
    // The first call reads First and later calls Next. The move is quiet so that m_llCurrent stays
    // 0, otherwise the test above would stop the second call.
    _bDeplaceDansRequete(m_nFetchCount == 0 ? First : Next, true);
    ++m_nFetchCount;
    *pnOut = m_pclDataAccess ? m_pclDataAccess->bGetVEnDehors() : 1;
    return true;
}

// The pointer leads into the map, so it holds only until that row is replaced by other text or the
// query is closed.
const CTString* CSQLRequete::_psStoredRow(int64_t llRow) const {
    const auto it = m_mapStoredRows.find(llRow);
    return it == m_mapStoredRows.end() ? nullptr : &it->second;
}

// A stored row hides the one in the data access, which is how text written by xbSQLModifie becomes
// visible. In "A", "B", "C" joined by tabs, column 2 starts at offset 2 and ends at 3, giving "B".
// A column past the last part gives empty text, not an error.
void CSQLRequete::xGetRubrique(CAny* pclValue, int32_t nColumn) {
    if (const CTString* psRow = _psStoredRow(m_llCurrent)) {
        // The columns of a stored row are the parts between its separators.
        const std::string_view svRow = psRow->svGet();
        const std::string_view svSeparator = m_sSeparator.svGet();
        size_t nStart = 0;
        for (int32_t i = 1; i < nColumn && nStart != std::string_view::npos; ++i) {
            const size_t nAt = svRow.find(svSeparator, nStart);
            nStart = nAt == std::string_view::npos ? nAt : nAt + svSeparator.size();
        }
        std::string sPart;
        if (nColumn >= 1 && nStart != std::string_view::npos) {
            const size_t nEnd = svRow.find(svSeparator, nStart);
            sPart = svRow.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart);
        }
        pclValue->SetText(sPart.c_str());
        pclValue->ClearFlags();
        return;
    }
    if (m_pclDataAccess)
        return m_pclDataAccess->xVRecupereRubrique(pclValue, static_cast<uint32_t>(nColumn), -1, nullptr);
    pclValue->SetText("");
    pclValue->ClearFlags();
}

void CSQLRequete::_xRefreshVariables() {
    for (size_t i = 0; i < m_vVariables.size(); ++i) {
        IKLVariable* piVariable = m_vVariables[i];
        // A null or unbound variable is skipped but keeps its place, so the variables after it
        // still match their columns.
        if (!piVariable || !piVariable->bIsBound()) continue;
        CAny clValue;
        xGetRubrique(&clValue, static_cast<int32_t>(i + 1));
        if (bIsText(clValue.wGetType()) && clValue.nCastTo(type::AnsiString) == result::Ok)
            clValue.clGetDSTR().SansEspace();
        CXError clError;
        // A refused value throws out of the move, after the variables of the lower columns have
        // received theirs.
        if (!piVariable->bSetValue(&clValue, &clError)) xThrowError(&clError);
    }
}

// Without a data access the result is false and the output is not written. Only trailing spaces
// are cut, and a value that cannot be cast to text gives an empty one.
bool CSQLRequete::bSQLCol(char** ppszOut, int32_t nColumn) {
    if (!m_pclDataAccess) return false;
    CAny clValue;
    xGetRubrique(&clValue, nColumn);
    if (clValue.nCastTo(type::AnsiString) != result::Ok) clValue.SetText("");
    std::string sText(clValue.wGetType() == type::AnsiString ? clValue.clGetDSTR().svGetBytes() : "");
    while (!sText.empty() && sText.back() == ' ') sText.pop_back();
    *ppszOut = STR_xpszCreate(sText.c_str());
    return true;
}

bool CSQLRequete::bSQLLitMemo(CKLMemoImage** ppclOut, int32_t nColumn) {
    CRef<CKLMemoImage> pclImage = MakeRef<CKLMemoImage>();
    CKLBIN clContent;
    // Only a binary memo gives its bytes: any other column gives an empty image.
    if (m_pclDataAccess && nColumn >= 1 && static_cast<uint32_t>(nColumn) <= m_pclDataAccess->nGetNumItemData() &&
        m_pclDataAccess->pclGetNItemData(static_cast<uint32_t>(nColumn - 1))->bMemoBinary_()) {
        // The access numbers columns from 1 while its items are numbered from 0, so column 1 is
        // checked as item 0 above and read as 1 here. The range tests come first because they
        // guard that item lookup.
        CAny clValue;
        m_pclDataAccess->xVRecupereRubrique(&clValue, static_cast<uint32_t>(nColumn), -1, nullptr);
        if (clValue.wGetType() == type::Binary) clContent = clValue.clGetBIN();
    }
    pclImage->SetBinData(clContent);
    *ppclOut = pclImage.pclDetach();
    return true;
}

bool CSQLRequete::bSQLInfoGene(CContext* pclContext) {
    // The result is ignored on purpose of the flow: a query without a data access still publishes
    // its number and state. The final result comes from the connection, and is false once
    // DeleteConnexion has detached it.
    bSetVariable();
    SetVarSQL55Context(pclContext);
    return m_pclConnection ? m_pclConnection->bSQLInfoGene(pclContext, nullptr) : false;
}

bool CSQLRequete::bSQLColonne(char** ppszOut, bool bDetailed) {
    if (!m_pclDataAccess) return false;
    return CSQLConnexion::bSQLColonneFromTableDesc(ppszOut, m_pclDataAccess->pclGetTableDesc(), bDetailed);
}

// Changes only the text kept in memory for the row; the data access is not written. The caller
// separates columns with tabs, which become the query's own separator. The text replaces the whole
// row: two columns given for a row of three make the third read as empty.
bool CSQLRequete::xbSQLModifie(int64_t llRow, const char* pszText) {
    if (!m_bBrowsed) xThrowError(family::SQLQuery, 1, err::SQLQueryNotBrowsed, m_sName.pszGet());
    if (llRow < 1 || llRow > m_llRows)
        xThrowError(family::SQLQuery, 2, err::SQLRowOutOfRange, static_cast<int32_t>(llRow), m_sName.pszGet(), 1,
                    static_cast<int32_t>(m_llRows));
    CTString sRow(pszText ? pszText : "");
    sRow.Remplace("\t", m_sSeparator.pszGet());
    xModifyRecordAtPosition(llRow, sRow.pszGet());
    return true;
}

void CSQLRequete::xModifyRecordAtPosition(int64_t llRow, const char* pszText) {
    m_mapStoredRows[llRow] = pszText;
}

// Reads up to llRows further rows and adds them to m_llRows. With 120 rows and a limit of 50,
// successive calls bring the count to 50, 100 and 120, and the last one clears m_bFetching.
bool CSQLRequete::bRecupereByFetch(int64_t llRows, bool, bool) {
    if (!m_pclDataAccess) return false;
    const CCriticalScope clLock(m_clFetchLock);
    // On a continued fetch the program already stands on some row, so that position is recorded
    // and restored on every way out, still under the lock. A first fetch has none to restore;
    // bSQLPremier moves to the first row afterwards.
    CRecordedPosition* pclPresent = m_pclSavedPosition ? m_pclDataAccess->xpclVSauvePosition(nullptr, 0) : nullptr;
    const ScopeExit clBack([&] {
        if (!pclPresent) return;
        m_pclDataAccess->xVRetourPosition(pclPresent, dwReturnOptions);
        m_pclDataAccess->xVLiberePosition(pclPresent);
    });
    m_llFetchLimit = llRows;
    bool bOut;
    int64_t llRead = 0;
    if (m_pclSavedPosition) {
        m_pclDataAccess->xVRetourPosition(m_pclSavedPosition, dwReturnOptions);
        // The saved position is on the last row already counted, hence llRead stays 0 here,
        // whereas a first fetch counts the row it has just read.
        m_pclDataAccess->xVLiberePosition(std::exchange(m_pclSavedPosition, nullptr));
        bOut = m_pclDataAccess->bGetVEnDehors();
    } else {
        m_pclDataAccess->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, ullReadOptions);
        bOut = m_pclDataAccess->bGetVEnDehors();
        if (!bOut) llRead = 1;
    }
    m_bFetching = 1;
    while (!bOut && llRead < llRows) {
        m_pclDataAccess->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, ullReadOptions);
        bOut = m_pclDataAccess->bGetVEnDehors();
        if (!bOut) ++llRead;
    }
    m_llRows += llRead;
    // A position is kept only while more rows may follow. If the limit equals the number of rows
    // exactly, the end has not been seen yet: m_bFetching stays 1 and the next fetch adds nothing
    // and clears it.
    if (bOut)
        m_bFetching = 0;
    else
        m_pclSavedPosition = m_pclDataAccess->xpclVSauvePosition(nullptr, 0);
    return true;
}

void CSQLRequete::_CopyBase(CContext* pclContext, const CSQLRequete& clSource, CHashTableBounce* pclMap,
                            ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The copy is registered before anything nested is copied, so that an object referring back to
    // this query finds the copy already in the map.
    xRegisterCopy(pclMap, &clSource, this);
    // The new context must be the owner, because its table manager will close the copied access.
    // Bound variables, saved position, fetch limit and timer are not taken over and keep their
    // defaults.
    m_pclContext = pclContext;
    m_sName = clSource.m_sName;
    m_bOut = clSource.m_bOut;
    m_llCurrent = clSource.m_llCurrent;
    m_nColumns = clSource.m_nColumns;
    m_llRows = clSource.m_llRows;
    m_nPublishedId = clSource.m_nPublishedId;
    m_bFetching = clSource.m_bFetching;
    m_nQueryId = clSource.m_nQueryId;
    m_nFetchCount = clSource.m_nFetchCount;
    m_bBrowsed = clSource.m_bBrowsed;
    m_bUsedAsTable = clSource.m_bUsedAsTable;
    m_bCounted = clSource.m_bCounted;
    m_sSeparator = clSource.m_sSeparator;
    if (clSource.m_pclConnection) {
        // A connection already copied is shared, which adds a reference. A fresh copy arrives with
        // one reference for the caller, so it is adopted without adding another.
        CSQLConnexion* pclConnection = pclFindCopy(pclMap, clSource.m_pclConnection.get());
        m_pclConnection = pclConnection ? CRef<CSQLConnexion>::Share(pclConnection)
                                        : CRef<CSQLConnexion>::Adopt(clSource.m_pclConnection->vxpclCopyContext(
                                              pclContext, pclMap, piInfo, dwOptions));
    }
    if (clSource.m_pclDataAccess) {
        CDataAccess* pclAccess = xpclCopyOf(clSource.m_pclDataAccess, pclContext, pclMap, piInfo, dwOptions);
        if (pclAccess) pclAccess->dwAddRef();
        m_pclDataAccess = pclAccess;
    }
    m_mapStoredRows = clSource.m_mapStoredRows;
}

void CSQLRequete::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    if (m_pclDataAccess) m_pclDataAccess->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

void CSQLRequete::xCopyArrayCSQLRequete(CContext* pclContext, std::vector<CRef<CSQLRequete>>* pvTarget,
                                        const std::vector<CRef<CSQLRequete>>& vSource, CHashTableBounce* pclMap,
                                        ICopyContextInfo* piInfo, uint32_t dwOptions) {
    for (const CRef<CSQLRequete>& pclSource : vSource) {
        // Skipped queries leave no gap, so an index in the target can differ from the one in the
        // source.
        if (!pclSource->bCopyOfContextAllowed()) continue;
        if (CSQLRequete* pclCopy = pclFindCopy(pclMap, pclSource.get()))
            pvTarget->push_back(CRef<CSQLRequete>::Share(pclCopy));
        else
            pvTarget->push_back(
                CRef<CSQLRequete>::Adopt(pclSource->vxpclCopyContext(pclContext, pclMap, piInfo, dwOptions)));
    }
}

void TimerProcFetch(void*, uint32_t, uintptr_t nTimer, uint32_t) {
    if (!gpclVXManager) return;
    try {
        CSQLRequete* pclQuery = gpclVXManager->pclGetRequeteFromIdTimer(nTimer);
        if (!pclQuery) return;
        // The number is forgotten before the fetch, so it is gone even when the fetch throws.
        pclQuery->ResetTimer();
        pclQuery->bRecupereByFetch(pclQuery->llGetCallBackNbLigMax(), false, true);
    } catch (...) {
        // A timer has nobody to tell; the program's next move on the query meets the same failure.
    }
}

// ---- On the engine's own files

CSQLRequeteVX::CSQLRequeteVX(const char* pszName, CSQLConnexion* pclConnection) : CSQLRequete(pszName, pclConnection) {
    // The base constructor has already drawn a number; queries of this kind replace it, and
    // bSetVariable then publishes -1.
    m_nQueryId = -1;
}

bool CSQLRequeteVX::xbSQLExec(const char* pszSQL, CContext* pclContext) {
    m_pclContext = pclContext;
    // The SQL library's service is borrowed for the run and given back on every way out. These functions have no option
    // by which a program could ask that a write keep the unique keys unique, so it always does; an UPDATE or a DELETE
    // then runs in a transaction of its own, which a duplicate undoes whole.
    _SetDataAccess(pclContext->pclGetTableManager()->xpclInitNewQuery(
        m_sName.pszGet(), static_cast<CTableManager::ConnectionDesc*>(nullptr), opt::CheckDuplicates,
        CAUStringManip(pszSQL)));
    // No data access is still a success: the statement ran but left nothing to browse.
    if (!m_pclDataAccess) return true;
    m_nColumns = static_cast<int32_t>(m_pclDataAccess->nGetNumItemData());
    pclContext->pstGetVariableSQL55()->NbCol = m_nColumns;
    return true;
}

CSQLRequete* CSQLRequeteVX::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions) {
    // The private constructor draws no new query number, as the copy takes that of its source.
    // Holding the object in a reference frees it if the copying throws.
    CRef<CSQLRequeteVX> pclCopy = CRef<CSQLRequeteVX>::Share(new CSQLRequeteVX());
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    return pclCopy.pclDetach();
}

// ---- Through a native-access connection

CSQLRequeteNA::CSQLRequeteNA(const char* pszName, CSQLConnexion* pclConnection) : CSQLRequete(pszName, pclConnection) {}

bool CSQLRequeteNA::xbSQLExec(const char* pszSQL, CContext* pclContext) {
    m_pclContext = pclContext;
    // The cast is unchecked: this kind must be built on a CSQLConnexionNA and still have its
    // connection when it runs.
    auto* pclConnection = static_cast<CSQLConnexionNA*>(m_pclConnection.get());
    // A connection that never opened has no description, which would send the text to the engine's own files.
    if (!pclConnection->pclGetDescription()) return false;
    _SetDataAccess(pclContext->pclGetTableManager()->xpclInitNewQuery(
        m_sName.pszGet(), pclConnection->pclGetDescription(), 4, CAUStringManip(pszSQL)));
    m_nColumns = m_pclDataAccess ? static_cast<int32_t>(m_pclDataAccess->nGetNumItemData()) : 0;
    pclContext->pstGetVariableSQL55()->NbCol = m_nColumns;
    return true;
}

CSQLRequete* CSQLRequeteNA::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions) {
    CRef<CSQLRequeteNA> pclCopy = CRef<CSQLRequeteNA>::Share(new CSQLRequeteNA());
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    return pclCopy.pclDetach();
}

// ---- The kinds that keep their rows

bool CSQLRequeteDirecte::_bLigneSQL(eDIRECTION eDirection, int64_t llRow, int64_t llLimit) {
    // Neither flag set means nothing was fetched yet, so every kind of first move fetches before
    // looking at m_llRows. If that fails, the state stays untouched.
    if (!m_bComplete && !m_bStarted && !bRecupereByFetch(llLimit, llLimit != -1, false)) return false;
    m_bOut = 0;
    switch (eDirection) {
    case First:
        if (m_llRows < 1)
            m_bOut = 1;
        else
            m_llCurrent = 1;
        break;
    case Last:
        if (m_llRows < 1)
            m_bOut = 1;
        else
            m_llCurrent = m_llRows;
        break;
    // Moves are plain arithmetic on the fetched count. On row 3 of 3, Next sets m_bOut and the row
    // number stays 3.
    case Next:
        if (m_llCurrent < m_llRows)
            ++m_llCurrent;
        else
            m_bOut = 1;
        break;
    case Previous:
        if (m_llCurrent <= 1)
            m_bOut = 1;
        else
            --m_llCurrent;
        break;
    case ToRow:
        if (llRow > m_llRows || llRow < 1)
            m_bOut = 1;
        else
            m_llCurrent = llRow;
        break;
    }
    // This also runs after a move that found no row; the row number has not changed, so the
    // variables receive the same row again.
    _xRefreshVariables();
    return !m_bOut;
}

bool CSQLRequeteDirecte::bSQLPremier(CContext*, int64_t llRows) {
    m_bBrowsed = 1;
    // The limit matters only if this call triggers the fetch; -1 asks for all rows.
    const bool bFound = _bLigneSQL(First, 0, llRows);
    SetVarSQL55Context(m_pclContext);
    return bFound;
}

bool CSQLRequeteDirecte::bSQLDernier(CContext*) {
    m_bBrowsed = 1;
    const bool bFound = _bLigneSQL(Last, 0, -1);
    SetVarSQL55Context(m_pclContext);
    return bFound;
}

bool CSQLRequeteDirecte::bSQLSuivant(CContext* pclContext) {
    if (!m_bBrowsed) return bSQLPremier(pclContext, -1);
    const bool bFound = _bLigneSQL(Next, 0, -1);
    SetVarSQL55Context(m_pclContext);
    return bFound;
}

bool CSQLRequeteDirecte::bSQLPrecedent(CContext* pclContext) {
    // An unbrowsed query goes to row 1 first, and the move back from there is out of the rows, so
    // the result is false.
    if (!m_bBrowsed) bSQLPremier(pclContext, -1);
    const bool bFound = _bLigneSQL(Previous, 0, -1);
    SetVarSQL55Context(m_pclContext);
    return bFound;
}

bool CSQLRequeteDirecte::bSQLPositionne(CContext*, int64_t llRow) {
    // A positioned query is a browsed one: SQLSuivant goes on from the row, and SQLModifie may change it.
    m_bBrowsed = 1;
    // No walk from the first row is needed: the number is checked directly against the fetched
    // rows, which are read first if necessary.
    const bool bFound = _bLigneSQL(ToRow, llRow, -1);
    SetVarSQL55Context(m_pclContext);
    return bFound;
}

// Unlike the base method, this one needs no data access and keeps trailing spaces. A value of any
// type but Text gives an empty text.
bool CSQLRequeteDirecte::bSQLCol(char** ppszOut, int32_t nColumn) {
    if (!_bHasRows()) return false;
    CAny clValue;
    xGetRubrique(&clValue, nColumn);
    const char* pszText = clValue.wGetType() == type::Text ? clValue.Get<const char*>() : nullptr;
    *ppszOut = STR_xpszCreate(pszText ? pszText : "");
    return true;
}
