/*
 * Fixes the bytes that each storage type puts into a record and follows values from text or CAny
 * to those bytes and back. The first table is the reference for form and storage; the tests after
 * it cover cutting, conversion, damaged records, arrays, changes and composite keys. Most of them
 * write through an item into the fixture's record of 64 value bytes and compare the item's own
 * bytes, as strStored shows them. Several fill the record with a known byte first, so that a write
 * or read past the item can be seen.
 */
#include <gtest/gtest.h>

#include "DescribedItems.h"
#include "base/Ansi.h"
#include "storage/VXError.h"
#include "support/BoundMachine.h"
#include "support/ThrownError.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

using enum eVXTYPES;

CAny clText(const char* pszText, uint16_t wType = type::Text) {
    CAny clValue;
    clValue.SetText(pszText);
    // A cast that failed would leave the value in another type and make the tests that follow
    // meaningless, so it is checked here.
    EXPECT_EQ(clValue.nCastTo(wType), result::Ok);
    return clValue;
}

class StoredValues : public testing::Test {
protected:
    // Runs before each test of the fixture.
    void SetUp() override { BindMachine(); }

    CRecordVX m_clRecord{64, 4, 0};
};

struct stStorageCase {
    eVXTYPES eType;
    uint32_t nDescribedSize;
    const char* pszFormStart;  ///< Storage type, category, language type, dimension and size in the item's form.
    const char* pszValue;      ///< Null for a memo.
    const char* pszStored;
};

// Numbers are stored lowest byte first. Currency holds millionths, so "-1" is -1000000, or C0 BD
// F0 FF and so on; the decimal -1.5 with its default scale of 6 is -1500000. A date and time holds
// the day, the month, the year 07E8 = 2024 and the milliseconds 05DC = 1500. Binary starts with a
// two-byte length. Bool stores 256 as 01, where keeping the low byte would give 00.
const stStorageCase gastStorageCases[] = {
    {Text, 4, "02 01 1200 01000000 05000000", "Ab", "4162000000"},
    {I2, 0, "03 03 0700 01000000 02000000", "-2", "feff"},
    {I1, 0, "04 02 0600 01000000 01000000", "-128", "80"},
    {I4, 0, "05 04 0800 01000000 04000000", "305419896", "78563412"},
    {R4, 0, "06 06 0b00 01000000 04000000", "3.5", "00006040"},
    {R8, 0, "07 07 0c00 01000000 08000000", "-2.5", "00000000000004c0"},
    {RecNum2, 0, "08 09 0300 01000000 02000000", "258", "0201"},
    {UI2, 0, "09 09 0300 01000000 02000000", "65534", "feff"},
    {Date6, 0, "0a 01 1200 01000000 07000000", "991231", "39393132333100"},
    {Time, 5, "0b 01 1200 01000000 07000000", "1230", "31323330000000"},
    {Char, 0, "0c 12 1100 01000000 01000000", "Z", "5a"},
    {TurboReal, 0, "0d 07 0c00 01000000 08000000", "1", "000000000000f03f"},
    {Date8, 0, "0e 01 1200 01000000 09000000", "20240229", "323032343032323900"},
    {TextMemo4, 0, "0f 0c 1300 01000000 08000000", nullptr, "ffffffffffffffff"},
    {Memo4, 0, "10 0c 1300 01000000 08000000", nullptr, "ffffffffffffffff"},
    {Currency, 0, "11 0e 0a00 01000000 0a000000", "-1", "c0bdf0ffffffffffffff"},
    {BinaryMemo4, 0, "12 0d 1d00 01000000 08000000", nullptr, "ffffffffffffffff"},
    {Picture, 5, "17 01 1200 01000000 06000000", "a.png", "612e706e6700"},
    {AutoId8, 0, "18 05 0900 01000000 08000000", "4294967296", "0000000001000000"},
    {I8, 0, "19 05 0900 01000000 08000000", "-2", "feffffffffffffff"},
    {UI4, 0, "1a 0a 0400 01000000 04000000", "4000000000", "00286bee"},
    {UI8, 0, "1b 0b 0500 01000000 08000000", "18446744073709551614", "feffffffffffffff"},
    {Binary, 4, "1c 11 1c00 01000000 06000000", "0A0B0C", "0300 0a0b0c00"},
    {TextMemo, 0, "1d 0c 1300 01000000 08000000", nullptr, "ffffffffffffffff"},
    {BinaryMemo, 0, "1e 0d 1d00 01000000 08000000", nullptr, "ffffffffffffffff"},
    {RecNum4, 0, "21 04 0800 01000000 04000000", "65536", "00000100"},
    {DateTime, 0, "22 0f 1a00 01000000 08000000", "20240229000001500", "1d 02 e807 dc050000"},
    {Duration, 0, "23 10 1b00 01000000 08000000", "1000000000", "0000000000000000"},
    {UI1, 0, "24 08 0200 01000000 01000000", "200", "c8"},
    {Bool, 0, "25 13 0100 01000000 01000000", "256", "01"},
    {AutoId4, 0, "26 04 0800 01000000 04000000", "7", "07000000"},
    {UnicodeText, 3, "27 14 6e00 01000000 08000000", "é€"_ansi, "e900 ac20 0000 0000"},
    {UnicodeMemo, 0, "28 15 1000 01000000 08000000", nullptr, "ffffffffffffffff"},
    {Decimal, 0, "29 16 0d00 01000000 10000000", "-1.5", "a01ce9ffffffffffffffffffffffffff"},
};

