#include "SavedQuery.h"

#include <string>
#include <vector>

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

    void Load(const char*, CSimpleBuffer* pclCompiled, const STElementRequest*) override {
        m_sText = sCompiledText(pclCompiled);
        m_asParameters.clear();
        m_clError.RAZ();
        try {
            m_asParameters = xpclParseStatement(m_sText)->asParameters;
        } catch (const CXError& clError) {
            m_clError = clError;  // the run reports it
        }
    }
    uint32_t nGetNbParameters() override { return static_cast<uint32_t>(m_asParameters.size()); }
    const char* pszGetParameterName(uint32_t nParameter) override {
        return nParameter < m_asParameters.size() ? m_asParameters[nParameter].c_str() : nullptr;
    }
    bool bBuildSQLCode(ITableManager*, uint32_t, CAny*) override {
        m_clError = CXError(err::SQLNotSupported, "the text of a query with the values of its parameters");
        return false;
    }
    const char* pszGetSQLCode() override { return m_sText.c_str(); }
    CXError* pclGetError() override { return &m_clError; }

private:
    std::string m_sText;
    std::vector<std::string> m_asParameters;
    CXError m_clError;
};

}  // namespace

ISqlSauve* piNewSavedQuery() {
    return new CSavedQuery;
}
