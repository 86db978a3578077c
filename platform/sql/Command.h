// The command that the library hands the table manager to build a named query, a union, or to run a write.
#pragma once

#include <string>
#include <vector>

#include "Columns.h"
#include "host/CommandeSql.h"

/// The values of an INSERT or an UPDATE: each item with its expression, bound to the accesses that it reads.
class CSqlValues final : public IValeursSql {
public:
    void Add(std::string sItem, CNodePtr pclValue) { m_aclValues.push_back({std::move(sItem), std::move(pclValue)}); }
    /// Binds every value; those of an INSERT ... SELECT read the source.
    void xBind(const CBinding& clBinding);

    void xSetValues(IDataAccess* piAccess) override;
    bool bSetsItem(const char* pszItem) const override;

private:
    struct stValue {
        std::string sItem;
        CNodePtr pclValue;
    };
    std::vector<stValue> m_aclValues;
};

/// Lives as long as the call that it is given to; the lists and accesses that it lends stay the builder's.
class CSqlCommand final : public ICommandeSql {
public:
    explicit CSqlCommand(eCOMMANDKIND eKind) : m_eKind(eKind) {}

    eCOMMANDKIND eGetKind() const override { return m_eKind; }
    IValeursSql* piGetValues() override { return m_pclValues; }
    IEnumInfoRubrique* piGetSelectList() override { return m_pclColumns; }
    uint32_t nGetSelectCount() const override { return static_cast<uint32_t>(m_apiSelects.size()); }
    IDataAccess* piGetSelectAccess(uint32_t nSelect) override {
        return nSelect < m_apiSelects.size() ? m_apiSelects[nSelect] : nullptr;
    }
    bool bDistinct() const override { return m_bDistinct; }
    void GetFileNames(CTStringArray* ptabNames) const override;
    void Release() override { delete this; }
    IDataAccess* piGetInsertSource() override { return m_piInsertSource; }

    CSqlValues* m_pclValues = nullptr;
    CColumnList* m_pclColumns = nullptr;
    std::vector<IDataAccess*> m_apiSelects;
    bool m_bDistinct = false;
    std::vector<std::string> m_asFiles;
    IDataAccess* m_piInsertSource = nullptr;

private:
    const eCOMMANDKIND m_eKind;
};
