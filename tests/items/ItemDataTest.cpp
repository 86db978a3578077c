// What an item value does to records other than its access's current one, where no command reaches.
#include <gtest/gtest.h>

#include "access/DataAccess.h"
#include "base/Ref.h"
#include "context/Context.h"
#include "items/ItemDataMemo.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// Both files lie in `sDirectory`.
stAnalysis stFiles(const std::string& sDirectory) {
    using enum eVXTYPES;
    const stAnalysisItem stNote{"Note", TextMemo, 0, keyword::Duplicates, 1, 8};
    return {
        .sName = "Copies",
        .sGUID = "00112233445566778899AABBCCDDEEFF",
        .astFiles = {{.sName = "From",
                      .sDirectory = sDirectory,
                      .astItems = {{"N", I4},
                                   {"Code", Text, 4},
                                   stNote,
                                   {"K", I4, 0, keyword::Unique},
                                   {"Flag", Bool, 0, keyword::Duplicates}}},
                     {.sName = "To", .sDirectory = sDirectory, .astItems = {{"N", I8}, {"Code", Text, 12}, stNote}}}};
}

struct ItemData : testing::Test {
    ItemData() {
        xWriteAnalysis(sAnalysis.c_str(), stFiles(clFolder.sPath()));
        pclContext = clEngine.xpclGetContext();
        pclContext->pclGetTableManager()->xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);
        for (const char* pszFile : {"From", "To"}) EXPECT_TRUE(pclContext->bVCreation(pszFile, ""));
        pclFrom = pclContext->xpclGetUserDataAccess("From", eOPENTIME::Write);
        pclTo = pclContext->xpclGetUserDataAccess("To", eOPENTIME::Write);
    }

    static void Set(CDataAccess* pclAccess, const char* pszItem, const CAny& clValue) {
        CAny clCopy(clValue);
        pclAccess->xpclGetItemData(pszItem)->xSetValue(&clCopy, 0);
    }
    static CAny clGet(CDataAccess* pclAccess, const char* pszItem, const CRecord* pclRecord = nullptr) {
        CAny clValue;
        pclAccess->xpclGetItemData(pszItem)->vxGetValue(&clValue, pclRecord, 0, copyflag::Unicode);
        return clValue;
    }
    static CAny clText(const char* pszText) {
        CAny clValue;
        clValue.SetText(pszText);
        return clValue;
    }
    static CAny clNumber(int32_t nValue) {
        CAny clValue;
        clValue.SetI4(nValue);
        return clValue;
    }
    static std::string sText(const CAny& clValue) {
        CAny clCopy(clValue);
        clCopy.nCastTo(type::Text);
        return std::string(clCopy.svGetUtilData());
    }
    static int64_t llNumber(const CAny& clValue) {
        CAny clCopy(clValue);
        clCopy.nCastTo(type::I8);
        return clCopy.Get<int64_t>();
    }
    /// The key bytes that the record holds for the item, up to the first zero.
    static std::string sKeyOf(CDataAccess* pclAccess, const char* pszItem, const CRecord* pclRecord) {
        const CItemData* pclItem = pclAccess->xpclGetItemData(pszItem);
        const auto* pKey = reinterpret_cast<const char*>(pclRecord->vxpGetKeyValue(pclAccess, pclItem->pclGetItem()));
        return std::string(pKey, strnlen(pKey, pclItem->pclGetItem()->nGetKeySize()));
    }

    CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("copies.rzd");
    CTestEngine clEngine;
    CContext* pclContext = nullptr;
    CDataAccess* pclFrom = nullptr;
    CDataAccess* pclTo = nullptr;
};

TEST_F(ItemData, ACopyReadsTheGivenRecordAndWritesTheGivenRecord) {
    Set(pclFrom, "N", clNumber(9));
    Set(pclFrom, "Code", clText("abc"));
    Set(pclFrom, "Note", clText("given"));
    const auto pclSource = CRef<CRecord>::Share(pclFrom->pclGetCurrentRecord()->vxpclGetClone(recordclone::All));
    Set(pclFrom, "N", clNumber(1));
    Set(pclFrom, "Code", clText("cur"));
    Set(pclFrom, "Note", clText("current"));
    Set(pclTo, "N", clNumber(5));
    Set(pclTo, "Code", clText("kept"));
    Set(pclTo, "Note", clText("kept"));
    const auto pclTarget = CRef<CRecord>::Share(pclTo->pclGetCurrentRecord()->vxpclGetClone(recordclone::All));

    // N and Code differ in size, and so are converted; Note is copied as it is.
    for (const char* pszItem : {"N", "Code", "Note"})
        pclTo->xpclGetItemData(pszItem)->xCopyValueFrom(pclTarget.get(), pclFrom->xpclGetItemData(pszItem),
                                                        pclSource.get(), 0, -1, -1);
    EXPECT_EQ(llNumber(clGet(pclTo, "N", pclTarget.get())), 9);
    EXPECT_EQ(sText(clGet(pclTo, "Code", pclTarget.get())), "abc");
    EXPECT_EQ(sText(clGet(pclTo, "Note", pclTarget.get())), "given");
    EXPECT_EQ(llNumber(clGet(pclTo, "N")), 5);
    EXPECT_EQ(sText(clGet(pclTo, "Code")), "kept");
    EXPECT_EQ(sText(clGet(pclTo, "Note")), "kept");
}

