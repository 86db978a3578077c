#include "analysis/Analysis.h"
#include "analysis/Described.h"
#include "base/Ansi.h"
#include "base/DiskFile.h"
#include "base/TStringArray.h"
#include "items/Link.h"
#include "native/NAVXConnectionDescription.h"
#include "platform/analysis/AnalysisWriter.h"
#include "support/TempFolder.h"

namespace {

using enum eVXTYPES;
using namespace std::string_literals;

constexpr char AnalysisGUID[] = "0123456789ABCDEF0123456789ABCDEF";
constexpr char OrderGUID[] = "00000000000000000000000000000A02";

stAnalysis stShop() {
    const stAnalysisFile stCustomer{
        .sName = "Customer",
        .sAbbreviation = "CU",
        .sCaption = "Our customers",
        .dwFlags = tableflag::NullSupported,
        .eMmoCryptMethod = eBUFFER_CRYPTMETHOD::RC5Rounds16,
        .astItems = {{"Id", AutoId8},
                     {.sName = "Name",
                      .nSize = 20,
                      .wKeyWord = keyword::Duplicates | keyword::IgnoreCase,
                      .asDefaultValues = {"nobody"}},
                     {.sName = "Rank", .eType = I2, .byFlags = rzd::Journaled, .asDefaultValues = {"258"}},
                     {.sName = "ByRank",
                      .wKeyWord = keyword::Unique,
                      .astComponents = {{"Rank", keyword::Descending}, {"Name"}}},
                     {.sName = "Notes", .eType = TextMemo, .wKeyWord = keyword::Duplicates, .nKeySize = 30},
                     {.sName = "Town", .eType = UnicodeText, .nSize = 3, .sLocale = "fr_FR", .asDefaultValues = {"Ax"}},
                     {.sName = "Debt", .eType = I4, .byFlags = rzd::NullByDefault}},
        .astFullTextIndexes = {{"Words", "Name+Notes", 3}}};
    const stAnalysisFile stOrder{
        .sName = "Order",
        .sExtension = "dat",
        .sDirectory = "<MAIN_VX_DIR>/orders",
        .sSubstDirectory = "data",
        .sConnection = "Office",
        .sGUID = OrderGUID,
        .astItems = {{.sName = "Number", .eType = I4, .wKeyWord = keyword::Primary, .nLogicalRank = 1},
                     {.sName = "Buyer", .eType = I8, .wKeyWord = keyword::Duplicates, .nLogicalRank = 0},
                     {"Parent", I4, 0, keyword::Duplicates},
                     {.sName = "2 lines", .eType = UnicodeText, .nDimension = 2, .asDefaultValues = {{}, "é€"}},
                     {.sName = "Photo", .eType = BinaryMemo4, .aawThumbnails = {{0, 1, 64, 48, 0, 0}}}}};
    return {
        .sName = "Shop",
        .sGUID = AnalysisGUID,
        .sPassword = "sesame",
        .sJournalPassword = "diary",
        .astFiles = {stCustomer, stOrder},
        .astLinks = {{"Tree", "Customer", "Id", "Order", "Number", linkrule::Hierarchical},
                     {"Buys", "Customer", "Id", "Order", "Buyer", linkrule::DeleteCascade},
                     {"Splits", "Order", "Number", "Order", "Parent"}},
        .astConnections = {{"Office", "TavrinClientServeurVX", "host:4901", "sales", "ann", "pw", "COMPRESSION=TRUE"}},
        .astGroups = {{"All", {"Order", "Customer"}}},
        .astLibraries = {{"Best", 6, 1, 1, "procedures"}, {"Best", 5, 1ull << 40, 7, "SELECT\0*"s}},
        .astTriggers = {{"Audit", "Log.Write", 77, 2, 1, {3, 16}, {"Order"}}}};
}

CRef<CTableDesc> pclDescribeOrder() {
    using V = _eVITEMTYPE;
    const auto SetLines = [](CItem& cl) {
        const stProperty stSecond(prop::DefaultValue, "é€"_ansi);
        cl.xSetDimension(2);
        cl.bSetDefaultValue(&stSecond.clValue, 2, nullptr);
    };
    const auto SetPhoto = [](CItem& cl) {
        const _stTHUMBNAILTYPE stType{0, eTHUMBNAILTYPE{1}, 64, 48};
        cl.SetAnalysisType(BinaryMemo4);
        cl.SetThumbnail(true);
        cl.AddThumbnailType(&stType);
    };
    auto pclOrder = MakeRef<CTableDesc>();
    Write(*pclOrder, {{prop::Name, "Order"}, {prop::Extension, "dat"}, {prop::Directory, "data/orders"}});
    DescribeItem(*pclOrder, {"Number", V::I4, 0, keyword::Primary});
    DescribeItem(*pclOrder, {"Buyer", V::I8, 0, keyword::Duplicates});
    DescribeItem(*pclOrder, {"Parent", V::I4, 0, keyword::Duplicates});
    DescribeItem(*pclOrder, {.pszName = "2 lines", .eType = V::UnicodeText, .nSize = 50, .fnMore = SetLines});
    DescribeItem(*pclOrder, {.pszName = "Photo", .fnMore = SetPhoto});
    pclOrder->xCompleteDescription();
    return pclOrder;
}

struct Analysis : testing::Test {
    Analysis() {
        BindMachine();
        xWriteAnalysis(sPath.c_str(), stShop());
    }
    CRef<CAnalysis> pclOpen(const char* pszPassword = "sesame") const {
        auto pclAnalysis = MakeRef<CAnalysis>();
        pclAnalysis->xOpen(sPath.c_str(), pszPassword);
        return pclAnalysis;
    }
    static CRef<CAnalysis> pclOpenImage(const std::string& sImage) {
        const CSimpleBuffer clImage(sImage.data(), sImage.size());
        auto pclAnalysis = MakeRef<CAnalysis>();
        pclAnalysis->xOpen("nowhere/shop.rzd", "sesame", &clImage, "library");
        return pclAnalysis;
    }

