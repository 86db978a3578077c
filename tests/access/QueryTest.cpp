// Query trees built by hand, as the SQL library builds them: products, named queries and what the program may do with
// them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FailingAllocation.h"
#include "access/Query.h"
#include "access/SnapShot.h"
#include "access/TableAccess.h"
#include "base/AUString.h"
#include "base/XError.h"
#include "context/Context.h"
#include "host/CommandeSql.h"
#include "host/ExpEvaluable.h"
#include "host/InfoRubrique.h"
#include "items/ItemData.h"
#include "items/RecordGeneric.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/CopyContext.h"
#include "storage/CopyContextInfo.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/ThrownError.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

/// One column that reads an item of a source or, with an aggregate code, aggregates one.
class CColumn final : public IInfoRubrique {
public:
    // The table name is the alias under which a leaf was opened, such as "S" for Sale, and not the
    // name of the file. Without an alias of its own, the column is named after its item.
    CColumn(std::string sTable, std::string sItem, std::string sAlias = {}, int nElement = -1)
        : m_sTable(std::move(sTable)), m_sItem(std::move(sItem)), m_sAlias(std::move(sAlias)), m_nElement(nElement) {}
    /// An aggregate of that item (none: a count of rows), given as a column of that name, type and size.
    static CColumn Aggregate(eAGGREGATE eCode, std::string sItem, std::string sName, eVXTYPES eType,
                             bool bDistinct = false) {
        // An aggregate names no table. The size stays at the default of 8 bytes, which fits the I8
        // and R8 types that the tests ask for.
        CColumn clColumn({}, std::move(sItem), std::move(sName));
        clColumn.m_eKind = eCOLUMNKIND::Aggregate;
        clColumn.m_eCode = eCode;
        clColumn.m_eType = eType;
        clColumn.m_bDistinct = bDistinct;
        return clColumn;
    }
    /// A value that the query computes, of that type and size.
    static CColumn Valued(std::string sName, eVXTYPES eType, uint32_t nSize) {
        CColumn clColumn({}, {}, std::move(sName));
        clColumn.m_eKind = eCOLUMNKIND::Valued;
        clColumn.m_eType = eType;
        clColumn.m_nSize = nSize;
        return clColumn;
    }
    /// A column of the source of a grouped result set, of its type and size.
    CColumn& Typed(eVXTYPES eType, uint32_t nSize) {
        // Returning the column itself lets a test set the type on a temporary inside a list. The
        // list copies the column before the temporary ends.
        m_eType = eType;
        m_nSize = nSize;
        return *this;
    }
    // The names returned here and below point into the column's own strings, so they last no
    // longer than the column does.
    const char* pszGetTableName() const override { return m_sTable.c_str(); }
    const char* pszGetName() const override { return m_sAlias.empty() ? m_sItem.c_str() : m_sAlias.c_str(); }
    const char* pszGetSourceItemName() const override { return m_sItem.c_str(); }
    int nGetPosition() const override { return 0; }
    uint32_t nGetSize(IDataAccess*) const override { return m_nSize; }
    eVXTYPES eGetType(IDataAccess*) const override { return m_eType; }
    const char* pszGetSourceName() const override { return m_sItem.c_str(); }
    eCOLUMNKIND eGetKind() const override { return m_eKind; }
    // An aggregate column is its own aggregate. The pointer hands over no ownership.
    IInfoRubrique* piGetAggregate() override { return m_eKind == eCOLUMNKIND::Aggregate ? this : nullptr; }
    int nGetElement() const override { return m_nElement; }
    // An aggregate reports no alias even though m_sAlias holds its name, which is still given by
    // pszGetName().
    const char* pszGetAlias() const override { return m_eKind == eCOLUMNKIND::Aggregate ? "" : m_sAlias.c_str(); }
    IExpEvaluable* piGetExpression(IDataAccess*) override { return nullptr; }
    eAGGREGATE nGetAggregateCode() const override { return m_eCode; }
    // Null, and not an empty string, stands for COUNT(*), which has no item to aggregate.
    const char* pszGetAggregatedItem() const override { return m_sItem.empty() ? nullptr : m_sItem.c_str(); }
    bool bAllValues() const override { return !m_bDistinct; }
    // Leaves the caller's variables as they are.
    void GetDigits(IDataAccess*, int*, int*) const override {}

private:
    std::string m_sTable, m_sItem, m_sAlias;
    int m_nElement;
    eCOLUMNKIND m_eKind = eCOLUMNKIND::Item;
    eAGGREGATE m_eCode = eAGGREGATE::Count;
    eVXTYPES m_eType = eVXTYPES::None;
    uint32_t m_nSize = 8;
    bool m_bDistinct = false;
};

// Hands out the selected and the grouping columns one at a time. It owns copies of them, and the
// pointers it gives stay valid as long as it lives, since neither list changes after construction.
class CColumns final : public IEnumInfoRubrique {
public:
    explicit CColumns(std::vector<CColumn> aclColumns, int nJoinKind = 0, std::vector<CColumn> aclGroups = {})
        : m_aclColumns(std::move(aclColumns)), m_aclGroups(std::move(aclGroups)), m_nJoinKind(nJoinKind) {}
    IInfoRubrique* piGetSelectItem(bool bFirst) override { return piNext(m_aclColumns, m_nNext, bFirst); }
    // A HAVING condition does not come through the column list in these tests: pclGrouped() sets
    // it on the result set.
    IInfoRubrique* piGetHavingItem(bool) override { return nullptr; }
    // The groups have a position of their own, so walking them does not disturb a walk through the
    // selected columns.
    IInfoRubrique* piGetGroupItem(bool bFirst) override { return piNext(m_aclGroups, m_nNextGroup, bFirst); }
    const char* pszGetUnionTableName() const override { return ""; }
    // Gives the same join kind for whatever pair it is asked about, and leaves both names
    // untouched.
    int32_t nGetJoinKind(char*, char*) override { return m_nJoinKind; }

private:
    // Once past the end it goes on returning null until a call with bFirst starts again. With two
    // columns, the calls true, false, false give the first, the second and null.
    static IInfoRubrique* piNext(std::vector<CColumn>& aclList, size_t& nNext, bool bFirst) {
        if (bFirst) nNext = 0;
        return nNext < aclList.size() ? &aclList[nNext++] : nullptr;
    }
    std::vector<CColumn> m_aclColumns;
    std::vector<CColumn> m_aclGroups;
    size_t m_nNext = 0;
    size_t m_nNextGroup = 0;
    int m_nJoinKind;
};

