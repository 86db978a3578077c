#include "native/SQLRequeteODBC.h"

#include <cstring>

#include "base/StringFunctions.h"
#include "context/Context.h"
#include "context/StateVariables.h"
#include "native/SQLConnexionODBC.h"
#include "storage/CopyContext.h"
#include "values/Any.h"
#include "values/KLBIN.h"
#include "values/KLMemoImage.h"

namespace {

constexpr const char* pszRowSeparator = "\033RZ\033";
constexpr int16_t nNameSize = 256;

}  // namespace

// ---- The shared statement

CRefHSTMT::CRefHSTMT(CSQLConnexionODBC* pclConnection) : m_pclConnection(pclConnection) {
    const std::lock_guard clLock(CSQLConnexionODBC::mutexStatements());
    if (m_pclConnection) m_pclConnection->_AddStatementHolder(this);
}

CRefHSTMT::~CRefHSTMT() = default;

void CRefHSTMT::Release() {
    if (--m_nRefCount > 0) return;
    {
        // The connection may be closing in the thread of another copy: it marks its statements dead under this lock.
        const std::lock_guard clLock(CSQLConnexionODBC::mutexStatements());
        if (bAlive()) OD_LibRequete(m_pclConnection->pstGetShare(), &m_stStatement);
        if (m_pclConnection) m_pclConnection->_RemoveStatementHolder(this);
        m_pclConnection = nullptr;
    }
    delete this;
}

void CRefHSTMT::MarkDead() {
    // The driver manager frees the statements of a connection that it disconnects.
    m_stStatement.hStatement = nullptr;
    m_pclConnection = nullptr;
}

// ---- The query

CSQLRequeteODBC::CSQLRequeteODBC(const char* pszName, CSQLConnexion* pclConnection)
    : CSQLRequeteDirecte(pszName, pclConnection) {
    m_sSeparator = pszRowSeparator;
}

CSQLRequeteODBC::~CSQLRequeteODBC() {
    bSQLFerme();
}

CSQLConnexionODBC* CSQLRequeteODBC::_pclODBC() const {
    return static_cast<CSQLConnexionODBC*>(m_pclConnection.get());
}

bool CSQLRequeteODBC::_bReady() const {
    return m_pclStatement && m_pclStatement->bAlive() && m_pclConnection;
}

void CSQLRequeteODBC::_Track() {
    // SQLInfoGene without a query reports the connection's last call, which may be this one.
    if (!m_pclConnection || !m_pclStatement) return;
    stODBCLINK* pstLink = _pclODBC()->pstGetLink();
    pstLink->nLastCode = m_nLastCode;
    pstLink->stDiag = m_pclStatement->stGet().stDiag;
}

char* CSQLRequeteODBC::_pszLine() {
    if (!m_pszLine) m_pszLine = std::make_unique<char[]>(nLineBuffer + 1);
    m_pszLine[0] = '\0';
    return m_pszLine.get();
}

bool CSQLRequeteODBC::xbSQLExec(const char* pszSQL, CContext* pclContext) {
    m_pclContext = pclContext;
    CSQLConnexionODBC* pclConnection = _pclODBC();
    _stPARAMMEMO stParameters;
    vAnalyseRequete(pszSQL, &stParameters);
    m_pclStatement = new CRefHSTMT(pclConnection);
    m_nLastCode = OD_ExecDirect(pclConnection->pstGetShare(), pclConnection->pstGetLink(), &m_pclStatement->stGet(),
                                pszSQL, &stParameters);
    vFreeParam(&stParameters);
    _Track();
    if (m_nLastCode == odbcrc::Error || !m_pclStatement->stGet().hStatement) return false;
    int16_t nColumns = 0;
    if (OD_NumResultCols(pclConnection->pstGetShare(), &m_pclStatement->stGet(), &nColumns) != odbcrc::Success)
        return true;
    m_nColumns = nColumns;
    pclContext->pstGetVariableSQL55()->NbCol = m_nColumns;
    return true;
}