    CTempFolder clFolder;
    const std::string sPath = clFolder.sPath("shop.rzd");
};

TEST_F(Analysis, DescribesFilesAsAProgramDoesFromAPathAndFromMemory) {
    for (const auto& pclAnalysis : {pclOpen(), pclOpenImage(clFolder.sRead("shop.rzd"))}) {
        const CTableDesc& clCustomer = *pclAnalysis->xpclGetTableDesc(nullptr, "CUSTOMER", true);
        ExpectSame(clCustomer, *pclDescribeCustomer());
        EXPECT_STREQ(clCustomer.pszGetCaption(), "Our customers");
        EXPECT_STREQ(clCustomer.pszGetAnalysisGUID(), AnalysisGUID);
        ExpectSame(*pclAnalysis->xpclGetTableDesc(nullptr, "Order", true), *pclDescribeOrder());
    }
}

TEST_F(Analysis, AnImportedDescriptionOutlivesIt) {
    const auto pclOrder = CRef<CTableDesc>::Share(pclOpen()->xpclGetTableDesc(nullptr, "Order", false));
    EXPECT_STREQ(pclOrder->pszGetDefaultDirectory(), "data/orders");
    EXPECT_STREQ(pclOrder->pszGetExtension(), ".dat");
    EXPECT_EQ(pclOrder->pclGetItem(0)->nGetLogicalIndice(), 1u);
    EXPECT_EQ(pclOrder->nGetDiskRecordSize(), 4u + 8 + 4 + 2 * 102 + 8);
    EXPECT_EQ(strHex({(*pclOrder->pclGetDefaultRecord())[16 + 102], 6}), "e900ac200000");
    EXPECT_TRUE(pclOrder->pclGetItem("Photo")->bThumbnail());

    const CNAVXConnectionDescription& clOffice = *pclOrder->pclGetConnection();
    EXPECT_TRUE(clOffice.eGetProvider() == ePROVIDER::Server && clOffice.bGetCompression());
    EXPECT_STREQ(CHeapPtr<char>(clOffice.xpszGetIdentification()).get(),
                 "Data source=host:4901;user id=ann;password=pw;provider=TavrinClientServeurVX;acc\xE8s=RW;"
                 "ExtendedInfo=COMPRESSION=TRUE;DefaultDataBase=sales");

    const CItem& clNumber = *pclOrder->pclGetItem("Number");
    EXPECT_EQ(clNumber.pclGetPrimaryLink(), nullptr);
    ASSERT_EQ(clNumber.nGetNumForeignLink(), 1u);
    EXPECT_EQ(clNumber.pclGetForeignLink(0), pclOrder->pclGetItem("Parent")->pclGetPrimaryLink());
    const CLink& clBuys = *pclOrder->pclGetItem("Buyer")->pclGetPrimaryLink();
    EXPECT_EQ(clBuys.eGetDeletionRule(), _eVINTEGRITYRULE::Cascade);
    EXPECT_EQ(clBuys.nGetPrimaryMax(), -1);
}

TEST_F(Analysis, FindsItsRecords) {
    const auto pclShop = pclOpen();
    CRZGUID clOrder;
    clOrder.ChaineVersGUID(OrderGUID);
    EXPECT_EQ(pclShop->xpclGetTableDesc(nullptr, clOrder), pclShop->xpclGetTableDesc(nullptr, "order", true));
    EXPECT_FALSE(pclShop->xbGetInfoFichier(CRZGUID(), nullptr));
    EXPECT_TRUE(pclShop->xbItemInTable("Order", "BUYER"));
    EXPECT_EQ(nCodeThrownBy([&] { pclShop->xpclGetTableDesc(nullptr, "Invoice", true); }), 70117u);
    EXPECT_STREQ(pclShop->pszGetMdpHistoOperation(), "diary");

    CRZDInfoLiaison clLink;
    std::string sLinks;
    for (uint32_t n = 0; pclShop->xbEnumNextLiaison("Order", &n, &clLink);) sLinks += clLink.pszGetNom();
    EXPECT_EQ(sLinks, "TreeBuysSplits");
    ASSERT_TRUE(pclShop->xbGetInfoLiaison("Order", "Buyer", "Customer", "Id", &clLink));
    EXPECT_STREQ(clLink.pszGetNom(), "Buys");

    CRZDInfoLibrary clQuery;
    pclShop->xGetQueryInfoByName("best", &clQuery);
    EXPECT_EQ(clQuery.qwGetIdent(0), 1ull << 40);
    EXPECT_EQ(clQuery.pclGetBuffer()->dwLng(), 8u);
    CRZDInfoTrigger clTrigger;
    CTStringArray tabTables;
    pclShop->xGetInfoTrigger("Audit", &clTrigger);
    pclShop->xGetTriggerTableList(clTrigger.qwGetIdent(), &tabTables);
    EXPECT_EQ(clTrigger.awGetCommands(), (std::vector<uint16_t>{3, 16}));
    EXPECT_EQ(tabTables.nRecherche("Order"), 0);

    CRZDInfoGroupe clGroup;
    ASSERT_TRUE(pclShop->xbGetInfoGroupe("all", &clGroup));
    _stTABLEDESCRIPTION* astList = nullptr;
    uint32_t nCount = 0;
    pclShop->xListTableOfGroup(&clGroup, 128, &astList, &nCount, nullptr, true);
    pclShop->xCompleteObjectList(eOBJECTLIST::Connections, 128, &astList, nCount, &nCount, nullptr, true);
    const CHeapPtr<_stTABLEDESCRIPTION> pstList(astList);
    std::string sList;
    for (uint32_t n = 0; n < nCount; ++n) sList += CHeapPtr<char>(astList[n].pszText).get() + "|"s;
    EXPECT_EQ(sList,
              "Order\t\t\tOrder|Customer\tCU\tOur customers\tCustomer|"
              "Office\tann\tsales\tTavrinClientServeurVX\tCOMPRESSION=TRUE|");
}

TEST_F(Analysis, DeclaresStructures) {
    CDiskFile clFile;
    clFile.xOpen(clFolder.sPath("shop.h").c_str(), eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    pclOpen()->xExLang_CreateStructures(&clFile, 0, 0);
    clFile.Close();
    const std::string sText = clFolder.sRead("shop.h");
    EXPECT_NE(sText.find("    int32_t Debt;\n} Customer;\n\ntypedef struct {\n    int32_t Number;\n    int64_t Buyer;\n"
                         "    int32_t Parent;\n    uint16_t _2_lines[2][51];\n    int64_t Photo;\n} Order;\n"),
              std::string::npos)
        << sText;
}

TEST_F(Analysis, EmptyingTheCacheSparesWhatOthersMayUse) {
    const auto pclShop = pclOpen();
    const auto pclGet = [&](const char* pszName) { return pclShop->xpclGetTableDesc(nullptr, pszName, true); };
    pclGet("Customer")->xSetCaption("changed");
    pclShop->FreeTableDescCache();
    EXPECT_STREQ(pclGet("Customer")->pszGetCaption(), "Our customers");

    const auto pclHeld = CRef<CTableDesc>::Share(pclGet("Customer"));
    std::thread([&] { pclGet("Order")->xSetCaption("in use"); }).join();
    pclShop->FreeTableDescCache();
    EXPECT_EQ(pclHeld, pclGet("Customer"));
    EXPECT_STREQ(pclGet("Order")->pszGetCaption(), "in use");
}

TEST_F(Analysis, NeedsItsPasswordForAllButItsIdentity) {
    for (const char* pszWrong : {"Sesame", "sesame ", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(nCodeThrownBy([&] { pclOpen(pszWrong); }), 71038u);
        EXPECT_FALSE(pclOpen()->bGoodPassword(pszWrong));
    }
    EXPECT_TRUE(pclOpen()->bGoodPassword("sesame"));
    EXPECT_TRUE(CRZDANALYSE::xbExisteMotDePasse(sPath.c_str()));
    CRZDANALYSE clIdentity;
    clIdentity.xOuvreRZD(sPath.c_str());
    EXPECT_STREQ(clIdentity.pszGetGUIDAnalyse(), AnalysisGUID);

    xWriteAnalysis(sPath.c_str(), {.sName = "Open"});
    EXPECT_FALSE(CRZDANALYSE::xbExisteMotDePasse(sPath.c_str()));
    EXPECT_STREQ(pclOpen("")->pszGetNom(), pclOpen(nullptr)->pszGetNom());
}

TEST_F(Analysis, RecognisesOlderGenerationsWithoutReadingThem) {
    uint16_t wVersion = 0;
    xWriteAnalysis(sPath.c_str(), {.wVersion = 1282});
    EXPECT_TRUE(CRZDANALYSE::xbGetVersion(sPath.c_str(), &wVersion) && CRZDANALYSE::s_bIsVersionRZ5(wVersion));
    EXPECT_EQ(nCodeThrownBy([&] { pclOpen(); }), 70105u);
    EXPECT_FALSE(CRZDANALYSE::xbGetVersion(clFolder.sWrite("other.rzd", "no analysis").c_str(), &wVersion));
}

TEST_F(Analysis, DamageGivesAnErrorAndNoCrash) {
    const std::string sImage = clFolder.sRead("shop.rzd");
    const auto pclExpected = pclDescribeCustomer();
    const std::size_t nFirstContent = 24 + 8 + 53 + 5 * rzd::PartCount + rzd::PlainBytes;
    for (std::size_t i = 0; i < sImage.size(); ++i) {
        const CXError clCut = clThrownBy([&] { pclOpenImage(sImage.substr(0, i)); });
        EXPECT_TRUE(clCut.bIsError() && *clCut.pszGetUserMessage()) << i;

        std::string sAltered = sImage;
        // The exclusive or of two characters fits a character, whatever their signs.
        const char cFlip = i % 2 ? '\x80' : '\x01';
        sAltered[i] = static_cast<char>(sAltered[i] ^ cFlip);
        CRef<CAnalysis> pclAltered;
        const uint32_t nCode = nCodeThrownBy([&] { pclAltered = pclOpenImage(sAltered); });
        // Some bits carry nothing: the container's reserved fields, and the filling of packed data.
        if (pclAltered)
            ExpectSame(*pclAltered->xpclGetTableDesc(nullptr, "Customer", true), *pclExpected);
        else if (i >= nFirstContent) {
            EXPECT_TRUE(nCode == err::NotAnAnalysis || nCode == err::WrongAnalysisPassword) << i << ": " << nCode;
        }
    }
}

}  // namespace