/// A SELECT, as far as the named query asks.
class CSelect final : public ICommandeSql {
public:
    // Keeps only a pointer: the column list must live as long as anything may ask this command for
    // it.
    explicit CSelect(CColumns* pclColumns) : m_pclColumns(pclColumns) {}
    eCOMMANDKIND eGetKind() const override { return eCOMMANDKIND::Select; }
    IValeursSql* piGetValues() override { return nullptr; }
    IEnumInfoRubrique* piGetSelectList() override { return m_pclColumns; }
    // No SELECT inside it, unlike CUnion, which reports its branches here.
    uint32_t nGetSelectCount() const override { return 0; }
    IDataAccess* piGetSelectAccess(uint32_t) override { return nullptr; }
    bool bDistinct() const override { return false; }
    void GetFileNames(CTStringArray*) const override {}
    // The tests create their commands on the stack, so there is nothing to free.
    void Release() override {}
    IDataAccess* piGetInsertSource() override { return nullptr; }

private:
    CColumns* m_pclColumns;
};

/// HAVING N > 1, on the items of the result set that it is bound to.
class CMoreThanOne final : public IExpEvaluable {
public:
    // Must run before the first evaluation, as m_pclItem is null until then. It looks up the item
    // once, and each evaluation then reads that item's current value.
    void Bind(CDataAccess* pclResult) { m_pclItem = pclResult->xpclGetItemData("N"); }
    bool bEvaluate(CAny* pclResult) override {
        CAny clCount;
        m_pclItem->xGetValue(&clCount, 0);
        // N is declared as an 8-byte integer, so it is turned into a real before it is read as
        // one.
        clCount.nCastTo(type::R8);
        double dCount = 0;
        clCount.nGetREAL(&dCount);
        // With the fixture's sales, client 1 has a count of 2 and passes, while client 2 has a
        // count of 1 and fails.
        pclResult->SetBool(dCount > 1);
        // True says that the evaluation worked. The answer to the condition itself is in
        // pclResult.
        return true;
    }
    void xInit() override {}
    void xInit(IDataAccess*) override {}
    IExpEvaluable* vxpiCopyContext(CHashTableBounce*, ICopyContextInfo*, uint32_t) override { return nullptr; }
    const CXError* pclGetError() const override { return nullptr; }

private:
    CItemData* m_pclItem = nullptr;
};

/// A UNION, as far as the union asks: the SELECTs already built, and the columns of the first.
class CUnion final : public ICommandeSql {
public:
    // Holds pointers to branches that are built beforehand, in the order in which their rows are
    // to come. The columns are borrowed as in CSelect, and bDistinct is false for UNION ALL.
    CUnion(std::vector<CDataAccess*> apclSelects, CColumns* pclColumns, bool bDistinct)
        : m_apclSelects(std::move(apclSelects)), m_pclColumns(pclColumns), m_bDistinct(bDistinct) {}
    eCOMMANDKIND eGetKind() const override { return eCOMMANDKIND::Select; }
    IValeursSql* piGetValues() override { return nullptr; }
    IEnumInfoRubrique* piGetSelectList() override { return m_pclColumns; }
    uint32_t nGetSelectCount() const override { return static_cast<uint32_t>(m_apclSelects.size()); }
    // The index is not checked, so it must be below nGetSelectCount().
    IDataAccess* piGetSelectAccess(uint32_t n) override { return m_apclSelects[n]; }
    bool bDistinct() const override { return m_bDistinct; }
    void GetFileNames(CTStringArray*) const override {}
    void Release() override {}
    IDataAccess* piGetInsertSource() override { return nullptr; }

private:
    std::vector<CDataAccess*> m_apclSelects;
    CColumns* m_pclColumns;
    bool m_bDistinct;
};

// Gives each test a fresh engine on two small files in a temporary folder: Client, and Sale, whose
// Client item refers to Client.Id. The helpers build the pieces of a query tree from the bottom
// up: a leaf on a file, a named query over it, and a grouped result set over that. Tests close the
// top of the tree that they build before the engine goes.
class Query : public testing::Test {
protected:
    Query() {
        using enum eVXTYPES;
        // The description of the files is written first, because the engine opens it from the disk
        // before it can create the files it names.
        xWriteAnalysis(m_sAnalysis.c_str(), {.sName = "Shop",
                                             .sGUID = "00112233445566778899AABBCCDDEEFF",
                                             .astFiles = {{.sName = "Client",
                                                           .sDirectory = m_clFolder.sPath(),
                                                           .astItems = {{"Id", I4, 0, keyword::Unique},
                                                                        {"Name", Text, 20},
                                                                        {"Tag", Text, 3},
                                                                        {"Wide", UnicodeText, 4}}},
                                                          {.sName = "Sale",
                                                           .sDirectory = m_clFolder.sPath(),
                                                           .astItems = {{"Num", I4, 0, keyword::Unique},
                                                                        {"Amount", I4},
                                                                        {"Client", I4, 0, keyword::Duplicates},
                                                                        {"Label", UnicodeText, 12}}}}});
        m_pclContext = m_clEngine.xpclGetContext();
        clManager().xOpenAnalysis(m_sAnalysis.c_str(), nullptr, nullptr, nullptr);
        // An EXPECT is used because a fatal assertion returns from its function, which a
        // constructor does not allow.
        for (const char* pszFile : {"Client", "Sale"}) EXPECT_TRUE(m_pclContext->bVCreation(pszFile, nullptr));
        for (const auto& [nId, pszName] : {std::pair{1, "Ann"}, {2, "Bob"}}) Add("Client", {{"Id", nId}}, pszName);
        // Amount is twice the number: sales 10 and 20 give client 1 the amounts 20 and 40, and
        // sale 30 gives client 2 the amount 60. Both totals are therefore 60, and only counts and
        // means tell the groups apart.
        for (const auto& [nNum, nClient] : {std::pair{10, 1}, {20, 1}, {30, 2}})
            Add("Sale", {{"Num", nNum}, {"Amount", nNum * 2}, {"Client", nClient}}, nullptr);
    }

