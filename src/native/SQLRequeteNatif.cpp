#include "native/SQLRequeteNatif.h"

#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "context/StateVariables.h"
#include "native/MemoReferences.h"
#include "native/SQLConnexionNatif.h"
#include "storage/CopyContext.h"
#include "values/KLBIN.h"
#include "values/KLMemoImage.h"

namespace {

constexpr const char* pszRowSeparator = "\033RZ\033";

std::string sTextOf(CAny& clValue) {
    if (clValue.bIsNull()) return {};
    if (clValue.wGetType() != type::AnsiString && clValue.nCastTo(type::AnsiString) != result::Ok) return {};
    return std::string(clValue.clGetDSTR().svGetBytes());
}

}  // namespace

CSQLRequeteNatif::CSQLRequeteNatif(const char* pszName, CSQLConnexion* pclConnection)
    : CSQLRequeteDirecte(pszName, pclConnection) {
    m_sSeparator = pszRowSeparator;
}

CSQLRequeteNatif::~CSQLRequeteNatif() {
    bSQLFerme();
}

CSQLConnexionNatif* CSQLRequeteNatif::_pclNatif() const {
    return static_cast<CSQLConnexionNatif*>(m_pclConnection.get());
}

void CSQLRequeteNatif::_CopyError() {
    m_bNoError = 0;
    m_nErrorNumber = _pclNatif() ? _pclNatif()->dwGetErrorId() : 0;
    m_sErrorMessage = CKLDSTR(_pclNatif() ? _pclNatif()->pszGetErrorMessage() : "");
}

bool CSQLRequeteNatif::_bAnalyseRZMemoBinaire(const char* pszSQL, std::unique_ptr<CTabValParser>* ppclParameters) {
    ppclParameters->reset();
    _stFINDMEMOBINAIRE* pstFound = RZMS_Alloc();
    if (!pstFound) return false;
    const ScopeExit clFree([&] { RZMS_Free(pstFound); });
    const int32_t nFound = RZMS_Scan(pstFound, pszSQL);
    if (nFound == 0) return true;
    auto pclParameters = std::make_unique<CTabValParser>();
    for (int32_t i = 0; i < nFound; ++i) {
        const _stMEMOBINAIRE& stMemo = pstFound->astMemo[i];
        auto pclParser = std::make_unique<CValParser>();
        pclParser->clValue.SetText(stMemo.sText.c_str());
        pclParser->nStart = stMemo.nStart;
        pclParser->nLength = stMemo.nLength;
        pclParser->nKind = stMemo.nKind == memoref::Item ? CValParser::nItem
                           : stMemo.nKind == memoref::TextFile || stMemo.nKind == memoref::TextItem
                               ? CValParser::nText
                               : CValParser::nBinaryFile;
        pclParameters->vParameters.push_back(std::move(pclParser));
    }
    *ppclParameters = std::move(pclParameters);
    return true;
}

bool CSQLRequeteNatif::xbSQLExec(const char* pszSQL, CContext* pclContext) {
    m_pclContext = pclContext;
    std::unique_ptr<CTabValParser> pclParameters;
    if (!_bAnalyseRZMemoBinaire(pszSQL, &pclParameters)) return false;
    m_bNoError = _pclNatif()->bExecute(&m_nStatement, pszSQL, pclParameters.get(), 0);
    if (!m_bNoError) _CopyError();
    pclParameters.reset();
    m_nColumns = 0;
    if (m_bNoError && m_nStatement && !_pclNatif()->bGetColumnNbr(&m_nColumns, m_nStatement, 0)) {
        _CopyError();
        m_nColumns = 0;
        pclContext->pstGetVariableSQL55()->NbCol = 0;
        return false;
    }
    pclContext->pstGetVariableSQL55()->NbCol = m_nColumns;
    return m_bNoError;
}

bool CSQLRequeteNatif::_bFetch() {
    if (_pclNatif()->bFetch(m_nStatement, 0)) return true;
    if (_pclNatif()->dwGetErrorId() != 0) {
        _CopyError();
    } else {
        // The end of the rows.
        m_bComplete = 1;
        m_bNoError = 1;
    }
    return false;
}