TEST_F(StoredValues, EveryStorageTypeHasItsImageAndItsForm) {
    for (const stStorageCase& stCase : gastStorageCases) {
        SCOPED_TRACE(static_cast<int>(stCase.eType));
        const auto pclItem = pclComplete("A", stCase.eType, stCase.nDescribedSize, 1);
        CRZBuffer clForm;
        pclItem->bSerialize(&clForm, 0);
        // The 26 digits are 13 bytes: the leading 17, then 1 + 1 + 2 + 4 + 4 for the fields listed
        // in the table.
        EXPECT_EQ(strHexOf(clForm).substr(0, 26), "17" + strTight(stCase.pszFormStart));

        // The odd offset leaves every value unaligned, between two bytes that must stay.
        CRecordVX clRecord(pclItem->nGetItemSize() + 8, 1, 0);
        std::memset(clRecord[0], 0xEE, clRecord.nGetValSize());
        if (stCase.pszValue)
            pclItem->xSetValueFromString(&clRecord, stCase.pszValue, 0);
        else
            clRecord.vxSetNullMemo(pclItem.get(), nullptr);
        // The record has eight value bytes more than the item. One lies before the item, one after
        // it, and the six left off here are the rest.
        EXPECT_EQ(strHex({clRecord.pGetBuffer(), clRecord.nGetSizeOnDisk() - 6}),
                  "0000000000000000ffee" + strTight(stCase.pszStored) + "ee");
        // A null memo has no text to take round the loop below.
        if (!stCase.pszValue) continue;

        // Reads the value into a CAny and stores it in a second record, which has to end up with
        // the same bytes.
        CAny clValue;
        pclItem->CopyValueTo(&clValue, &clRecord, 0, 0);
        EXPECT_EQ(clValue.wGetTypeWord(), pclItem->wGetKLType());
        m_clRecord.vxSetItemValue(pclItem.get(), &clValue, 0, -1);
        EXPECT_EQ(strStored(m_clRecord, *pclItem), strTight(stCase.pszStored));
    }
}

