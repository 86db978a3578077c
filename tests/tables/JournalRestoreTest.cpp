// A journal whose items carry English names, as another program writes it, replayed into a data file.
#include <gtest/gtest.h>

#include "access/DataAccess.h"
#include "analysis/AnalysisFormat.h"
#include "base/TString.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "support/TempFolder.h"
#include "tables/JournalDescs.h"
#include "tables/JournalSrcRestore.h"
#include "tables/OpenedAnalysis.h"
#include "values/DateTimeBase.h"
#include "values/TypeCodes.h"

namespace {

// The one data file of the test, with two journaled items, so that Id and Name appear in the
// journal behind its fixed items.
stAnalysis stShop() {
    using enum eVXTYPES;
    return {.sName = "Shop",
            .sGUID = "00112233445566778899AABBCCDDEEFF",
            .astFiles = {{.sName = "Customer",
                          .sGUID = "0123456789ABCDEF0123456789ABCDEF",
                          .astItems = {{.sName = "Id", .eType = I4, .byFlags = rzd::Journaled},
                                       {.sName = "Name", .eType = Text, .nSize = 10, .byFlags = rzd::Journaled}}}}};
}

// One image of the journal: the command, when it ran, and the record it applies to with that
// record's values. A command on the whole file has -1 as llRecord.
struct stImage {
    int64_t llRecord;
    uint32_t nCommand;
    int32_t nId;
    const char* pszName;
    int nDay;  ///< of January 2024
};

void xSet(CDataAccess& clAccess, const char* pszItem, CAny clValue) {
    clAccess.xpclGetItemData(pszItem)->xSetValue(&clValue, 0);
}

/// Writes the images into a new journal file of the foreign form.
void xWriteForeignJournal(CTableManager& clManager, CTableDesc* pclSource, const std::string& sPath,
                          std::initializer_list<stImage> astImages) {
    // Starting from the source's own journal description gives the file the same items and sizes.
    // The four renames must come before the creation below, so that the new file is made with the
    // foreign names; from then on xSet has to use those names too.
    const auto pclJournal = xpclDescribeJournalBackup(pclSource, "Customer");
    for (const auto& [pszOwn, pszForeign] : {std::pair{"ID_FonctionKL", "KLFunction_Id"},
                                             {"Heure_Poste_Client", "Server_Time"},
                                             {"Numero_Enregistrement", "Record_Number"},
                                             {"Etat_Enregistrement", "Record_Status"}})
        pclJournal->pclGetItem(pszOwn)->xSetName(pszForeign);
    CTableDesc* pclDesc = pclJournal.get();
    // pclDesc holds a reference of its own beside that of pclJournal. It is given back at the end,
    // after the access that works with the description is closed.
    pclDesc->AddRef();
    CDataAccess* pclAccess = clManager.xpclGetNewDataAccess(&pclDesc, sPath.c_str(), nullptr, eACCESS::ReadWrite,
                                                            eDATAACCESSTYPE::JournalTable);
    pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, 0);
    for (const stImage& st : astImages) {
        // The same record buffer serves each image, so it is reset first; items not set below then
        // carry nothing over from the image before.
        pclAccess->xVRAZ("*", 0, nullptr);
        CAny clValue;
        clValue.SetI8(st.llRecord);
        xSet(*pclAccess, "Record_Number", clValue);
        clValue.SetI4(static_cast<int32_t>(st.nCommand));
        xSet(*pclAccess, "KLFunction_Id", clValue);
        CDateTimeBase clMoment;
        // Noon of the given day, well clear of the midnight used as the end date of the replay.
        clMoment.Set(2024, 1, st.nDay, 12, 0, 0, 0);
        clValue.Set(type::DateTime, &clMoment);
        xSet(*pclAccess, "Server_Time", clValue);
        clValue.SetI4(st.nId);
        xSet(*pclAccess, "Id", clValue);
        clValue.SetText(st.pszName);
        xSet(*pclAccess, "Name", clValue);
        pclAccess->xVAjoute(0);
    }
    clManager.CloseDataAccess(pclAccess);
    pclDesc->dwRelease();
}

TEST(JournalRestore, AJournalWithEnglishItemNamesIsReplayedUpToItsEndDate) {
    COpenedAnalysis clAnalysis(stShop());
    CTempFolder clFolder;
    const std::string sJournal = clFolder.sPath("foreign.fic");
    CTableManager& clManager = *clAnalysis.pclGetManager();
    using namespace vxfunction;
    // Traced through the replay: zed is added as record 3 and removed by the emptying, ann and bob
    // become records 1 and 2, ann is changed to anne, and bob is deleted on the 4th. The image of
    // the 9th lies past the end date and must not be applied.
    xWriteForeignJournal(clManager, clManager.xpclGetTableDesc("Customer"), sJournal,
                         {{3, Add, 3, "zed", 1},
                          // An emptying of the whole file has no record, and removes those before it.
                          {-1, DeleteAll, 0, "", 1},
                          {1, Add, 1, "ann", 1},
                          {2, Add, 2, "bob", 2},
                          {1, Modify, 1, "anne", 3},
                          {2, Delete, 2, "bob", 4},
                          {3, Add, 3, "cy", 9}});

    CJournalSrcRestore clRestore(clAnalysis.pclGetContext());
    // The end date is written as year, month, day, hour, minute, second and milliseconds, here 6
    // January 2024 at midnight. It falls between the deletion on the 4th and the addition on the
    // 9th.
    clRestore.xInit(sJournal.c_str(), nullptr, clFolder.sPath().c_str(), nullptr, "20240106000000000", nullptr,
                    nullptr);
    clRestore.xRestore(restoreopt::All);
    EXPECT_EQ(std::string(clRestore.pszGetDataFile()), clFolder.sPath("customer.fic"));

    // Opened as "Copy", because the analysis already has a data file named Customer.
    CDataAccess* pclCopy =
        clManager.xpclGetDataAccessFromExternalTableDesc(clRestore.pszGetDataFile(), "Copy", nullptr, false);
    // Counting in any state includes the deleted record 2. A count of 3 would mean that zed
    // survived the emptying or that cy was replayed.
    EXPECT_EQ(pclCopy->xllVNbEnr(static_cast<uint32_t>(_eVRECORDSTATE::All), 0), 2);
    EXPECT_EQ(pclCopy->xeVEtat(2), _eVRECORDSTATE::Deleted);
    // The item values come from the current record, so record 1 has to be read before its Name is
    // fetched.
    pclCopy->xVLit(1, 0, eLOCKTYPE::NoLock, false);
    CTString sName;
    pclCopy->xpclGetItemData("Name")->xGetStringValue(&sName, nullptr);
    EXPECT_STREQ(sName.pszGet(), "anne");
}

}  // namespace
