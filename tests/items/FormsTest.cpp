#include <gtest/gtest.h>

#include "DescribedItems.h"
#include "base/XError.h"
#include "client/VXClient.h"
#include "items/ItemData.h"
#include "items/Link.h"
#include "items/RecordGeneric.h"
#include "storage/Memo.h"
#include "values/Any.h"

namespace {

/// Reads the form after its tag, writes it again, and refuses it when it is cut anywhere.
template <class T, class Reader, class Writer>
void ExpectReadsBack(const std::string& strForm, Reader fnRead, Writer fnWrite) {
    Bytes abyBody = abyFromHex(strForm.substr(2));
    CBufferOf clWhole(abyBody);
    const auto pclRead = CRef<T>::Share(fnRead(&clWhole));
    EXPECT_TRUE(clWhole.bEndOfBuffer());
    CRZBuffer clAgain;
    fnWrite(*pclRead, &clAgain);
    EXPECT_EQ(strHexOf(clAgain), strForm);

    while (!abyBody.empty()) {
        abyBody.pop_back();
        CBufferOf clCut(abyBody);
        EXPECT_THROW(CRef<T>::Share(fnRead(&clCut)), CXError) << abyBody.size();
    }
}

template <class T>
void ExpectObjectForm(const T& clObject, std::string_view svHex) {
    const auto fnWrite = [](const T& clWritten, CRZBuffer* pclBuffer) { clWritten.bSerialize(pclBuffer, 0); };
    CRZBuffer clForm;
    fnWrite(clObject, &clForm);
    EXPECT_EQ(strHexOf(clForm), strTight(svHex));
    ExpectReadsBack<T>(
        strTight(svHex), [](CRZBuffer* pclBuffer) { return T::pDeserialize(pclBuffer, 0); }, fnWrite);
}

template <class T>
void ExpectServerForm(const T& clObject, CVXClient* pclClient, std::string_view svHex) {
    const auto fnWrite = [&](const T& clWritten, CRZBuffer* pclBuffer) {
        clWritten.bSerializeCS(pclBuffer, pclClient, 0);
    };
    CRZBuffer clForm;
    fnWrite(clObject, &clForm);
    EXPECT_EQ(strHexOf(clForm), strTight(svHex));
    ExpectReadsBack<T>(
        strTight(svHex), [&](CRZBuffer* pclBuffer) { return T::pDeserializeCS(pclBuffer, pclClient, 0, nullptr); },
        fnWrite);
}

CRef<CItem> pclSampleItem() {
    auto pclItem = MakeRef<CItem>("n", "S", "x", 9, 1u, 2u, 3, 2u, 4u, 5u, eVXTYPES::I4, "G");
    pclItem->SetKeyType(0x4880);
    pclItem->SetLog(true);
    pclItem->xSetDBType("");
    pclItem->SetIntegerPart(9);
    pclItem->SetNullDefaultValue(true);
    CAny clDefault;
    clDefault.SetI4(7);
    pclItem->xSetDefaultValue(&clDefault, 0);
    return pclItem;
}

const std::string gstrSampleFields =
    "05 04 0800 02000000 04000000 05000000 01000000 02000000 ffffffff 8048 00a0 03000000"
    "016e00 014e00 00 0100 017800 015300  00000000 09000000 ffffffff"
    "02000000 0f 0800 04000000 07000000 00  01000000";

TEST(Forms, OfASimpleItem) {
    ExpectObjectForm(*pclSampleItem(), "17" + gstrSampleFields);
}

TEST(Forms, OfACompositeKeyNameItsComponents) {
    const auto pclFirst = pclComplete("A", eVXTYPES::I1);
    const auto pclSecond = pclComplete("B", eVXTYPES::I1);
    const auto pclKey = pclCompose({pclFirst.get(), pclSecond.get()}, 2);
    pclKey->SetAscendant(false, 1);
    const std::string strStart =
        "1c 11 1c00 01000000 02000000 00000000 00000000 00000000 00000000 0038 0020 ffffffff"
        "014b00 014b00 00 00 00 00  00000000 ffffffff ffffffff";
    ExpectObjectForm(*pclKey, "17" + strStart + "02000000 014100 0008 014200 0004  01000000 00  00000000");

    CBufferOf clHugeCount(abyFromHex(strStart + "ffffff7f 014100 0008"));
    EXPECT_THROW(CItem().bDeserialize(&clHugeCount, 0), CXError);
}

TEST(Forms, OfAnItemHoldWhatTheServerKnows) {
    const auto pclItem = pclSampleItem();
    const _stTHUMBNAILTYPE stThumbnail{9, eTHUMBNAILTYPE::Bounded, 2, 3, 4, 5};
    pclItem->AddThumbnailType(&stThumbnail);
    pclItem->SetThumbnail(true);
    pclItem->xSetCaption("c");
    pclItem->SetUnicodeLocale("l");
    pclItem->SetKeySize(6);
    pclItem->SetDescribedUnicodeLocale("d");

    const std::pair<uint8_t, const char*> aFields[] = {{20, "000000c0 01000000 0900 0100 0200 0300 0400 0500"},
                                                       {29, "016300"},
                                                       {58, "016c00"},
                                                       {66, "06000000"},
                                                       {72, "016400"}};
    for (uint32_t nKnown = 0; nKnown < 32; ++nKnown) {
        stCapabilities stServer;
        std::string strForm = "22" + gstrSampleFields + "4700";
        for (uint32_t i = 0; i < 5; ++i) {
            if (!(nKnown >> i & 1)) continue;
            stServer.Set(eFONC_CS{aFields[i].first});
            strForm += aFields[i].second;
        }
        CVXClient clClient(stServer);
        ExpectServerForm(*pclItem, &clClient, strForm);

        CBufferOf clForm(abyFromHex(strForm.substr(2) + strForm.substr(2)));
        CItem::SeekSerializedItem(&clForm, &clClient);
        CItem clRead;
        clRead.bDeserializeCS(&clForm, &clClient, 0, nullptr);
        EXPECT_STREQ(clRead.pszGetDescribedUnicodeLocale_(), nKnown & 16 ? "d" : nKnown & 4 ? "l" : nullptr);
    }
}

TEST(Forms, OfALink) {
    CLink clLink;
    clLink.bSetName("l", nullptr);
    clLink.SetCompForeign("F");
    clLink.bSetTablePrimary("P", nullptr);
    clLink.bSetItemPrimary("p", nullptr);
    clLink.bSetPrimaryCardinalityMax(-1, nullptr);
    clLink.bSetForeignCardinalityMin(1, nullptr);
    clLink.bSetDeletionRule(_eVINTEGRITYRULE::Cascade, nullptr);
    clLink.bSetOnDelete(false);
    clLink.RefineCompType();
    ExpectObjectForm(clLink,
                     "16 016c00 014c00 02 01 01000000 00000000 01000000 03 05"
                     "015000 017000 00000000 ffffffff  014600 00 01000000 01000000");
}

TEST(Forms, OfRecords) {
    CRecordGeneric clRecord(8, 2);
    clRecord.SetRecNum(3);
    clRecord.SetOriginalRecNum(4);
    clRecord.SendRec();
    clRecord.SetFileDataRead(0);
    std::memcpy(clRecord[0], "ABCDEFGH", 8);
    const std::string strImage = "09000000 02000000 02000000  0000000000000000 ff 4142434445464748";
    const std::string strObject = "03 08000000 0300000000000000 01000000 00 80" + strImage;
    const std::string strServer = "25 08000000 0300000000000000" + strImage;
    ExpectObjectForm(clRecord, "04" + strObject + "0400000000000000 01000000");
    ExpectServerForm(clRecord, nullptr, "26" + strServer + "0400000000000000 01000000");

    CRecordVX clPlain;
    clPlain.vxClone(&clRecord, recordclone::All);
    clPlain.SetFileDataRead(0);
    ExpectObjectForm(clPlain, strObject);
    ExpectServerForm(clPlain, nullptr, strServer);
}

TEST(Forms, OfARecordThatLiesAboutItsSizesLeaveItUsable) {
    for (const char* pszSizes :
         {"08000000 0000000000000000 09000000 09000000", "f8ffffff 0000000000000000 09000000 01000000",
          "08000000 0000000000000000 ffffffff 01000000"}) {
        CBufferOf clForm(abyFromHex(std::string(pszSizes) + "00000000" + std::string(34, '0')));
        CRecordVX clRecord(12, 1, 0);
        EXPECT_THROW(clRecord.bDeserializeCS(&clForm, nullptr, 0, nullptr), CXError);
        EXPECT_EQ(clRecord.nGetSizeOnDisk(), 21u);
    }
}

TEST(Forms, OfARecordCarryItsMemos) {
    CRecordVX clRecord(8, 1, 0);
    clRecord.SetMemo(1, new CMemoVXText);
    clRecord.pclGetMemo(1)->SetData("memo", 4);
    clRecord.SetUserDataDefined(1);
    CRZBuffer clForm;
    clRecord.bSerialize(&clForm, 0);
    clForm.Seek(1);
    const auto pclRead = CRef<CRecordVX>::Share(CRecordVX::pDeserialize(&clForm, 0));
    EXPECT_EQ(pclRead->pclGetMemo(1)->xdwGetSize(), 4u);
    EXPECT_EQ(pclRead->byGetMemoDefine(1), 0x40);

    // A server's list keeps the entry of an unknown marker, and empties that of a 0.
    for (const char* pszList : {"02000000 00 01", "02000000 01 00"}) {
        CBufferOf clReply(abyFromHex("08000000 0100000000000000" + std::string(pszList) + "09000000 01000000 00000000" +
                                     std::string(34, '0')));
        pclRead->bDeserializeCS(&clReply, nullptr, recordread::WithMemos, nullptr);
        EXPECT_EQ(pclRead->pclGetMemo(1) != nullptr, std::string_view(pszList).ends_with("01"));
    }
}

TEST(Forms, OfAnItemValueHoldItsBrowseStateAndMayEndWithItsPosition) {
    CItemData clValue;
    clValue.StartParsing(true, false);
    clValue.SetReadOnly(true);
    clValue.SetVisibility(false);
    for (const auto& [dwOptions, pszForm] :
         {std::pair<uint32_t, const char*>{0, "10 00000000 01000000 01000000 01000000 00000000"},
          {8, "10 08000000 01000000 01000000 01000000 00000000 00"}}) {
        CRZBuffer clForm;
        ASSERT_TRUE(clValue.bSerialize(&clForm, dwOptions));
        EXPECT_EQ(strHexOf(clForm), strTight(pszForm)) << dwOptions;

        const Bytes abyBody = abyFromHex(strTight(pszForm).substr(2));
        CBufferOf clBody(abyBody);
        CItemData clRead;
        ASSERT_TRUE(clRead.bDeserialize(&clBody, 0));
        EXPECT_TRUE(clBody.bEndOfBuffer());
        EXPECT_TRUE(clRead.bParsingStarted() && clRead.bParsingKeepFilter(false) && clRead.bGetReadOnly());
        EXPECT_FALSE(clRead.bParsingKeepFilter(true) || clRead.bGetVisibility());
        CBufferOf clCut(Bytes(abyBody.begin(), abyBody.end() - 1));
        EXPECT_THROW(clRead.bDeserialize(&clCut, 0), CXError);
    }
}

}  // namespace
