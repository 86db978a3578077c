// A query run through a native driver's SQL functions. It fetches its rows itself, keeps each as one text whose
// columns are joined by a separator that a value cannot hold, and reads single columns from the driver's current row.
#pragma once

#include <memory>
#include <vector>

#include "native/SQLRequete.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

class CSQLConnexionNatif;

/// One parameter of a native query: a memo reference of the SQL text.
class CValParser {
public:
    /// What the reference names.
    static constexpr int32_t nItem = 0;
    static constexpr int32_t nBinaryFile = 1;
    static constexpr int32_t nText = 17;  ///< a text file or a text item

    CAny clValue;  ///< the file or item name, as a C text
    int32_t nStart = 0;
    int32_t nLength = 0;
    int32_t nKind = nItem;
    CTString sText1;
    CTString sText2;
    CTString sText3;
};

/// The parameters of a native query, then a second list that the engine leaves empty.
class CTabValParser {
public:
    std::vector<std::unique_ptr<CValParser>> vParameters;
    std::vector<std::unique_ptr<CValParser>> vSecond;
};

class CSQLRequeteNatif : public CSQLRequeteDirecte {
public:
    CSQLRequeteNatif(const char* pszName, CSQLConnexion* pclConnection);
    ~CSQLRequeteNatif() override;

    bool bSQLLitCol(char** ppszOut, int32_t nColumn) override;
    bool bSQLLitMemo(CKLMemoImage** ppclOut, int32_t nColumn) override;
    bool bSQLLitMemoText(char** ppszOut, int32_t nColumn) override { return bSQLLitCol(ppszOut, nColumn); }
    bool bSQLInfoGene(CContext* pclContext) override;
    bool bSQLAvance(int32_t* pnOut) override;
    bool xbSQLExec(const char* pszSQL, CContext* pclContext) override;
    bool bSQLColonne(char** ppszOut, bool bDetailed) override;
    bool bSQLFerme() override;
    bool bSQLLitColForSQLTable(CAny* pclValue) override;
    bool bRecupereByFetch(int64_t llRows, bool bRememberLimit, bool bFromTimer) override;
    CSQLRequete* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    using CSQLRequeteDirecte::bSetVariable;
    bool bSetVariable(CContext* pclContext);

    uint32_t dwGetErrorId() const { return m_bNoError ? 0 : static_cast<uint32_t>(m_nErrorNumber); }
    const char* pszGetErrorMessage() const { return m_bNoError ? "" : m_sErrorMessage.pszGetString(); }
    int32_t nGetStmtId() const { return m_nStatement; }

    /// The memo references of the text as parameters; false when the scan cannot be made.
    static bool _bAnalyseRZMemoBinaire(const char* pszSQL, std::unique_ptr<CTabValParser>* ppclParameters);

private:
    CSQLRequeteNatif() = default;
    bool _bHasRows() const override { return true; }
    CSQLConnexionNatif* _pclNatif() const;
    /// Takes the connection's last error.
    void _CopyError();
    bool _bFetch();

    int32_t m_nStatement = 0;
    int32_t m_bNoError = 1;
    int32_t m_nErrorNumber = 0;
    CKLDSTR m_sErrorMessage;
};