    CTableManager& clManager() { return *m_pclContext->pclGetTableManager(); }

    void Add(const char* pszFile, const std::vector<std::pair<const char*, int>>& astValues, const char* pszName) {
        CDataAccess* pclAccess = clManager().xpclGetUserDataAccess(pszFile);
        // The user's access is shared by all calls, so items left from the record before are
        // cleared before new values go in.
        pclAccess->xVRAZ("*", 0, nullptr);
        for (const auto& [pszItem, nValue] : astValues) {
            CAny clValue;
            clValue.SetI4(nValue);
            pclAccess->xpclGetItemData(pszItem)->xSetValue(&clValue, 0);
        }
        // Only Client has a Name item, so sales pass null.
        if (pszName) pclAccess->xpclGetItemData("Name")->xSetValueFromString(pszName, 0);
        pclAccess->xVAjoute(0);
    }

    /// A second access to the file, under an alias, as a leaf of a query.
    CDataAccess* pclLeaf(const char* pszFile, const char* pszAlias) {
        // A new access has a position of its own, so browsing it does not move the user's access
        // that Add() writes with.
        CDataAccess* pclAccess = clManager().xpclGetNewDataAccess(pszFile, true, nullptr, nullptr, true, 0);
        // The columns refer to the leaf by this alias, so it is set before a query is built on the
        // leaf.
        pclAccess->xSetAliasNameInQuery(pszAlias);
        pclAccess->xVOuvre(eACCESS::Read, 0, nullptr);
        return pclAccess;
    }

    static int nValue(CDataAccess* pclQuery, const char* pszItem) {
        CAny clValue;
        pclQuery->xpclGetItemData(pszItem)->xGetValue(&clValue, 0);
        int nResult = 0;
        clValue.nGetINT(&nResult);
        return nResult;
    }

    /// SELECT Client, COUNT(*) AS N, SUM(Amount) AS Total, AVG(Amount) AS Mean FROM Sale [GROUP BY Client], filled.
    CDataAccess* pclGrouped(bool bGroupBy, CMoreThanOne* pclHaving = nullptr, bool bDistinct = false,
                            const char* pszName = "G") {
        // The grouping reads from a named query and not from the file, and this query gives it
        // just the two items it needs. These lists and the command end with this function while
        // the result set lives on, so they serve the building and the fill only.
        CColumns clSourceColumns({{"S", "Client"}, {"S", "Amount"}});
        CSelect clSource(&clSourceColumns);
        CDataAccess* pclQuery =
            clManager().xpclCreateQueryAccess(&clSource, "QS", CAUStringManip("SELECT"), pclLeaf("Sale", "S"), 0);
        std::vector<CColumn> aclColumns;
        if (bGroupBy) aclColumns.push_back(CColumn("S", "Client").Typed(eVXTYPES::I4, 4));
        // The distinct form counts the different clients in place of the rows, under the same
        // column name, so callers read N either way.
        aclColumns.push_back(bDistinct ? CColumn::Aggregate(eAGGREGATE::Count, "Client", "N", eVXTYPES::I8, true)
                                       : CColumn::Aggregate(eAGGREGATE::Count, "", "N", eVXTYPES::I8));
        aclColumns.push_back(CColumn::Aggregate(eAGGREGATE::Sum, "Amount", "Total", eVXTYPES::I8));
        aclColumns.push_back(CColumn::Aggregate(eAGGREGATE::Average, "Amount", "Mean", eVXTYPES::R8));
        std::vector<CColumn> aclGroups;
        // The grouping column repeats the selected one with the same type and size.
        if (bGroupBy) aclGroups.push_back(CColumn("S", "Client").Typed(eVXTYPES::I4, 4));
        CColumns clGrouped(std::move(aclColumns), 0, std::move(aclGroups));
        CDataAccess* pclResult =
            clManager().xpclCreateSnapShotQuery(pszName, pclQuery, &clGrouped, eLOCALIZATION::Memory);
        pclResult->SetQueryMode();
        if (pclHaving) {
            // The condition needs the items of the result set, which exist only now, and the fill
            // further down evaluates it. Binding therefore stands between the two.
            pclHaving->Bind(static_cast<CDataAccess*>(pclResult));
            pclResult->SetHaving(pclHaving);
        }
        // The view is filled before this returns, so the caller can read the groups at once.
        pclResult->xVCreeVue(static_cast<CTSimpleArray<_stITEMNAMEORDERED>*>(nullptr), "", viewopt::Synchronous, 0);
        return pclResult;
    }

    /// A SELECT of one item of a file, under an alias.
    CDataAccess* pclBranch(const char* pszFile, const char* pszAlias, const char* pszItem) {
        // The list and the command last only until this function returns, while the query goes on,
        // as in pclGrouped().
        CColumns clColumns(std::vector<CColumn>{CColumn(pszAlias, pszItem)});
        CSelect clSelect(&clColumns);
        return clManager().xpclCreateQueryAccess(&clSelect, "B", CAUStringManip("SELECT"), pclLeaf(pszFile, pszAlias),
                                                 0);
    }

