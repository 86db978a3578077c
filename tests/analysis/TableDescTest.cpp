#include <algorithm>

#include "analysis/Described.h"
#include "index/FTIndex.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Checksum.h"
#include "storage/CopyContext.h"
#include "tables/Upgrade.h"

namespace {

using enum _eVITEMTYPE;

Bytes abyStored(const CTableDesc& clTable) {
    CRZBuffer clBuffer;
    clTable.bSerialize(&clBuffer);
    const uint8_t* pbyForm = clBuffer.pbyGetUncodedBuffer();
    return {pbyForm, pbyForm + clBuffer.dwGetSizeDirect()};
}

CRef<CTableDesc> pclReadStored(const Bytes& abyForm) {
    CRZBuffer clBuffer;
    clBuffer.Set(abyForm.data(), abyForm.size());
    clBuffer.Seek(0);
    auto pclTable = MakeRef<CTableDesc>();
    pclTable->bDeserialize(&clBuffer);
    return pclTable;
}

TEST(TableDesc, LaysOutItemsWithCompositeKeysLast) {
    const auto pclTable = pclDescribeCustomer();
    std::string sLayout;
    for (uint32_t n = 0; n < pclTable->nGetNumItems(); ++n) {
        const CItem& cl = *pclTable->pclGetItem(n);
        EXPECT_EQ(cl.nGetPhysicalIndice(), n);
        sLayout +=
            CTStringFormat("%s:%u/%d/%u ", cl.pszGetName(), cl.nGetOffset(), cl.nGetKeyIndice(), cl.nGetLogicalIndice())
                .pszGet();
        if (cl.bIsKey()) {
            EXPECT_EQ(pclTable->pclGetKey(cl.nGetKeyIndice()), &cl);
        }
    }
    EXPECT_EQ(sLayout, "Id:0/0/0 Name:8/1/1 Rank:29/-1/2 Notes:31/2/4 Town:39/-1/5 Debt:47/-1/6 ByRank:0/3/3 ");
    EXPECT_EQ(pclTable->nGetDiskRecordSize(), 51u);
    EXPECT_EQ(pclTable->nGetNumItemPhysicallyInFic(), 6u);
    EXPECT_EQ(pclTable->pclGetItem("BYRANK")->pclGetComponent(1), pclTable->pclGetItem(1));
    EXPECT_TRUE(pclTable->bIndexMemo() && pclTable->bFullTextMemo() && pclTable->bType12());
    EXPECT_EQ(CFTIndex(pclTable->pclGetFTDesc(0)).xanGetItems(*pclTable), (std::vector<uint32_t>{1, 3}));

    const CRecordVX& clDefault = *pclTable->pclGetDefaultRecord();
    EXPECT_EQ(Bytes(clDefault.pbyGetValues(), clDefault.pbyGetValues() + 51),
              abyFromHex("0000000000000000 6e6f626f6479000000000000000000000000000000 0201 ffffffffffffffff"
                         "4100780000000000 00000000"));
    EXPECT_EQ(*clDefault.vpbyGetNullValuesFlags(), 0xFB);
}

TEST(TableDesc, KeepsGapsHiddenItemsAndTheLayoutOfAQuery) {
    const auto pclNumber = [](const char* pszName, uint32_t nRank, uint32_t nOffset) {
        return new CItem(pszName, nullptr, nullptr, -1, nRank, nRank, -1, 1, 4, nOffset, eVXTYPES::I4, "");
    };
    CTableDesc clResult;
    clResult.xAddItem(pclNumber("A", 0, 16), true);
    EXPECT_EQ(clResult.xnAddHiddenItem(8), 1u);
    clResult.xAddItemWithoutGap(pclNumber("B", 0, 100));
    clResult.xSetAlias("B", "Other_B");
    const auto pclRead = pclReadStored(abyStored(clResult));
    EXPECT_EQ(pclRead->pclGetItem("A")->nGetOffset(), 16u);
    EXPECT_EQ(pclRead->pclGetItem(1), nullptr);
    EXPECT_EQ(pclRead->pclGetItem("other_b")->nGetOffset(), 28u);
    EXPECT_STREQ(pclRead->pszGetItemOriginalName("Other_B"), "B");

    CTableDesc clQuery;
    clQuery.SetType(eDATATYPE::Query);
    clQuery.xAddItem(pclNumber("A", 11, 40), true);
    clQuery.xAddItem(pclNumber("B", 2, 4), true);
    clQuery.xCreateDefaultRecord();
    EXPECT_EQ(clQuery.pclGetItem(1)->nGetOffset(), 4u);
    EXPECT_EQ(clQuery.pclGetItem(0)->nGetPhysicalIndice(), 11u);
    EXPECT_EQ(clQuery.pclGetDefaultRecord()->nGetSizeOnDisk(), 8u + 2 + 44);
}

TEST(TableDesc, RefusesWhatCannotBeDescribed) {
    const auto pclTable = pclDescribeCustomer();
    CTableDesc clEmpty;
    EXPECT_EQ(nCodeThrownBy([&] { clEmpty.xCheckDescription(); }), 72121u);
    clEmpty.xSetLogicalName("Empty");
    EXPECT_EQ(nCodeThrownBy([&] { clEmpty.xCheckDescription(); }), 72302u);
    EXPECT_EQ(nCodeThrownBy([&] { DescribeItem(*pclTable, {"name", I4}); }), 72302u);
    EXPECT_EQ(nCodeThrownBy([&] { DescribeIndex(*pclTable, "More", " + "); }), 73501u);
    EXPECT_EQ(nCodeThrownBy([&] { DescribeIndex(*pclTable, "WORDS", "Town"); }), 73502u);
    EXPECT_EQ(nCodeThrownBy([&] { DescribeIndex(*pclTable, "More", "Town+Rank"); }), 73503u);
    EXPECT_EQ(nCodeThrownBy([&] { DescribeIndex(*pclTable, "More", "Street"); }), 71036u);
    EXPECT_EQ(nCodeThrownBy([&] { Write(clEmpty, {{prop::FicCryptMethod, 34}}); }), 72302u);
    EXPECT_EQ(nCodeThrownBy([&] { Write(clEmpty, {{prop::NbItem, 1}}); }), 72107u);
    clEmpty.bSetReadOnly(true);
    EXPECT_EQ(nCodeThrownBy([&] { Write(clEmpty, {{prop::Name, "Other"}}); }), 72107u);
}

TEST(TableDesc, ServesExactlyItsProperties) {
    const std::set<int32_t> anBoth{0,  1,  2,  3,  4,  5,  6,  12, 13, 14, 15, 16, 17, 18, 19, 21, 50, 51, 52,
                                   53, 55, 56, 57, 58, 59, 60, 61, 62, 63, 70, 82, 83, 84, 85, 89, 91, 96, 121};
    const std::set<int32_t> anReadOnly{8, 9, 10, 11, 20, 38, 65, 86, 87, 88, 93};
    const std::map<int32_t, int32_t> anConstants{{12, 52}, {13, 101}, {14, 92}, {16, 31},
                                                 {17, 32}, {18, 33},  {19, 41}, {21, 2052}};
    for (int32_t n = -1; n <= 133; ++n) {
        CTableDesc clTable;
        CAny clValue, clRead;
        const bool bReadable = clTable.bGetProperty(-1, n, &clValue, nullptr);
        EXPECT_EQ(bReadable, anBoth.contains(n) || anReadOnly.contains(n)) << n;
        if (clValue.wGetType() == type::Bool)
            clValue.SetBool(true);
        else if (clValue.wGetType() == type::I4)
            clValue.SetI4(anConstants.contains(n) ? anConstants.at(n) : 1);
        else
            clValue.SetText(".text");
        EXPECT_EQ(clTable.bSetProperty(-1, n, &clValue, nullptr), anBoth.contains(n) || n == 54 || n == 64) << n;
        if (!anBoth.contains(n)) continue;
        clTable.bGetProperty(-1, n, &clRead, nullptr);
        EXPECT_EQ(clRead.svGetUtilData(), clValue.svGetUtilData()) << n;
    }
}

TEST(TableDesc, CopiesOweNothingToTheirSource) {
    auto pclSource = pclDescribeCustomer(astCustomerItems(), {{prop::CtOLEDBProvider, "TavrinXBase"}});
    CHashTableBounce clMap;
    const auto pclClone = CRef<CTableDesc>::Share(pclSource->xpclGetClone());
    const auto pclForThread = CRef<CTableDesc>::Share(pclSource->vxpclCopyContext(nullptr, &clMap, nullptr, 0));
    const auto pclNoKeys = CRef<CTableDesc>::Share(pclSource->xpclGetClone(itemclone::NoKey));
    Write(*pclSource, {{prop::CtOLEDBProvider, "TavrinMySQL"}});
    pclSource.Reset();

    for (const auto& pclCopy : {pclClone, pclForThread}) {
        ExpectSame(*pclCopy, *pclDescribeCustomer());
        EXPECT_EQ(pclCopy->pclGetItem("ByRank")->pclGetComponent(0), pclCopy->pclGetItem("Rank"));
        EXPECT_EQ(pclCopy->eGetDataType(), eDATATYPE::XBase);
    }
    EXPECT_EQ(pclNoKeys->nGetNumKeys(), 0u);
    EXPECT_EQ(pclNoKeys->nGetNumItems(), 6u);
    EXPECT_STREQ(pclNoKeys->pclGetBestParseItem()->pszGetName(), "Id");
    EXPECT_EQ(pclReadStored(abyStored(*pclNoKeys))->pclGetItem("Debt")->nGetLogicalIndice(), 5u);
}

TEST(TableDesc, TakesKeysAndLayoutFromADriver) {
    // A description is itself a driver's description.
    const auto pclDriver = pclDescribeCustomer();
    pclDriver->pclGetItem("Debt")->SetOffset(64);
    const auto pclConnection = MakeRef<CNAVXConnectionDescription>();
    pclConnection->xSetConnectionProvider("TavrinPostgreSQL");
    const auto pclTable =
        CRef<CTableDesc>::Share(CTableDesc::xpclGetTableDesc(pclDriver.get(), pclConnection.get(), "C"));

    EXPECT_EQ(pclTable->eGetType(), eDATATYPE::Native);
    EXPECT_EQ(pclTable->nGetDiskRecordSize(), 68u);
    ASSERT_EQ(pclTable->nGetNumKeys(), 4u);
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_TRUE(pclTable->pclGetKey(n)->bHasSameDescriptionAs(pclDriver->pclGetKey(n), 0, nullptr)) << n;
    EXPECT_EQ(pclTable->pclGetItem("ByRank")->nGetKeySize(), pclDriver->pclGetItem("ByRank")->nGetKeySize());
}

TEST(TableDesc, RanksADriversItemsAsItsNullFlagsDo) {
    BindMachine();
    CTableDesc clDriver;
    for (const char* pszItem : {"A,L", "B,L"}) clDriver.xAddItemFromText(pszItem);
    clDriver.pclGetItem("A")->SetPhysicalIndice(1);
    clDriver.pclGetItem("B")->SetPhysicalIndice(0);
    const auto pclTable = CRef<CTableDesc>::Share(CTableDesc::xpclGetTableDesc(&clDriver, nullptr, "T"));
    EXPECT_STREQ(pclTable->pclGetItem(0)->pszGetName(), "B");
    EXPECT_EQ(pclTable->pclGetItem("A")->nGetNullFlagIndice(), 1u);
    EXPECT_EQ(pclTable->pclGetItem("A")->nGetOffset(), 0u);
}

TEST(TableDescUpgrade, MarksWhatEachChangeNeeds) {
    using Items = std::vector<stDescribedItem>;
    const struct {
        const char* pszMarks;  // Header, Records, Index, Full text, Memos, Null support
        std::function<void(Items&)> fnItems = [](Items&) {};
        Properties astProperties = {};
        uint32_t nMinimalLength = 3;
    } astCases[] = {
        {""},
        {"HR",
         [](Items& a) {
             a.erase(a.begin() + 6), a.push_back({"Debt", I8});
         }},
        {"HRI", [](Items& a) { a.pop_back(); }},
        {"HI", [](Items& a) { a[6].wKeyWord = keyword::Duplicates; }},
        {"HI",
         [](Items& a) {
             a.push_back({"Pair", Text, 0, 0, "Id+Debt"});
         }},
        {"HI", [](Items& a) { a.erase(a.begin() + 3); }},
        {"HI", [](Items& a) { a[4].fnMore = [](CItem& cl) { cl.SetKeySize(31); }; }},
        {"HRIF", [](Items& a) { a[1].nSize = 21; }},
        {"H", [](Items& a) { a[2].pszDefault = "1"; }},
        {.pszMarks = "HF", .nMinimalLength = 2},
        {.pszMarks = "H", .astProperties = {{prop::LogMethod, 91}}},
        {.pszMarks = "HRN", .astProperties = {{prop::NullSupported, 0}}},
        {.pszMarks = "HIF", .astProperties = {{prop::NdxCryptMethod, 31}}},
        {.pszMarks = "HRM", .astProperties = {{prop::MmoPackMethod, 41}}},
        {.pszMarks = "HRIFM", .astProperties = {{prop::HugeFile, 1}}},
    };
    const auto pclOld = pclReadStored(abyStored(*pclDescribeCustomer()));
    const auto sMarks = [&](const CTableDesc& clNew) {
        CUpgrade cl;
        clNew.xBuildUpgrade(&cl, pclOld.get());
        const bool abMarks[] = {cl.bUpgradeHeader(), cl.bUpgradeRecord(), cl.bUpgradeIndex(),
                                cl.bUpgradeFTX(),    cl.bUpgradeMemo(),   cl.bUpgradeNullSupport()};
        std::string sText;
        for (int i = 0; i < 6; ++i) sText.append(abMarks[i], "HRIFMN"[i]);
        return sText;
    };
    for (const auto& stCase : astCases) {
        Items astItems = astCustomerItems();
        stCase.fnItems(astItems);
        const auto pclNew = pclDescribeCustomer(astItems, stCase.astProperties, stCase.nMinimalLength);
        EXPECT_EQ(sMarks(*pclNew), stCase.pszMarks) << &stCase - astCases;
    }

    pclOld->SetStoredRoom(pclOld->xnGetStoredSize() + 3);
    EXPECT_EQ(sMarks(*pclDescribeCustomer(astCustomerItems(), {{prop::ExtendedInfo, "abc"}})), "H");
    EXPECT_EQ(sMarks(*pclDescribeCustomer(astCustomerItems(), {{prop::ExtendedInfo, "abcd"}})), "HR");
}

TEST(TableDescForms, TheStoredFormIsPinned) {
    CTableDesc clTable;
    clTable.xInitDefaultDescription("T");
    clTable.xnAddHiddenItem(2);
    const Bytes abyBody = abyFromHex(
        "5400 00 5400 2e66696300 000000000000 0000000000000000"         // texts
        "00000000 01000000 ffffffff 00000000 00000000 0208 0000000000"  // numbers
        "00 3030303030303030303030303030303030303030303030303030303030303030 00"
        "02000000 01000000 01000000 00 00000000 00000000 ff 0000 00");
    const Bytes abyForm = abyStored(clTable);
    EXPECT_EQ(Bytes(abyForm.begin() + 11, abyForm.end()), abyBody);
    EXPECT_EQ(strHex({abyForm.data(), 7}), "1801006e000000");
}

TEST(TableDescForms, CarryAJournalsSourceAndNoPassword) {
    const auto pclSource = pclDescribeCustomer(astCustomerItems(), {{prop::CtDescribedPassword, "secret"}});
    CRZGUID clCreation;
    clCreation.bGenere();
    pclSource->SetFileGUID(clCreation);
    CTableDesc clJournal;
    clJournal.xCopyDescription(pclSource.get());
    clJournal.SetType(eDATATYPE::Journal);
    clJournal.SetLogFile(true);
    clJournal.SetSourceTableDesc(pclSource.get());
    clJournal.xAddItemFromText("Operation,L");

    const Bytes abyForm = abyStored(clJournal);
    const auto pclRead = pclReadStored(abyForm);
    EXPECT_TRUE(pclRead->bGetLogFile() && pclRead->eGetType() == eDATATYPE::Journal);
    ExpectSame(*pclRead->pclGetSourceTableDesc(), *pclSource);
    EXPECT_TRUE(pclRead->pclGetSourceTableDesc()->clGetFileGUID() == clCreation);
    EXPECT_EQ(abyStored(*pclRead), abyForm);
    const Bytes abySecret = abyOf("secret");
    EXPECT_EQ(std::search(abyForm.begin(), abyForm.end(), abySecret.begin(), abySecret.end()), abyForm.end());
}

TEST(TableDescForms, TheServersFormDelimitsItself) {
    const auto pclSent = pclDescribeCustomer();
    CRZBuffer clWire;
    pclSent->bSerializeCS(&clWire, nullptr);
    clWire << uint32_t{42};
    clWire.Seek(0);
    EXPECT_EQ(clWire.Read<uint8_t>(), 33);
    CTableDesc clReceived;
    clReceived.bDeserializeCS(&clWire, nullptr);
    ExpectSame(clReceived, *pclSent);
    EXPECT_EQ(clWire.Read<uint32_t>(), 42u);

    clWire.SetUsedSize(100);
    clWire.Seek(1);
    EXPECT_EQ(nCodeThrownBy([&] { CTableDesc().bDeserializeCS(&clWire, nullptr); }), 73253u);
}

TEST(TableDescForms, AnItemTooSmallForItsTypeIsRefused) {
    const auto pclTable = pclDescribeCustomer();
    pclTable->pclGetItem("Debt")->SetItemSize(1);
    EXPECT_EQ(nCodeThrownBy([&] { pclReadStored(abyStored(*pclTable)); }), err::HeaderDamaged);
}

TEST(TableDescForms, DamageGivesAnErrorAndNoCrash) {
    const Bytes abyForm = abyStored(*pclDescribeCustomer());
    for (std::size_t i = 0; i < abyForm.size(); ++i) {
        EXPECT_EQ(nCodeThrownBy([&] { pclReadStored({abyForm.begin(), abyForm.begin() + i}); }), err::HeaderDamaged);
        Bytes abyAltered = abyForm;
        abyAltered[i] ^= i % 2 ? 0xFF : 0x11;
        EXPECT_EQ(nCodeThrownBy([&] { pclReadStored(abyAltered); }), err::HeaderDamaged) << i;

        // Behind a matching checksum, a form is refused or gives a description whose items lie in its records.
        StoreLE<uint32_t>(&abyAltered[7], dwChecksum(&abyAltered[11], abyAltered.size() - 11));
        CRef<CTableDesc> pclRead;
        if (nCodeThrownBy([&] { pclRead = pclReadStored(abyAltered); }) == err::HeaderDamaged) continue;
        for (uint32_t n = 0; n < pclRead->nGetNumItemPhysicallyInFic(); ++n)
            EXPECT_NO_THROW(pclRead->pclGetDefaultRecord()->xabyGetItemPlace(pclRead->pclGetItem(n), -1)) << i;
    }
}

}  // namespace