bool CSQLRequeteODBC::bRecupereByFetch(int64_t llRows, bool, bool bFromTimer) {
    if (!_bReady()) return false;
    _stINFSQL* pstShare = _pclODBC()->pstGetShare();
    stODBCSTMT& stStatement = m_pclStatement->stGet();
    char* pszLine = _pszLine();
    int16_t nColumns = 0;
    OD_NumResultCols(pstShare, &stStatement, &nColumns);
    m_nColumns = nColumns;
    m_bStarted = 1;
    m_bCounted = 1;
    if (nColumns == 0) {
        // A statement without a result set has no rows, and that is no failure.
        m_bFetching = 0;
        return true;
    }
    bool bFailed = false;
    int16_t nCode = bFromTimer ? m_nFetchCode : OD_Fetch(pstShare, &stStatement, &bFailed);
    int64_t llRead = 0;
    while (odbcrc::bOk(nCode)) {
        bool bRowError = false;
        OD_ValLineComplete(pstShare, _pclODBC()->pstGetLink(), &stStatement, pszRowSeparator, pszLine, &bRowError,
                           nColumns);
        if (!bRowError) {
            try {
                xModifyRecordAtPosition(m_llRows + llRead + 1, pszLine);
            } catch (...) {
                bRowError = true;
            }
        }
        if (bRowError) {
            bFailed = true;
            break;
        }
        ++llRead;
        nCode = OD_Fetch(pstShare, &stStatement, &bFailed);
        if (llRows > 0 && llRead >= llRows) break;
    }
    if (!odbcrc::bOk(nCode) && nCode != odbcrc::NoData) bFailed = true;
    m_nFetchCode = nCode;
    m_bFetching = odbcrc::bOk(nCode) && !bFailed;
    m_llRows += llRead;
    m_nLastCode = bFailed ? (nCode == odbcrc::NoData || odbcrc::bOk(nCode) ? odbcrc::Error : nCode) : nCode;
    _Track();
    return !bFailed;
}

bool CSQLRequeteODBC::bSQLAvance(int32_t* pnOut) {
    *pnOut = 1;
    if (!_bReady()) return false;
    bool bError = false;
    m_nLastCode = OD_Fetch(_pclODBC()->pstGetShare(), &m_pclStatement->stGet(), &bError);
    _Track();
    if (!odbcrc::bOk(m_nLastCode)) return true;
    ++m_nFetchCount;
    *pnOut = 0;
    return true;
}

bool CSQLRequeteODBC::bSQLLitCol(char** ppszOut, int32_t nColumn) {
    if (!_bReady()) return false;
    char* pszLine = _pszLine();
    m_nLastCode = OD_GetData(_pclODBC()->pstGetShare(), _pclODBC()->pstGetLink(), &m_pclStatement->stGet(),
                             static_cast<int16_t>(nColumn), pszLine, nLineBuffer);
    _Track();
    *ppszOut = STR_xpszCreate(odbcrc::bOk(m_nLastCode) ? pszLine : "");
    return true;
}

bool CSQLRequeteODBC::bSQLLitColForSQLTable(CAny* pclValue) {
    if (!_bReady()) return false;
    char* pszLine = _pszLine();
    std::string sRow;
    for (int32_t nColumn = 1; nColumn <= m_nColumns; ++nColumn) {
        m_nLastCode = OD_GetData(_pclODBC()->pstGetShare(), _pclODBC()->pstGetLink(), &m_pclStatement->stGet(),
                                 static_cast<int16_t>(nColumn), pszLine, nLineBuffer);
        _Track();
        if (!odbcrc::bOk(m_nLastCode)) continue;
        if (nColumn > 1) sRow += '\t';
        sRow += pszLine;
    }
    pclValue->SetText(sRow.c_str());
    pclValue->ClearFlags();
    return true;
}

bool CSQLRequeteODBC::bSQLLitMemo(CKLMemoImage** ppclOut, int32_t nColumn) {
    CRef<CKLMemoImage> pclImage = MakeRef<CKLMemoImage>();
    bool bRead = false;
    CKLBIN clContent;
    if (_bReady()) {
        std::vector<char> vData;
        m_nLastCode = OD_GetMemoBinaire(_pclODBC()->pstGetShare(), &m_pclStatement->stGet(),
                                        static_cast<int16_t>(nColumn), &vData);
        _Track();
        bRead = odbcrc::bOk(m_nLastCode);
        if (bRead) clContent = CKLBIN(vData.data(), static_cast<uint32_t>(vData.size()));
    }
    pclImage->SetBinData(clContent);
    *ppclOut = pclImage.pclDetach();
    return bRead;
}

