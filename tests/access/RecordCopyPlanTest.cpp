// The copy of a record's items through a plan made once for two accesses, against the copy by name that it stands for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access/RecordCopyPlan.h"
#include "access/SnapShot.h"
#include "analysis/TableSettings.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXError.h"
#include "support/AnalysisTest.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/ThrownError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr const char* Many = "Many";
constexpr const char* Strict = "Strict";

class RecordCopyPlan : public CAnalysisTest {
protected:
    RecordCopyPlan() {
        using enum eVXTYPES;
        // Strict has some of the same items, elsewhere in its record, and refuses null values.
        OpenAnalysis({.sName = "Kinds",
                      .sGUID = "0123456789ABCDEF0123456789ABCDEF",
                      .astFiles = {{.sName = Many,
                                    .sDirectory = m_clFolder.sPath(),
                                    .dwFlags = tableflag::NullSupported,
                                    .astItems = {{"Id", I4, 0, keyword::Unique},
                                                 {"Note", Text, 12},
                                                 {"Counts", I4, 0, 0, 3},
                                                 {"Blob", Binary, 8},
                                                 {"Price", R8},
                                                 {"Memo", TextMemo4}}},
                                   {.sName = Strict,
                                    .sDirectory = m_clFolder.sPath(),
                                    .astItems = {{"Blob", Binary, 8}, {"Note", Text, 12}, {"Id", I4}}}}},
                     {Many, Strict});
    }

    CDataAccess* pclFile(const char* pszName) { return clManager().xpclGetUserDataAccess(pszName); }

    static void Set(CDataAccess* pclAccess, const char* pszItem, CAny clValue, int32_t nElement = 0) {
        pclAccess->xpclGetItemData(pszItem)->xSetValue(&clValue, nElement);
    }

    /// A record with every item given, one whose blob fills its item, and one of null values and a short blob.
    void AddRecords() {
        CDataAccess* pclAccess = pclFile(Many);
        const auto xAdd = [&](int nId, const char* pszNote, const std::string& sBlob, bool bNulls) {
            pclAccess->xVRAZ("*", 0, nullptr);
            CAny clValue;
            clValue.SetI4(nId);
            Set(pclAccess, "Id", clValue);
            for (int32_t i = 0; i < 3; ++i) {
                clValue.SetI4(nId * 10 + i);
                Set(pclAccess, "Counts", clValue, i);
            }
            pclAccess->xpclGetItemData("Note")->xSetValueFromString(pszNote, 0);
            clValue.SetBinary(sBlob.data(), static_cast<uint32_t>(sBlob.size()));
            Set(pclAccess, "Blob", clValue);
            pclAccess->xpclGetItemData("Price")->xSetValueFromString("2.5", 0);
            pclAccess->xpclGetItemData("Memo")->xSetValueFromString(("memo of " + std::to_string(nId)).c_str(), 0);
            if (bNulls) {
                CAny clNull;
                clNull.SetNull();
                Set(pclAccess, "Note", clNull);
                Set(pclAccess, "Price", clNull);
            }
            pclAccess->xVAjoute(0);
        };
        xAdd(1, "first", "ab", false);
        xAdd(2, "second", "12345678", false);
        xAdd(3, "third", "z", true);
    }

    CSnapShot* pclView(const char* pszName, const char* pszItems) {
        auto* pclView = static_cast<CSnapShot*>(clManager().xpclGetNewSnapShotAndKeepIt(
            pszName, pclFile(Many), nullptr, viewkind::Single, pszItems, eLOCALIZATION::Memory, nullptr, nullptr));
        pclView->xVCreeVue("-Id", CAUStringManip(""), viewopt::Synchronous, 64);
        return pclView;
    }

    /// The target's record after a copy from the source's current one, and the error that the copy gave.
    struct stCopy {
        std::unique_ptr<CRecord> pclRecord;
        std::string sMemo;
        uint32_t nError = 0;
    };
    template <class Copy>
    static stCopy stCopyInto(CDataAccess* pclTarget, Copy fnCopy) {
        pclTarget->xVRAZ("*", 0, nullptr);
        stCopy stResult;
        stResult.nError = nCodeThrownBy(fnCopy);
        stResult.pclRecord.reset(pclTarget->pclGetCurrentRecord()->vxpclGetClone(recordclone::Values));
        if (CItemData* pclMemo = pclTarget->pclGetItemData("Memo")) {
            CAny clMemo;
            pclMemo->xGetValue(&clMemo, 0);
            stResult.sMemo = std::string(clMemo.svGetUtilData());
        }
        return stResult;
    }
};

}  // namespace

// One plan serves every pair in turn, so that each copy also shows that a plan made for another pair is made again:
// from the views into the program's records, as a read does, and from the file into the views, as their fill does.
// Both passes copy through the plan; the second begins on the plan of the first pass's last pair.
TEST_F(RecordCopyPlan, LeavesEachRecordAsTheCopyByNameDoesAndFailsAsItDoes) {
    AddRecords();
    CDataAccess* pclMany = pclFile(Many);
    CSnapShot* pclAll = pclView("All", "*");
    CSnapShot* pclSome = pclView("Some", "Note,Id,Blob");
    const struct {
        CDataAccess* pclSource;
        CDataAccess* pclTarget;
        uint32_t dwOptions;
    } astPairs[] = {{pclAll, pclMany, copyopt::AutoId},
                    {pclAll, pclFile(Strict), copyopt::AutoId},
                    {pclSome, pclMany, copyopt::AutoId},
                    {pclSome, pclFile(Strict), copyopt::AutoId},
                    {pclMany, pclAll, copyopt::AutoId | copyopt::AcceptNull},
                    {pclMany, pclSome, copyopt::AutoId | copyopt::AcceptNull}};
    CRecordCopyPlan clPlan;
    uint32_t nRefusals = 0;
    uint32_t nCopies = 0;
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (const auto& [pclSource, pclTarget, dwOptions] : astPairs) {
            SCOPED_TRACE(std::string(pclSource->pszGetName()) + " into " + pclTarget->pszGetName());
            pclSource->xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
            for (; pclSource->bGetVTrouve() && !pclSource->bGetVEnDehors();
                 pclSource->xVLitxxx("Id", ePARSEDIRECTION::Next, 1, opt::ReadRecord)) {
                CRecord* pclRead = pclSource->pclGetCurrentRecord();
                const stCopy stByName = stCopyInto(
                    pclTarget, [&] { pclTarget->xCopyRecordItems(pclSource, pclRead, nullptr, nullptr, dwOptions); });
                const stCopy stPlanned =
                    stCopyInto(pclTarget, [&] { pclTarget->xCopyRecordItems(&clPlan, pclSource, pclRead, dwOptions); });
                EXPECT_EQ(stPlanned.nError, stByName.nError);
                EXPECT_TRUE(stPlanned.pclRecord->bSameContent(stByName.pclRecord.get(), true));
                EXPECT_EQ(stPlanned.sMemo, stByName.sMemo);
                nRefusals += stByName.nError == err::NullNotSupported;
                ++nCopies;
            }
        }
    }
    // The null note of the third record, into the file that refuses it, from both views and in both passes.
    EXPECT_EQ(nRefusals, 4u);
    EXPECT_EQ(nCopies, 36u);
}