TEST_F(StoredValues, TextsOutOfRangeAreCutOrSaturated) {
    // The form is left empty, as it is not compared here. Numbers stop at the limit of the type:
    // 5000000000 gives FFFFFFFF, not its low 32 bits, 705032704. Texts are cut at the described
    // size and keep their final zero, and the length of a cut Binary is the length after the cut.
    const stStorageCase astCases[] = {
        {I4, 0, "", "3000000000", "ffffff7f"},
        {I4, 0, "", "-3000000000", "00000080"},
        {UI4, 0, "", "-1", "ffffffff"},
        {UI4, 0, "", "5000000000", "ffffffff"},
        {I2, 0, "", "abc", "0000"},
        {R4, 0, "", "3,5", "00006040"},
        {Currency, 0, "", "0,000002", "02000000000000000000"},
        {Text, 4, "", "ABCDEFGH", "4142434400"},
        {UnicodeText, 1, "", "AB", "41000000"},
        {Binary, 2, "", "01020304", "02000102"},
    };
    for (const stStorageCase& stCase : astCases) {
        const auto pclItem = pclComplete("A", stCase.eType, stCase.nDescribedSize);
        pclItem->xSetValueFromString(&m_clRecord, stCase.pszValue, 0);
        EXPECT_EQ(strStored(m_clRecord, *pclItem), stCase.pszStored) << stCase.pszValue;
    }
}

TEST_F(StoredValues, ValuesAreConvertedToTheItem) {
    const auto pclUnicode = pclComplete("U", UnicodeText, 2);
    const auto pclAnsi = pclComplete("T", Text, 2);
    // All four text types must store alike. The third character is cut off, and the euro sign is
    // AC 20 in the Unicode item but the single byte 80 in the ANSI one.
    for (const uint16_t wType : {type::Text, type::AnsiString, type::UnicodeString, type::WideText}) {
        const CAny clValue = clText("é€x"_ansi, wType);
        m_clRecord.vxSetItemValue(pclUnicode.get(), &clValue, 0, -1);
        EXPECT_EQ(strStored(m_clRecord, *pclUnicode), "e900ac200000") << wType;
        m_clRecord.vxSetItemValue(pclAnsi.get(), &clValue, 0, -1);
        EXPECT_EQ(strStored(m_clRecord, *pclAnsi), "e98000") << wType;
    }

    const auto pclNumber = pclComplete("N", I2);
    CAny clValue = clText("513");
    m_clRecord.vxSetItemValue(pclNumber.get(), &clValue, 0, -1);
    EXPECT_EQ(strStored(m_clRecord, *pclNumber), "0102");

    const auto pclDuration = pclComplete("D", Duration);
    const int64_t llMilliseconds = -256;
    clValue.Set(type::Duration, &llMilliseconds);
    m_clRecord.vxSetItemValue(pclDuration.get(), &clValue, 0, -1);
    EXPECT_EQ(strStored(m_clRecord, *pclDuration), "00ffffffffffffff");

    // A text cannot become a duration, and the refusal must leave the stored value untouched.
    clValue = clText("1");
    EXPECT_EQ(clThrownBy([&] { m_clRecord.vxSetItemValue(pclDuration.get(), &clValue, 0, -1); }).nGetUserErrorCode(),
              71002u);
    EXPECT_EQ(strStored(m_clRecord, *pclDuration), "00ffffffffffffff");
}

TEST_F(StoredValues, ADecimalNeverPassesItsItemWhateverItsDigitsBecome) {
    const auto pclItem = pclDescribe("D", Decimal);
    pclItem->SetIntegerPart(2);
    pclItem->SetDecimalPart(2);
    pclItem->xCompleteDescription(nullptr);
    std::memset(m_clRecord[0], 0x55, 20);
    // Changes the digits after completion, without completing again, so the item now claims 30
    // integer digits but still has the two bytes worked out for 2 + 2.
    pclItem->SetIntegerPart(30);

    const CAny clGiven = clText("-1.5");
    m_clRecord.vxSetItemValue(pclItem.get(), &clGiven, 0, -1);
    // With a scale of 2, -1.5 is -150, or FF6A, stored as 6A FF. The 55 after it shows that the
    // write stopped at two bytes.
    EXPECT_EQ(strHex({m_clRecord[0], 3}), "6aff55");
    CAny clRead;
    pclItem->CopyValueTo(&clRead, &m_clRecord, 0, 0);
    EXPECT_TRUE(CDecimal(*clRead.Get<IDecimal*>()).nGetUnscaled() == -150);

    // More digits give no more room than the item's two bytes.
    const CAny clLarge = clText("400", type::Decimal);
    EXPECT_EQ(clThrownBy([&] { m_clRecord.vxSetItemValue(pclItem.get(), &clLarge, 0, -1); }).nGetUserErrorCode(),
              71002u);
    EXPECT_EQ(strHex({m_clRecord[0], 3}), "6aff55");
}