bool CSQLRequeteODBC::bSQLLitMemoText(char** ppszOut, int32_t nColumn) {
    if (!_bReady()) return false;
    std::vector<char> vData;
    m_nLastCode =
        OD_GetMemoTexte(_pclODBC()->pstGetShare(), &m_pclStatement->stGet(), static_cast<int16_t>(nColumn), &vData);
    _Track();
    if (!odbcrc::bOk(m_nLastCode)) return false;
    vData.push_back('\0');
    *ppszOut = STR_xpszCreate(vData.data());
    return true;
}

bool CSQLRequeteODBC::bSQLColonne(char** ppszOut, bool bDetailed) {
    if (!_bReady()) return false;
    _stINFSQL* pstShare = _pclODBC()->pstGetShare();
    stODBCSTMT& stStatement = m_pclStatement->stGet();
    int16_t nColumns = 0;
    m_nLastCode = OD_NumResultCols(pstShare, &stStatement, &nColumns);
    _Track();
    if (!odbcrc::bOk(m_nLastCode)) return false;
    CTString sText;
    for (int16_t nColumn = 1; nColumn <= nColumns; ++nColumn) {
        char szName[nNameSize] = {};
        int16_t nType = 0;
        if (!odbcrc::bOk(OD_DescribeCol(pstShare, &stStatement, nColumn, szName, nNameSize - 1, &nType))) continue;
        if (!sText.bEstVide()) sText.Add("\r\n");
        sText.Add(szName);
        if (bDetailed) {
            int64_t llSize = 0;
            OD_ColAttributes(pstShare, &stStatement, nColumn, &llSize);
            const int32_t nCode = nType + 8;
            sText.AddPrintf("\t%s\t%d\t%d", CSQLConnexion::pszGetLettersFromODBCType(nCode), nCode,
                            static_cast<int32_t>(llSize));
        }
    }
    *ppszOut = STR_xpszCreate(sText.pszGet());
    return true;
}

bool CSQLRequeteODBC::bSetVariable(CContext* pclContext) {
    m_nPublishedId = m_nQueryId;
    CKLDSTRArray& clTitles = pclContext->pstGetVariableSQL55()->TitreCol;
    clTitles.Vide();
    if (!_bReady()) return true;
    int16_t nColumns = 0;
    OD_NumResultCols(_pclODBC()->pstGetShare(), &m_pclStatement->stGet(), &nColumns);
    for (int16_t nColumn = 1; nColumn <= nColumns; ++nColumn) {
        char szName[nNameSize] = {};
        int16_t nType = 0;
        OD_DescribeCol(_pclODBC()->pstGetShare(), &m_pclStatement->stGet(), nColumn, szName, nNameSize - 1, &nType);
        clTitles.bAjoute(szName);
    }
    return true;
}

bool CSQLRequeteODBC::bSQLInfoGene(CContext* pclContext) {
    // The calls made here to describe the columns must not hide the statement's own diagnostic.
    const int16_t nLastCode = m_nLastCode;
    const stODBCDIAG stKept = m_pclStatement ? m_pclStatement->stGet().stDiag : stODBCDIAG{};
    bSetVariable(pclContext);
    if (m_pclStatement) m_pclStatement->stGet().stDiag = stKept;
    m_nLastCode = nLastCode;
    SetVarSQL55Context(pclContext);
    return m_pclConnection ? m_pclConnection->bSQLInfoGene(pclContext, this) : false;
}

bool CSQLRequeteODBC::bSQLFerme() {
    if (m_pclStatement) std::exchange(m_pclStatement, nullptr)->Release();
    return CSQLRequete::bSQLFerme();
}

CSQLRequete* CSQLRequeteODBC::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                               uint32_t dwOptions) {
    CRef<CSQLRequeteODBC> pclCopy = CRef<CSQLRequeteODBC>::Share(new CSQLRequeteODBC());
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    pclCopy->_CopyDirect(*this);
    pclCopy->m_nFetchCode = m_nFetchCode;
    if (m_pclStatement) {
        m_pclStatement->AddRef();
        pclCopy->m_pclStatement = m_pclStatement;
    }
    return pclCopy.pclDetach();
}