    /// The first column of every row, first to last, then checked against the rows last to first.
    static std::vector<std::string> asRows(CDataAccess* pclQuery) {
        std::vector<std::string> asForward, asBackward;
        const auto sColumn = [&] {
            CAny clValue;
            // The column is taken by position, so the helper works whatever the query calls it.
            pclQuery->pclGetNItemData(0)->xGetValue(&clValue, 0);
            clValue.nCastTo(type::Text);
            // Built from the pointer alone, the string ends at the first zero byte and not at the
            // length of the view.
            return std::string(clValue.svGetUtilData().data());
        };
        // A browse ends when a read finds no row. The state is tested before each value is taken,
        // so an empty query gives an empty list.
        for (pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, opt::ReadRecord); pclQuery->bGetVTrouve();
             pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, opt::ReadRecord))
            asForward.push_back(sColumn());
        // Rows that come last to first are put in front one by one, which restores the forward
        // order: 30, 20, 10 becomes 10, 20, 30.
        for (pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Last, 1, opt::ReadRecord); pclQuery->bGetVTrouve();
             pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Previous, 1, opt::ReadRecord))
            asBackward.insert(asBackward.begin(), sColumn());
        // A difference is reported without ending the test. ASSERT_EQ could not be used in a
        // function that returns a value.
        EXPECT_EQ(asForward, asBackward);
        return asForward;
    }

    static double dValue(CDataAccess* pclAccess, const char* pszItem) {
        CAny clValue;
        pclAccess->xpclGetItemData(pszItem)->xGetValue(&clValue, 0);
        double dResult = 0;
        // The cast lets one helper read integer counts and sums as well as real means.
        clValue.nCastTo(type::R8);
        clValue.nGetREAL(&dResult);
        return dResult;
    }

    // The order of the members matters: the analysis path is made from the folder, and the engine,
    // declared after both, is destroyed before the folder that holds its files.
    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("shop.rzd");
    CTestEngine m_clEngine;
    CContext* m_pclContext = nullptr;
};

TEST_F(Query, AProductGivesEveryPairLeftMajorInBothDirections) {
    CColumns clColumns({{"C", "Id"}, {"S", "Num"}});
    CDataAccess* pclProduct =
        clManager().xpclCreateQueryCartesian(&clColumns, pclLeaf("Client", "C"), pclLeaf("Sale", "S"));
    CSelect clSelect(&clColumns);
    // The named query gets a list of its own, so its walk does not share a position with the list
    // the product was built from.
    CColumns clNamed({{"C", "Id"}, {"S", "Num"}});
    CSelect clNamedSelect(&clNamed);
    CDataAccess* pclQuery =
        clManager().xpclCreateQueryAccess(&clNamedSelect, "Q", CAUStringManip("SELECT"), pclProduct, 0);

    std::vector<std::pair<int, int>> astForward, astBackward;
    for (pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, opt::ReadRecord); pclQuery->bGetVTrouve();
         pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, opt::ReadRecord))
        astForward.emplace_back(nValue(pclQuery, "Id"), nValue(pclQuery, "Num"));
    for (pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Last, 1, opt::ReadRecord); pclQuery->bGetVTrouve();
         pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Previous, 1, opt::ReadRecord))
        astBackward.insert(astBackward.begin(), {nValue(pclQuery, "Id"), nValue(pclQuery, "Num")});

    // Two clients and three sales make six pairs, and the right side runs through completely
    // before the left one moves on.
    const std::vector<std::pair<int, int>> astExpected = {{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}};
    EXPECT_EQ(astForward, astExpected);
    EXPECT_EQ(astBackward, astExpected);
    // Writes need one table, and are refused before the sources are touched.
    EXPECT_EQ(nCodeThrownBy([&] { pclQuery->xVAjoute(0); }), err::QueryNotOnOneFile);
    clManager().CloseDataAccess(pclQuery);
}

TEST_F(Query, AProductWithAnEmptySideHasNoRow) {
    // Only the right side is emptied. The left one still has two clients, so the product has to
    // find that neither of them has a partner.
    clManager().xpclGetUserDataAccess("Sale")->xVSupprimeTout();
    CColumns clColumns({{"C", "Id"}, {"S", "Num"}});
    CDataAccess* pclProduct =
        clManager().xpclCreateQueryCartesian(&clColumns, pclLeaf("Client", "C"), pclLeaf("Sale", "S"));
    // The product is browsed directly here, without a named query above it.
    pclProduct->xQueryMode_ParseTable(ePARSEDIRECTION::First, 1, opt::ReadRecord, nullptr, true);
    EXPECT_FALSE(pclProduct->bGetVTrouve());
    clManager().CloseDataAccess(pclProduct);
}

TEST_F(Query, ANamedQueryOnOneFileReadsNextByCountAndWritesBack) {
    // Amount is selected as Total, and from here on the query knows the item by that name only.
    CColumns clColumns({{"S", "Num"}, {"S", "Amount", "Total"}});
    CSelect clSelect(&clColumns);
    CDataAccess* pclQuery =
        clManager().xpclCreateQueryAccess(&clSelect, "Q", CAUStringManip("SELECT"), pclLeaf("Sale", "S"), 0);
    ASSERT_NE(pclQuery->pclGetItemData("Total"), nullptr);

    pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, opt::ReadRecord);
    ASSERT_TRUE(pclQuery->bGetVTrouve());
    EXPECT_EQ(nValue(pclQuery, "Num"), 10);
    // Three steps on two records left: the query stays on the record it was on, not found.
    pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 3, opt::ReadRecord);
    EXPECT_FALSE(pclQuery->bGetVTrouve());
    EXPECT_EQ(nValue(pclQuery, "Num"), 10);

    // Two steps from record 10 reach 30. This holds only because the read that failed left the
    // query on 10.
    pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 2, opt::ReadRecord);
    ASSERT_TRUE(pclQuery->bGetVTrouve());
    EXPECT_EQ(nValue(pclQuery, "Num"), 30);
    CAny clTotal;
    clTotal.SetI4(99);
    pclQuery->xpclGetItemData("Total")->xSetValue(&clTotal, 0);
    // A record number other than 0 is refused. The call below passes 0, which means the current
    // record, and writes sale 30.
    EXPECT_EQ(nCodeThrownBy([&] { pclQuery->xVModifie(3, 0); }), err::QueryModifyByNumber);
    pclQuery->xVModifie(0, 0);

    // A separate access reads the value from the file and not from the query's own buffer. It uses
    // the file's name Amount, to which the change of Total has to have gone.
    CDataAccess* pclFile = pclLeaf("Sale", "Other");
    CAny clThirty;
    clThirty.SetI4(30);
    pclFile->xVRecherche("Num", &clThirty, opt::ReadRecord);
    ASSERT_TRUE(pclFile->bGetVTrouve());
    EXPECT_EQ(nValue(pclFile, "Amount"), 99);
    clManager().CloseDataAccess(pclFile);
    clManager().CloseDataAccess(pclQuery);
}

