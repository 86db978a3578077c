/*
 * Holds the text of one compiled query, lists its parameters and writes their values into it. Load
 * must come first, since it sets the text, the parameter names and the error that the other
 * methods use. bBuildSQLCode then makes the text that pszGetSQLCode returns; until it succeeds,
 * that method gives the loaded text with its parameters.
 */
#include "SavedQuery.h"

#include <string>
#include <vector>

#include "DriverStatement.h"
#include "Expression.h"
#include "Parser.h"
#include "Query.h"
#include "Version.h"
#include "base/XError.h"

namespace {

class CSavedQuery final : public ISqlSauve {
public:
    int32_t nGetVersion() override { return nLibraryVersion; }
    int32_t nGetCompatSince() override { return nLibraryVersion; }
    int32_t nGetDllNum() override { return library::SQL; }
    void Release() override { delete this; }

    // Clears what an earlier Load or build left, so that an object can be loaded again.
    void Load(const char*, CSimpleBuffer* pclCompiled, const STElementRequest*) override {
        m_sText = sCompiledText(pclCompiled);
        m_asParameters.clear();
        m_sCode.clear();
        m_bBuilt = false;
        m_clError.RAZ();
        try {
            m_asParameters = xpclParseStatement(m_sText)->asParameters;
        } catch (const CXError& clError) {
            // The run reports it, unless the query goes to another engine, whose dialect this library does not read.
            m_clError = clError;
            // The names are still wanted when the dialect's parser fails, so they are read by the
            // driver's rules; if that fails too, the list stays empty and the first error is kept.
            try {
                m_asParameters = asDriverParameters(m_sText);
            } catch (const CXError&) {
                m_asParameters.clear();
            }
        }
    }
    uint32_t nGetNbParameters() override { return static_cast<uint32_t>(m_asParameters.size()); }
    const char* pszGetParameterName(uint32_t nParameter) override {
        return nParameter < m_asParameters.size() ? m_asParameters[nParameter].c_str() : nullptr;
    }
    // An error from Load or from an earlier build makes this return false until the next Load.
    bool bBuildSQLCode(ITableManager*, uint32_t nValues, CAny* aclValues) override {
        if (m_clError.nGetUserErrorCode() != 0) return false;
        try {
            // Each value becomes one text constant, so that nothing that it holds is read as SQL.
            m_sCode = xsReplaceParameters(m_sText, [&](const std::string& sName) {
                std::size_t nIndex = 0;
                while (nIndex < m_asParameters.size() && !bSameName(m_asParameters[nIndex], sName)) ++nIndex;
                // A missing or empty value becomes an empty text constant here, where
                // xBindParameters would throw.
                if (nIndex >= nValues || !aclValues || aclValues[nIndex].bIsEmpty()) return sQuotedText("");
                return sQuotedText(sTextOf(aclValues[nIndex]));
            });
        } catch (const CXError& clError) {
            m_clError = clError;
            return false;
        }
        m_bBuilt = true;
        return true;
    }
    // The pointer lasts until the next Load, build or Release.
    const char* pszGetSQLCode() override { return m_bBuilt ? m_sCode.c_str() : m_sText.c_str(); }
    CXError* pclGetError() override { return &m_clError; }

private:
    std::string m_sText;
    std::string m_sCode;
    bool m_bBuilt = false;
    std::vector<std::string> m_asParameters;
    CXError m_clError;
};

}  // namespace

ISqlSauve* piNewSavedQuery() {
    return new CSavedQuery;
}