TEST_F(StoredValues, DamagedRecordsAreNotReadPastTheItem) {
    // Gives the Binary a stated length of 0x4141 = 16705 and leaves the texts without a final
    // zero.
    std::memset(m_clRecord[0], 0x41, 64);
    const auto pclBinary = pclComplete("B", Binary, 3);
    CAny clValue;
    pclBinary->CopyValueTo(&clValue, &m_clRecord, 0, 0);
    EXPECT_EQ(clValue.svGetUtilData(), "AAA");
    pclCompose({pclBinary.get()}, 5)->CopyValueTo(&clValue, &m_clRecord, 0, 0);
    // The composite key corrects the length to the 3 bytes that are there instead of copying the
    // damaged one.
    EXPECT_EQ(clValue.svGetUtilData(), std::string_view("\3\0AAA", 5));
    pclComplete("T", Text, 2)->CopyValueTo(&clValue, &m_clRecord, 0, 0);
    EXPECT_EQ(clValue.svGetUtilData(), "AA");
    // An eight-byte value at offset 57 would end at 65, one past the 64 bytes of the record.
    EXPECT_THROW(pclComplete("N", I8, 0, 57)->CopyValueTo(&clValue, &m_clRecord, 0, 0), CXError);
}

TEST_F(StoredValues, AWholeArrayIsWrittenFromNoMoreThanItsSource) {
    const auto pclTexts = pclComplete("T", Text, 2);
    pclTexts->xSetDimension(3);
    // Fills all three elements of three bytes, so that one left unwritten keeps its 2E.
    std::memset(m_clRecord[0], 0x2E, 9);
    for (const auto& [pszSource, pszStored] :
         {std::pair{"610000 626300", "610000 626300 2e2e2e"}, {"780000 79", "780000 790000 2e2e2e"}}) {
        const Bytes abySource = abyFromHex(pszSource);
        // In the second row the source ends inside the second element. The missing bytes become
        // zeros, and the third element, for which there is no source, is left alone.
        pclTexts->xSetValue(&m_clRecord, 0, abySource.data(), static_cast<uint32_t>(abySource.size()), -1);
        EXPECT_EQ(strStored(m_clRecord, *pclTexts), strTight(pszStored));
    }

    const auto pclBinaries = pclComplete("B", Binary, 2);
    pclBinaries->xSetDimension(2);
    // A size of 0 does not mean an empty source: both elements are taken, so the caller must
    // supply the full 8 bytes. The first states a length of 1, so its second byte, 09, is stored
    // as 00.
    pclBinaries->xSetValue(&m_clRecord, 0, abyFromHex("0100 0709 0200 0506").data(), 0, -1);
    EXPECT_EQ(strStored(m_clRecord, *pclBinaries), "0100070002000506");
}

TEST_F(StoredValues, AChangeIsOneOfValueOrOfNullness) {
    const auto pclText = pclComplete("T", Text, 10);
    const auto pclNumber = pclComplete("N", I4, 0, 11, 1);
    const auto pclKey = pclCompose({pclText.get(), pclNumber.get()}, 14);
    CRecordVX clOther(64, 4, 0);
    // The texts differ only after their final zero, which must not count as a change.
    std::memcpy(m_clRecord[0], "ABC\0x", 5);
    std::memcpy(clOther[0], "ABC\0y", 5);
    EXPECT_FALSE(pclKey->bHasChanged(&m_clRecord, &clOther, -1));

    // The number's bytes are zero in both records, so becoming null is the whole change. The
    // composite key sees it through its component, while the text does not.
    clOther.vItemValueDefined(pclNumber.get(), false, -1);
    EXPECT_TRUE(pclKey->bHasChanged(&m_clRecord, &clOther, -1));
    EXPECT_FALSE(pclText->bHasChanged(&m_clRecord, &clOther, -1));
    *clOther[2] = 'D';
    EXPECT_TRUE(pclText->bHasChanged(&m_clRecord, &clOther, 0));
}