bool CSQLRequeteNatif::bRecupereByFetch(int64_t llRows, bool bRememberLimit, bool bFromTimer) {
    if (!m_nStatement) return false;
    const bool bCounted = _pclNatif()->bGetColumnNbr(&m_nColumns, m_nStatement, 0);
    if (!bCounted) _CopyError();
    int64_t llRead = 0;
    bool bStopped = !bCounted;
    while (bCounted && !m_bComplete) {
        if (llRows > 0 && llRead >= llRows) break;
        if (!_bFetch()) {
            bStopped = true;
            break;
        }
        CAny clRow;
        if (!_pclNatif()->bGetRow(&clRow, m_nStatement, pszRowSeparator, -1, 0)) {
            // A row that could not be read is not one of the query's rows.
            _CopyError();
            bStopped = true;
            break;
        }
        ++llRead;
        xModifyRecordAtPosition(m_llRows + llRead, sTextOf(clRow).c_str());
    }
    if (bStopped) m_bComplete = 1;
    m_bFetching = !m_bComplete;
    m_llRows += llRead;
    m_bCounted = 1;
    m_bStarted = 1;
    if (!bFromTimer && !m_bComplete && bRememberLimit) m_llFetchLimit = llRows;
    return m_bNoError;
}

bool CSQLRequeteNatif::bSQLAvance(int32_t* pnOut) {
    *pnOut = 1;
    if (!m_nStatement || !_bFetch()) return false;
    ++m_nFetchCount;
    *pnOut = 0;
    return true;
}

bool CSQLRequeteNatif::bSQLLitCol(char** ppszOut, int32_t nColumn) {
    if (!m_nStatement) return false;
    CAny clValue;
    if (!_pclNatif()->bGetValue(&clValue, m_nStatement, nColumn, 0)) {
        _CopyError();
        return false;
    }
    *ppszOut = STR_xpszCreate(sTextOf(clValue).c_str());
    return true;
}

bool CSQLRequeteNatif::bSQLLitColForSQLTable(CAny* pclValue) {
    if (!m_nStatement) return false;
    if (_pclNatif()->bGetRow(pclValue, m_nStatement, "\t", -1, 0)) return true;
    _CopyError();
    return false;
}

bool CSQLRequeteNatif::bSQLLitMemo(CKLMemoImage** ppclOut, int32_t nColumn) {
    CRef<CKLMemoImage> pclImage = MakeRef<CKLMemoImage>();
    CKLBIN clContent;
    if (m_nStatement) {
        CAny clValue;
        if (_pclNatif()->bGetBLOBValue(&clValue, m_nStatement, nColumn, 0)) {
            m_bNoError = 1;
            if (clValue.wGetType() == type::Binary && !clValue.bIsNull()) clContent = clValue.clGetBIN();
        } else {
            _CopyError();
        }
    }
    pclImage->SetBinData(clContent);
    *ppclOut = pclImage.pclDetach();
    return m_nStatement && m_bNoError;
}

bool CSQLRequeteNatif::bSQLColonne(char** ppszOut, bool bDetailed) {
    if (!m_nStatement) return false;
    CTableDesc* pclDesc = _pclNatif()->pclGetTableDescRequete(m_nStatement);
    if (!pclDesc) {
        _CopyError();
        return false;
    }
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    return CSQLConnexion::bSQLColonneFromTableDesc(ppszOut, pclDesc, bDetailed);
}

bool CSQLRequeteNatif::bSetVariable(CContext* pclContext) {
    m_nPublishedId = m_nQueryId;
    CKLDSTRArray& clTitles = pclContext->pstGetVariableSQL55()->TitreCol;
    clTitles.Vide();
    for (int32_t nColumn = 1; m_nStatement && nColumn <= m_nColumns; ++nColumn) {
        CAny clName;
        if (_pclNatif()->bGetColumnName(&clName, m_nStatement, nColumn, 0)) clTitles.bAjoute(sTextOf(clName).c_str());
    }
    return true;
}

bool CSQLRequeteNatif::bSQLInfoGene(CContext* pclContext) {
    bSetVariable(pclContext);
    SetVarSQL55Context(pclContext);
    return m_pclConnection ? m_pclConnection->bSQLInfoGene(pclContext, this) : false;
}

bool CSQLRequeteNatif::bSQLFerme() {
    if (m_pclConnection && m_nStatement) _pclNatif()->bFreeStmt(std::exchange(m_nStatement, 0), 0);
    m_nStatement = 0;
    return CSQLRequete::bSQLFerme();
}

CSQLRequete* CSQLRequeteNatif::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRef<CSQLRequeteNatif> pclCopy = CRef<CSQLRequeteNatif>::Share(new CSQLRequeteNatif());
    pclCopy->_CopyBase(pclContext, *this, pclMap, piInfo, dwOptions);
    // The copy takes no statement: it moves over the rows that it holds.
    pclCopy->_CopyDirect(*this);
    return pclCopy.pclDetach();
}