TEST_F(Query, TheRecordBufferHoldsTheColumnsAndRefusesAShorterOne) {
    CColumns clColumns({{"C", "Id"}, {"C", "Name"}});
    CSelect clSelect(&clColumns);
    auto* pclQuery = static_cast<CQuery*>(
        clManager().xpclCreateQueryAccess(&clSelect, "Q", CAUStringManip("SELECT"), pclLeaf("Client", "C"), 0));
    const uint32_t nSize = pclQuery->nGetRecordSizeAtInit();
    // Id takes 4 bytes, and Name takes its 20 characters and a closing zero.
    ASSERT_EQ(nSize, 4u + 21u);
    pclQuery->xVLitxxx(nullptr, ePARSEDIRECTION::Last, 1, opt::ReadRecord);
    // The filler makes bytes that nobody wrote visible, which the short buffer below relies on.
    std::vector<uint8_t> abyBuffer(nSize, 0xEE);
    pclQuery->xUpdateRecordFromRZVX(abyBuffer.data(), nSize);
    int32_t nId = 0;
    // The bytes are copied out, since a byte buffer may not simply be read as an integer.
    std::memcpy(&nId, abyBuffer.data(), 4);
    EXPECT_EQ(nId, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(abyBuffer.data() + 4), "Bob");
    EXPECT_EQ(nCodeThrownBy([&] { pclQuery->xUpdateRecordFromRZVX(abyBuffer.data(), nSize - 1); }),
              err::RecordBufferTooSmall);

    // With short buffers accepted, only the items that fit wholly are moved.
    pclQuery->nSetStatus(eSTATUS::SpecialOptions, status::AcceptShortBuffers);
    // Six bytes hold the Id and leave 2 for a Name that needs 21. Name must be left out whole, so
    // bytes 4 and 5 keep the filler.
    std::vector<uint8_t> abyShort(6, 0xEE);
    pclQuery->xUpdateRecordFromRZVX(abyShort.data(), 6);
    EXPECT_EQ(abyShort[4], 0xEE);
    EXPECT_EQ(abyShort[5], 0xEE);
    clManager().CloseDataAccess(pclQuery);
}

TEST_F(Query, AGroupingCountsSumsAndAveragesEachGroup) {
    CDataAccess* pclResult = pclGrouped(true);
    std::vector<std::tuple<int, double, double, double>> astRows;
    // Reading by Client gives the groups in the order of that item, so the rows can be compared as
    // a list.
    for (pclResult->xVLitxxx("Client", ePARSEDIRECTION::First, 1, opt::ReadRecord); pclResult->bGetVTrouve();
         pclResult->xVLitxxx("Client", ePARSEDIRECTION::Next, 1, opt::ReadRecord))
        astRows.emplace_back(nValue(pclResult, "Client"), dValue(pclResult, "N"), dValue(pclResult, "Total"),
                             dValue(pclResult, "Mean"));
    // Client 1 has two sales, of 20 and 40, hence a sum of 60 and a mean of 30. Client 2 has one
    // sale of 60, which is both its sum and its mean.
    const std::vector<std::tuple<int, double, double, double>> astExpected = {{1, 2, 60, 30.0}, {2, 1, 60, 60.0}};
    EXPECT_EQ(astRows, astExpected);
    clManager().CloseDataAccess(pclResult);
}

TEST_F(Query, AGroupingOfCountsThatMovesToTheDiskWhileItFillsKeepsEveryGroupsCounts) {
    // Six clients, client c with c sales, whose amount is given on every second one.
    clManager().xpclGetUserDataAccess("Sale")->xVSupprimeTout();
    // Num is a unique key, so it runs on across all clients and reaches 21, the sum of 1 to 6.
    int nNum = 0;
    for (int nClient = 1; nClient <= 6; ++nClient)
        for (int n = 0; n < nClient; ++n) {
            ++nNum;
            Add("Sale", {{"Num", nNum}, {"Client", nClient}}, nullptr);
            if (n % 2 == 0) continue;
            // The user's access still stands on the sale that Add() has just written, so the
            // amount goes into that record.
            CDataAccess* pclSale = clManager().xpclGetUserDataAccess("Sale");
            CAny clAmount;
            clAmount.SetI4(n);
            pclSale->xpclGetItemData("Amount")->xSetValue(&clAmount, 0);
            pclSale->xVModifie(0, 0);
        }
    // The same records as a grouping that may move to the disk. Each of its groups takes two allocations of a record's
    // size while the rows come, one for the table and one for the copy that the rows add to: each, in turn, fails.
    for (int nAfter = 0; nAfter < 12; ++nAfter) {
        // Six groups with two allocations each make twelve. With nAfter at 0 the first of them
        // fails, and with 11 the last. The trace names the round in a failure message.
        SCOPED_TRACE(nAfter);
        CColumns clSourceColumns({{"S", "Client"}, {"S", "Amount"}});
        CSelect clSource(&clSourceColumns);
        CDataAccess* pclQuery =
            clManager().xpclCreateQueryAccess(&clSource, "QS", CAUStringManip("SELECT"), pclLeaf("Sale", "S"), 0);
        CColumns clGrouped({CColumn("S", "Client").Typed(eVXTYPES::I4, 4),
                            CColumn::Aggregate(eAGGREGATE::Count, "", "N", eVXTYPES::I8),
                            CColumn::Aggregate(eAGGREGATE::Count, "Amount", "C", eVXTYPES::I8)},
                           0, {CColumn("S", "Client").Typed(eVXTYPES::I4, 4)});
        // This storage starts in memory and may move to the disk, unlike the memory-only one of
        // pclGrouped().
        auto* pclResult = static_cast<CSnapShot*>(
            clManager().xpclCreateSnapShotQuery("G", pclQuery, &clGrouped, eLOCALIZATION::MemoryThenDisk));
        pclResult->SetQueryMode();
        // The count of failures and the delay are set before the size, because a size other than 0
        // is what switches the failing on.
        gnFailures = 0;
        gnFailAfter = nAfter;
        // A stored record is one block, so the size is that of the record object and its image
        // together. It can be computed only once the result set has its current record.
        gnFailingSize = sizeof(CRecordGeneric) + pclResult->pclGetCurrentRecord()->nGetSizeOnDisk();
        try {
            pclResult->xVCreeVue(static_cast<CTSimpleArray<_stITEMNAMEORDERED>*>(nullptr), "", viewopt::Synchronous, 0);
        } catch (const CXExceptionMemory&) {
            // A failed allocation has to be answered by the move to the disk, so the exception
            // must not get out of the fill.
            ADD_FAILURE() << "memory ran out for good";
        }
        // Shows that the chosen allocation was really reached. With 0 the round would have tested
        // nothing.
        EXPECT_EQ(gnFailures, 1);
        // Switched off before the reads and before the next round, whose allocations of the same
        // size must succeed.
        gnFailingSize = 0;
        EXPECT_EQ(pclResult->eGetLocalization(), eLOCALIZATION::Disk);
        std::vector<std::tuple<int, double, double>> astRows;
        for (pclResult->xVLitxxx("Client", ePARSEDIRECTION::First, 1, opt::ReadRecord); pclResult->bGetVTrouve();
             pclResult->xVLitxxx("Client", ePARSEDIRECTION::Next, 1, opt::ReadRecord))
            astRows.emplace_back(nValue(pclResult, "Client"), dValue(pclResult, "N"), dValue(pclResult, "C"));
        const std::vector<std::tuple<int, double, double>> astExpected = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3},
                                                                          {4, 4, 4}, {5, 5, 5}, {6, 6, 6}};
        // Each client c must still have its c rows. A group lost or counted twice during the move
        // would show here.
        EXPECT_EQ(astRows, astExpected);
        clManager().CloseDataAccess(pclResult);
    }
}