TEST_F(StoredValues, CompositeKeysAreTheirComponentsEndToEnd) {
    const auto pclText = pclComplete("T", Text, 4);
    const auto pclBinary = pclComplete("B", Binary, 3, 5, 1);
    const auto pclNumber = pclComplete("N", I2, 0, 10, 2);
    const auto pclKey = pclCompose({pclText.get(), pclBinary.get(), pclNumber.get()}, 11);
    // The text fills its 4 bytes, the binary has its length and 3 bytes, and the number its 2,
    // which makes 11. Inside a key the text has no room for a final zero.
    const std::string strWhole = strTight("41420000 0100 580000 0201");
    CAny clKey;
    const auto strKey = [&] { return strHex(abyOf(clKey.svGetUtilData())); };

    pclText->xSetValueFromString(&m_clRecord, "AB", 0);
    pclBinary->xSetValueFromString(&m_clRecord, "58", 0);
    pclNumber->xSetValueFromString(&m_clRecord, "258", 0);
    pclKey->CopyValueTo(&clKey, &m_clRecord, 0, 0);
    EXPECT_EQ(strKey(), strWhole);
    // As the last component the text loses its padding: 4 bytes, not 6.
    pclCompose({pclNumber.get(), pclText.get()}, 6)->CopyValueTo(&clKey, &m_clRecord, 0, 0);
    EXPECT_EQ(strKey(), "02014142");

    const int16_t nNumber = 258;
    const stRawValue astRaw[] = {{"AB", -1}, {"\1\0X", -1}, {&nNumber, -1}};
    void* pRawKey = nullptr;
    // The pointer starts as null, so the method allocates the key, and the CHeapPtr below takes it
    // over to free it. The raw Binary has to bring its own two-byte length.
    pclKey->xBuildKey(nullptr, &pRawKey, astRaw);
    EXPECT_EQ(strHex({CHeapPtr<uint8_t>(static_cast<uint8_t*>(pRawKey)).get(), 11}), strWhole);

    CAny aclValues[] = {clText("AB"), clText("X", type::Binary), clText("258")};
    // The fourth entry exists only so that a count of 4 is refused for being above the three
    // components, not for want of a value.
    const CAny* apValues[] = {&aclValues[0], &aclValues[1], &aclValues[2], &aclValues[2]};
    // A key from the first values is a prefix for searching: its last component goes without
    // padding, while those before it are filled up. Hence "4142" alone, but "41420000" once the
    // binary follows.
    const std::string astrPrefixes[] = {"", "4142", "41420000010058", strWhole};
    for (uint32_t nCount = 0; nCount <= 3; ++nCount) {
        pclKey->xBuildKey(nullptr, &clKey, nCount, apValues, 0);
        EXPECT_EQ(strKey(), astrPrefixes[nCount]);
    }
    EXPECT_EQ(clThrownBy([&] { pclKey->xBuildKey(nullptr, &clKey, 4, apValues, 0); }).nGetUserErrorCode(), 71033u);

    // A null ends the key there: the text before it is padded as for a following component, and
    // the number after it is left out.
    aclValues[1].SetNull();
    pclKey->xBuildKey(nullptr, &clKey, 3, apValues, 0);
    EXPECT_EQ(strKey(), "41420000");
    // An empty text still gives one zero byte, which tells it apart from the empty key built from
    // no values.
    aclValues[0] = clText("");
    pclKey->xBuildKey(nullptr, &clKey, 1, apValues, 0);
    EXPECT_EQ(strKey(), "00");
}

}  // namespace