TEST_F(ItemData, EveryChangeOfAMemoKeyDropsItsKeyValue) {
    CRecord* pclRecord = pclTo->pclGetCurrentRecord();
    CItemData* pclNote = pclTo->xpclGetItemData("Note");
    const auto sKey = [&] { return sKeyOf(pclTo, "Note", pclRecord); };

    Set(pclTo, "Note", clText("apple"));
    EXPECT_EQ(sKey(), "apple");
    CAny clValue = clText("pear");
    CXError clError;
    ASSERT_TRUE(pclNote->bSetValue(&clValue, -1, &clError));
    EXPECT_EQ(sKey(), "pear");
    pclNote->xRAZ(nullptr);
    EXPECT_EQ(sKey(), "");
    Set(pclFrom, "Note", clText("plum"));
    pclNote->xSetValue(pclFrom->xpclGetItemData("Note"));
    EXPECT_EQ(sKey(), "plum");
    Set(pclFrom, "Note", clText("fig"));
    pclNote->xCopyValueFrom(nullptr, pclFrom->xpclGetItemData("Note"), nullptr, 0, -1, -1);
    EXPECT_EQ(sKey(), "fig");
}

TEST_F(ItemData, TheMachinesNullIsAnEmptyTextAndTheEnginesNullMarksTheItemUndefined) {
    CItemData* pclNumber = pclFrom->xpclGetItemData("N");
    CRecord* pclRecord = pclFrom->pclGetCurrentRecord();
    Set(pclFrom, "N", clNumber(4));
    CAny clNull = clNumber(7);
    clNull.SetNull();
    CXError clError;
    ASSERT_TRUE(pclNumber->bSetValue(&clNull, -1, &clError));
    EXPECT_EQ(llNumber(clGet(pclFrom, "N")), 0);
    EXPECT_TRUE(pclNumber->bItemValueDefined(pclRecord));

    Set(pclFrom, "N", clNumber(4));
    pclNumber->vxSetValue(nullptr, &clNull, 0);
    EXPECT_FALSE(pclNumber->bItemValueDefined(pclRecord));
    CAny clRead;
    ASSERT_TRUE(pclNumber->bGetValue(&clRead, -1, &clError));
    EXPECT_FALSE(clRead.bIsNull());
    EXPECT_EQ(llNumber(clRead), 0);
}

TEST_F(ItemData, AValueTakesTheKeyFormOfItsItemAndItsSuccessorIsTheNextForm) {
    const auto clKeyOf = [&](const char* pszItem, const CAny& clValue, int32_t nFlags = 0) {
        const CItem* pclItem = pclFrom->xpclGetItemData(pszItem)->pclGetItem();
        CAny clKey;
        pclFrom->xpclGetItemData(pszItem)->xCalculateKeyValue(&clKey, &clValue, pclItem->eGetAnalysisType(),
                                                              pclItem->wGetKeyType(), nFlags);
        return std::string(clKey.svGetUtilData());
    };
    // An item that is no key only converts, and its successor is the next value of the same size.
    CAny clPlain;
    const CAny clTwelve = clText("12");
    pclFrom->xpclGetItemData("N")->xCalculateKeyValue(&clPlain, &clTwelve);
    EXPECT_EQ(clPlain.wGetType(), type::I4);
    EXPECT_EQ(llNumber(clPlain), 12);
    EXPECT_EQ(clKeyOf("Code", clText("ab"), keyflag::Successor), "ac");

    EXPECT_LT(clKeyOf("K", clNumber(-1)), clKeyOf("K", clNumber(5)));
    EXPECT_LT(clKeyOf("K", clNumber(5)), clKeyOf("K", clNumber(6)));
    EXPECT_EQ(clKeyOf("K", clNumber(5), keyflag::Successor), clKeyOf("K", clNumber(6)));
    // A truth value is keyed as one byte, whatever the form in which it comes.
    CAny clTrue;
    clTrue.SetBool(true);
    EXPECT_EQ(clKeyOf("Flag", clTrue), clKeyOf("Flag", clNumber(1)));
    EXPECT_EQ(clKeyOf("Flag", clTrue).size(), 1u);
    EXPECT_LT(clKeyOf("Flag", clNumber(0)), clKeyOf("Flag", clTrue));
}

}  // namespace
