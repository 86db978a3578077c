// The descriptions that the engine's query nodes are built from: columns, their lists, and computed values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Expression.h"
#include "base/Ref.h"
#include "base/XError.h"
#include "host/ExpEvaluable.h"
#include "host/InfoRubrique.h"
#include "host/ItemTypes.h"

class IItem;

/// A computed value over the current records of the accesses of its binding, or, once bound to one access, over the
/// items of that access that bear its columns' names. It holds no reference on the accesses.
class CExpression final : public IExpEvaluable {
public:
    /// Bound at once to the accesses of the binding, when it has any; otherwise by xInit(access).
    CExpression(CNodePtr pclTree, CBinding clBinding);

    bool bEvaluate(CAny* pclResult) override;
    void xInit() override;
    void xInit(IDataAccess* piAccess) override;
    IExpEvaluable* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    const CXError* pclGetError() const override { return &m_clError; }

    /// The type, size and digits of a column that holds this value.
    eVXTYPES eGetType() const;
    uint32_t nGetSize() const;

private:
    CNodePtr m_pclTree;
    CBinding m_clBinding;
    std::vector<IDataAccess*> m_apiSingle;  ///< the access of xInit(access), when it was given one
    CXError m_clError;
};

/// An aggregate's own description, as a grouped result set asks for it.
struct stAggregate {
    eAGGREGATE eCode = eAGGREGATE::Count;
    std::string sItem;  ///< the column of the source that it reads; empty for COUNT(*)
    bool bAll = true;   ///< false for DISTINCT
};

/// One column of a list. It describes an item of a source, a value that the query computes, or an aggregate.
class CColumnInfo final : public IInfoRubrique {
public:
    const char* pszGetTableName() const override { return m_sTable.c_str(); }
    const char* pszGetName() const override { return m_sName.c_str(); }
    const char* pszGetSourceItemName() const override { return m_sSourceItem.c_str(); }
    int nGetPosition() const override { return m_nPosition; }
    uint32_t nGetSize(IDataAccess* piQuery) const override;
    eVXTYPES eGetType(IDataAccess* piQuery) const override;
    const char* pszGetSourceName() const override { return m_sSourceItem.c_str(); }
    eCOLUMNKIND eGetKind() const override { return m_eKind; }
    IInfoRubrique* piGetAggregate() override { return m_eKind == eCOLUMNKIND::Aggregate ? this : nullptr; }
    int nGetElement() const override { return m_nElement; }
    const char* pszGetAlias() const override { return m_sAlias.c_str(); }
    IExpEvaluable* piGetExpression(IDataAccess* piQuery) override;
    eAGGREGATE nGetAggregateCode() const override { return m_stAggregate.eCode; }
    const char* pszGetAggregatedItem() const override {
        return m_stAggregate.sItem.empty() ? nullptr : m_stAggregate.sItem.c_str();
    }
    bool bAllValues() const override { return m_stAggregate.bAll; }
    void GetDigits(IDataAccess* piQuery, int* pnInteger, int* pnDecimal) const override;

    std::string m_sTable;
    std::string m_sName;
    std::string m_sSourceItem;
    std::string m_sAlias;
    int m_nPosition = 0;
    int m_nElement = -1;
    eCOLUMNKIND m_eKind = eCOLUMNKIND::Item;
    eVXTYPES m_eType = eVXTYPES::None;  ///< of an item column: its item's; of an aggregate: what it gives
    uint32_t m_nSize = 0;
    int m_nInteger = 0, m_nDecimal = 0;
    /// Of a valued column; with a reference.
    CRef<CExpression> m_pclExpression;
    stAggregate m_stAggregate;

private:
    /// Of an item column that was described without a type: the item that it shows in the query.
    const IItem* __piSourceItem(IDataAccess* piQuery) const;
};

/// The three lists of a query node, and what a join or a union asks of them.
class CColumnList final : public IEnumInfoRubrique {
public:
    IInfoRubrique* piGetSelectItem(bool bFirst) override { return __piNext(m_aclSelect, bFirst, &m_nSelect); }
    IInfoRubrique* piGetHavingItem(bool bFirst) override { return __piNext(m_aclHaving, bFirst, &m_nHaving); }
    IInfoRubrique* piGetGroupItem(bool bFirst) override { return __piNext(m_aclGroup, bFirst, &m_nGroup); }
    const char* pszGetUnionTableName() const override { return m_sUnionTable.c_str(); }
    int32_t nGetJoinKind(char* pszLeft, char* pszRight) override;

    /// A column of the select list, under a name that no other column of it has: a repeated name gets a number.
    /// Without `bUnique`, the name stays as it is, for the columns that are looked up with their table.
    CColumnInfo& xAddSelect(const std::string& sName, bool bUnique = true);
    CColumnInfo& xAddHaving(std::string sName);
    CColumnInfo& xAddGroup(std::string sName);
    bool bHasSelectName(const std::string& sName) const;
    const std::vector<std::unique_ptr<CColumnInfo>>& aclGetHaving() const { return m_aclHaving; }

    /// As a join's enumeration tells it: 0 inner, 1 full, 2 right, 3 left.
    int32_t m_nJoinKind = 0;
    std::string m_sLeft, m_sRight;
    std::string m_sUnionTable;

private:
    static IInfoRubrique* __piNext(std::vector<std::unique_ptr<CColumnInfo>>& aclList, bool bFirst, std::size_t* pnAt);

    std::vector<std::unique_ptr<CColumnInfo>> m_aclSelect, m_aclHaving, m_aclGroup;
    std::size_t m_nSelect = 0, m_nHaving = 0, m_nGroup = 0;
};

/// The storage type and size of a column that holds values of a CAny type; text of `nLength` characters.
void TypeOfValue(uint16_t wType, uint32_t nLength, eVXTYPES* peType, uint32_t* pnSize);
/// The bytes that an item of that storage type and described size takes, for the types that a query computes.
uint32_t nSizeOfType(eVXTYPES eType, uint32_t nDescribed);