TEST_F(Query, AGroupedResultSetCopiedForAnotherThreadGroupsAgainOnItsOwn) {
    CDataAccess* pclResult = pclGrouped(true);
    CHashTableBounce clMap;
    CCopyContextInfo clInfo;
    // The copy takes over the definition of the grouping, and is still to be filled from the
    // source by its own run below.
    auto* pclCopy = static_cast<CDataAccess*>(pclResult->vxpclCopyContext(m_pclContext, &clMap, &clInfo, 0));
    ASSERT_EQ(pclCopy->eGetAccessType(), eDATAACCESSTYPE::SnapShotQuery);
    // The copy groups again with counts and sums of its own.
    Add("Sale", {{"Num", 40}, {"Amount", 80}, {"Client", 2}}, nullptr);
    // The sale was added after the original had been filled, so only a new reading of the source
    // can show it.
    pclCopy->xVExecuteVue(CAUStringManip(""));
    std::vector<std::tuple<int, double, double, double>> astRows;
    for (pclCopy->xVLitxxx("Client", ePARSEDIRECTION::First, 1, opt::ReadRecord); pclCopy->bGetVTrouve();
         pclCopy->xVLitxxx("Client", ePARSEDIRECTION::Next, 1, opt::ReadRecord))
        astRows.emplace_back(nValue(pclCopy, "Client"), dValue(pclCopy, "N"), dValue(pclCopy, "Total"),
                             dValue(pclCopy, "Mean"));
    // Client 2 now has the amounts 60 and 80: 140 in all and 70 on average. Totals carried over
    // from the first fill would make both groups larger.
    const std::vector<std::tuple<int, double, double, double>> astExpected = {{1, 2, 60, 30.0}, {2, 2, 140, 70.0}};
    EXPECT_EQ(astRows, astExpected);
    // The test deletes the copy itself, whereas the original is closed through the table manager.
    delete pclCopy;
    clManager().CloseDataAccess(pclResult);
}

TEST_F(Query, HavingDeletesTheGroupsThatFailItAndDistinctCountsEachValueOnce) {
    // The reference is held to the end of the test, because the result set is given a plain
    // pointer.
    auto pclHaving = MakeRef<CMoreThanOne>();
    CDataAccess* pclResult = pclGrouped(true, pclHaving.get());
    // Client 2 has a single sale and fails N > 1, so of the two groups one is still active.
    ASSERT_EQ(pclResult->xllVNbEnr(countstate::Active, 0), 1);
    pclResult->xVLitxxx("Client", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    EXPECT_EQ(nValue(pclResult, "Client"), 1);
    clManager().CloseDataAccess(pclResult);

    // Three rows, two clients.
    pclResult = pclGrouped(false, nullptr, true);
    pclResult->xVLitxxx("N", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    // The sales name clients 1, 1 and 2, so the distinct count is 2.
    EXPECT_EQ(dValue(pclResult, "N"), 2.0);
    // Distinct applies to the count alone: the sum still takes in every row, 20 + 40 + 60.
    EXPECT_EQ(dValue(pclResult, "Total"), 120.0);
    clManager().CloseDataAccess(pclResult);
}

TEST_F(Query, ACountOfRowsOverAnEmptySourceIsOneRowOfZeroWithoutGroupsAndNoneWithThem) {
    clManager().xpclGetUserDataAccess("Sale")->xVSupprimeTout();
    for (const bool bGroupBy : {false, true}) {
        CDataAccess* pclResult = pclGrouped(bGroupBy);
        EXPECT_EQ(pclResult->xllVNbEnr(countstate::Active, 0), bGroupBy ? 0 : 1) << bGroupBy;
        if (!bGroupBy) {
            // Without a grouping there is no Client column, so the row is read by N.
            pclResult->xVLitxxx("N", ePARSEDIRECTION::First, 1, opt::ReadRecord);
            EXPECT_EQ(dValue(pclResult, "N"), 0.0);
            // A sum of no value is no value.
            EXPECT_FALSE(pclResult->xpclGetItemData("Total")->bItemValueDefined(nullptr));
        }
        clManager().CloseDataAccess(pclResult);
    }
    // A branch of a union has no row of its own there; a name that begins with part of the prefix only is no branch.
    for (const auto& [pszName, nRows] : {std::pair{"UNION_SRC1", 0}, {"UNION_SR", 1}}) {
        // The name alone decides here: both queries are otherwise the same, ungrouped and over the
        // emptied file. UNION_SRC1 gives no row, and UNION_SR gives the usual row of zero.
        CDataAccess* pclResult = pclGrouped(false, nullptr, false, pszName);
        EXPECT_EQ(pclResult->xllVNbEnr(countstate::Active, 0), nRows) << pszName;
        clManager().CloseDataAccess(pclResult);
    }
}

TEST_F(Query, AUnionAllGivesTheRowsOfEachSelectInTurnInBothDirections) {
    CColumns clColumns(std::vector<CColumn>{CColumn("C", "Id")});
    // The branches hold values of different items, Id and Num. The union gives them in one column,
    // which is named after the first SELECT.
    CUnion clCommand({pclBranch("Client", "C", "Id"), pclBranch("Sale", "S", "Num")}, &clColumns, false);
    auto* pclUnion = static_cast<CDataAccess*>(clManager().xpiCreateQueryUnion(&clCommand, "U"));
    CColumns clNamed(std::vector<CColumn>{CColumn("U", "Id")});
    CSelect clSelect(&clNamed);
    CDataAccess* pclQuery = clManager().xpclCreateQueryAccess(&clSelect, "Q", CAUStringManip("SELECT"), pclUnion, 0);
    // Two clients come first and then three sales. asRows() also browses backwards, where the
    // union has to cross from the second branch into the first.
    EXPECT_EQ(asRows(pclQuery), (std::vector<std::string>{"1", "2", "10", "20", "30"}));
    clManager().CloseDataAccess(pclQuery);
}

TEST_F(Query, AUnionWithoutAllReturnsARecordOnceEvenInASecondBrowse) {
    struct stCase {
        const char* pszSecondFile;
        const char* pszSecondAlias;
        const char* pszSecondItem;
        // True for a UNION and false for a UNION ALL.
        bool bDistinct;
        std::vector<std::string> asRows;
    };
    // In the first case both branches read the same records under the same alias, so the second
    // adds nothing. The second case has the same branches, and UNION ALL keeps the repeats.
    const stCase astCases[] = {
        {"Client", "C", "Id", true, {"1", "2"}},
        {"Client", "C", "Id", false, {"1", "2", "1", "2"}},
        // A SELECT on other aliases has records of its own, which no row of the first one returned.
        {"Sale", "S", "Num", true, {"1", "2", "10", "20", "30"}},
    };
    for (const stCase& stRow : astCases) {
        CColumns clColumns(std::vector<CColumn>{CColumn("C", "Id")});
        CUnion clCommand(
            {pclBranch("Client", "C", "Id"), pclBranch(stRow.pszSecondFile, stRow.pszSecondAlias, stRow.pszSecondItem)},
            &clColumns, stRow.bDistinct);
        auto* pclUnion = static_cast<CDataAccess*>(clManager().xpiCreateQueryUnion(&clCommand, "U"));
        CColumns clNamed(std::vector<CColumn>{CColumn("U", "Id")});
        CSelect clSelect(&clNamed);
        CDataAccess* pclQuery =
            clManager().xpclCreateQueryAccess(&clSelect, "Q", CAUStringManip("SELECT"), pclUnion, 0);
        // One call already browses twice, forwards and then backwards. Rows remembered from the
        // first browse would leave the second one empty.
        EXPECT_EQ(asRows(pclQuery), stRow.asRows) << stRow.pszSecondFile << stRow.bDistinct;
        // The memory of the rows returned starts again with the browse.
        EXPECT_EQ(asRows(pclQuery), stRow.asRows) << stRow.pszSecondFile << stRow.bDistinct;
        clManager().CloseDataAccess(pclQuery);
    }
}

TEST_F(Query, AUnionColumnTakesTheWidestTextFormOfItsSelects) {
    struct stCase {
        const char* pszFirstFile;
        const char* pszFirstAlias;
        const char* pszFirstItem;
        const char* pszSecondFile;
        const char* pszSecondAlias;
        const char* pszSecondItem;
        // The type and the least size expected of the union's column.
        eITEMTYPE eType;
        uint32_t nAtLeast;  ///< bytes
    };
    // A 4-byte integer takes 11 characters as text.
    const stCase astCases[] = {
        {"Sale", "S", "Num", "Client", "C", "Tag", eITEMTYPE::Text, 11 + 1},
        {"Client", "C", "Tag", "Sale", "S", "Num", eITEMTYPE::Text, 11 + 1},
        {"Sale", "S", "Num", "Client", "C", "Name", eITEMTYPE::Text, 20 + 1},
        {"Client", "C", "Wide", "Sale", "S", "Label", eITEMTYPE::UnicodeText, 2 * 12 + 2},
    };
    // The first two cases are one pair in both orders, so the width cannot come from the first
    // SELECT alone. In the third, Name is wider than the number. In the last, Label with 12
    // characters is wider than Wide with 4, at two bytes each and two for the closing zero.
    for (const stCase& stRow : astCases) {
        CColumns clColumns(std::vector<CColumn>{CColumn(stRow.pszFirstAlias, stRow.pszFirstItem)});
        CUnion clCommand({pclBranch(stRow.pszFirstFile, stRow.pszFirstAlias, stRow.pszFirstItem),
                          pclBranch(stRow.pszSecondFile, stRow.pszSecondAlias, stRow.pszSecondItem)},
                         &clColumns, false);
        auto* pclUnion = static_cast<CDataAccess*>(clManager().xpiCreateQueryUnion(&clCommand, "U"));
        const CItem& clColumn = *pclUnion->pclGetNItemData(0)->pclGetItem();
        EXPECT_EQ(clColumn.eGetType(), stRow.eType) << stRow.pszFirstItem << "," << stRow.pszSecondItem;
        // Only a lower limit is checked: the column must hold the longest value and may be larger.
        EXPECT_GE(clColumn.nGetItemSize(), stRow.nAtLeast) << stRow.pszFirstItem << "," << stRow.pszSecondItem;
        // No named query was put above the union, so the union itself is closed.
        clManager().CloseDataAccess(pclUnion);
    }
}

TEST_F(Query, EachValuedColumnHasRoomOfItsOwnSizeInTheValuedRecord) {
    // A decimal takes the size of its digits, whatever size the column gives.
    CColumns clColumns(
        {CColumn("S", "Num"), CColumn::Valued("D", eVXTYPES::Decimal, 4), CColumn::Valued("N", eVXTYPES::I4, 4)});
    CSelect clSelect(&clColumns);
    auto* pclQuery = static_cast<CQuery*>(
        clManager().xpclCreateQueryAccess(&clSelect, "Q", CAUStringManip("SELECT"), pclLeaf("Sale", "S"), 0));
    const CItem& clDecimal = *pclQuery->xpclGetItemData("D")->pclGetItem();
    const CItem& clNext = *pclQuery->xpclGetItemData("N")->pclGetItem();
    // The column gave 4 bytes for the decimal, and the item must have taken more.
    EXPECT_GT(clDecimal.nGetItemSize(), 4u);
    // N has to begin where the decimal really ends. An offset worked out from the 4 bytes given
    // would let the two values overlap.
    EXPECT_EQ(clNext.nGetOffset(), clDecimal.nGetOffset() + clDecimal.nGetItemSize());
    ASSERT_NE(pclQuery->pclGetValuedRecord(), nullptr);
    // The record ends with its last valued item, without any room left over.
    EXPECT_EQ(pclQuery->pclGetValuedRecord()->nGetValSize(), clNext.nGetOffset() + clNext.nGetItemSize());
    clManager().CloseDataAccess(pclQuery);
}

TEST_F(Query, ANamedQueryWithoutColumnsShowsOneItemOfItsSourceAndReadsIt) {
    CColumns clColumns(std::vector<CColumn>{});
    CSelect clSelect(&clColumns);
    CDataAccess* pclQuery =
        clManager().xpclCreateQueryAccess(&clSelect, "Q", CAUStringManip("SELECT"), pclLeaf("Sale", "S"), 0);
    // A query with no column still gets one item, so there is something to read for each row.
    ASSERT_EQ(pclQuery->nGetNumItemData(), 1u);
    // The values are the sale numbers, so the item shown is Num.
    EXPECT_EQ(asRows(pclQuery), (std::vector<std::string>{"10", "20", "30"}));
    clManager().CloseDataAccess(pclQuery);
}

TEST_F(Query, AResultSetOfAQueryWritesThroughToTheFileOfEachRecord) {
    CColumns clColumns({{"S", "Num"}, {"S", "Amount"}});
    CSelect clSelect(&clColumns);
    CDataAccess* pclQuery =
        clManager().xpclCreateQueryAccess(&clSelect, "QS", CAUStringManip("SELECT"), pclLeaf("Sale", "S"), 0);
    // The result set takes all the columns of the query, and its records come from a single file,
    // which is what makes writing through possible.
    CDataAccess* pclResult = clManager().xpclGetNewSnapShot("R", pclQuery, "*", eLOCALIZATION::Memory);
    pclResult->SetQueryMode();
    pclResult->xVCreeVue(static_cast<CTSimpleArray<_stITEMNAMEORDERED>*>(nullptr), "",
                         viewopt::Synchronous | viewopt::WriteThrough, 0);
    // The file is read through an access of its own, so the checks see what was stored and not
    // what the result set holds.
    CDataAccess* pclFile = pclLeaf("Sale", "F");
    // Gives -1 when no sale has that number, a value that no sale in this test has as its amount.
    const auto nAmountOf = [&](int nNum) {
        CAny clNum;
        clNum.SetI4(nNum);
        pclFile->xVRecherche("Num", &clNum, opt::ReadRecord);
        return pclFile->bGetVTrouve() ? nValue(pclFile, "Amount") : -1;
    };

    pclResult->xVLitxxx("Num", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    ASSERT_EQ(nValue(pclResult, "Num"), 10);
    CAny clAmount;
    clAmount.SetI4(7);
    pclResult->xpclGetItemData("Amount")->xSetValue(&clAmount, 0);
    // The change has to reach both places: the file, read by number, and the record of the result
    // set itself.
    pclResult->xVModifie(0, 0);
    EXPECT_EQ(nAmountOf(10), 7);
    EXPECT_EQ(nValue(pclResult, "Amount"), 7);

    pclResult->xVLitxxx("Num", ePARSEDIRECTION::Last, 1, opt::ReadRecord);
    ASSERT_EQ(nValue(pclResult, "Num"), 30);
    // The delete takes the sale out of the file and out of the result set, which goes from three
    // records to two.
    pclResult->xVSupprime(0, 0);
    EXPECT_EQ(nAmountOf(30), -1);
    EXPECT_EQ(pclResult->xllVNbEnr(countstate::Active, 0), 2);

    // The record is cleared first, so that the new sale takes nothing over from the one that was
    // current.
    pclResult->xVRAZ("*", 0, nullptr);
    CAny clNum;
    clNum.SetI4(40);
    pclResult->xpclGetItemData("Num")->xSetValue(&clNum, 0);
    // Reuses the value set further up, so the new sale 40 has an amount of 7.
    pclResult->xpclGetItemData("Amount")->xSetValue(&clAmount, 0);
    pclResult->xVAjoute(0);
    EXPECT_EQ(nAmountOf(40), 7);
    clManager().CloseDataAccess(pclFile);
    clManager().CloseDataAccess(pclResult);
}

TEST_F(Query, AGroupedResultSetRefusesToWriteThrough) {
    CDataAccess* pclResult = pclGrouped(true);
    // pclGrouped() filled the view without writing through, so it is created again with that
    // option, and the fill itself is accepted.
    pclResult->xVCreeVue(static_cast<CTSimpleArray<_stITEMNAMEORDERED>*>(nullptr), "",
                         viewopt::Synchronous | viewopt::WriteThrough, 0);
    pclResult->xVLitxxx("Client", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    // The current group, client 1, is made from sales 10 and 20, so there is no single record that
    // a change could go to.
    EXPECT_EQ(nCodeThrownBy([&] { pclResult->xVModifie(0, 0); }), err::GroupedQueryNotWritable);
    clManager().CloseDataAccess(pclResult);
}

}  // namespace
