/*
 * Checks CNAVXRecord, the buffer of null flags and item values exchanged with a native driver,
 * along with the conversions of type numbers and driver errors. Each record test builds a table
 * description and initialises a record from it before touching any item, since the description
 * gives an item its place, size and flag. Values go in as raw bytes or as a CAny; the checks look
 * at the stored bytes, at the values read back, or at both. The last test passes scripted driver
 * errors to CNativeError and inspects what it throws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/TableDesc.h"
#include "base/Ref.h"
#include "base/XError.h"
#include "host/NADriver.h"
#include "items/Item.h"
#include "native/NAVXConnectionDescription.h"
#include "native/NAVXRecord.h"
#include "native/NativeError.h"
#include "storage/VXError.h"
#include "support/BoundMachine.h"
#include "support/ThrownError.h"
#include "values/Any.h"
#include "values/Decimal.h"
#include "values/KLDSTR.h"
#include "values/TypeCodes.h"

namespace {

/// A description of nine stored items: a text of 9 characters, a memo, then seven integers.
CRef<CTableDesc> pclNineItems() {
    // The position in the list below decides an item's null flag: Name has flag 0 and I8 has flag
    // 8, the first one of a second flag byte. Nine items are the fewest that need two bytes, so
    // adding or removing one changes the sizes and offsets the tests expect.
    auto pclTable = MakeRef<CTableDesc>();
    pclTable->xSetLogicalName("T");
    for (const char* pszItem : {"Name,T,9", "Notes,M", "I2,L", "I3,L", "I4,L", "I5,L", "I6,L", "I7,L", "I8,L"})
        pclTable->xAddItemFromText(pszItem);
    return pclTable;
}

const INAItemDescription* piItem(const CTableDesc& clTable, const char* pszName) {
    return clTable.pclGetItem(pszName);
}

TEST(NativeRecord, LaysTheNullFlagsOutFromTheHighBit) {
    const auto pclTable = pclNineItems();
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
    // Nine flags of one bit each, rounded up to whole bytes.
    ASSERT_EQ(clRecord.nGetFlagFieldSize(), 2u);
    EXPECT_EQ(clRecord.nGetValuesSize(), pclTable->nGetDiskRecordSize());
    // A clear flag means null, so a record initialised as Empty starts with every item null.
    EXPECT_EQ(clRecord.pbyGetNullValuesFlags()[0] | clRecord.pbyGetNullValuesFlags()[1], 0);

    // I8 is item 8: byte 8 / 8 = 1, first bit from the top, hence 0x80. Name is item 0 and takes
    // the same bit of byte 0.
    clRecord.SetItemValueDefined(piItem(*pclTable, "I8"), true, -1);
    EXPECT_EQ(clRecord.pbyGetNullValuesFlags()[1], 0x80);
    clRecord.SetItemValueDefined(piItem(*pclTable, "Name"), true, -1);
    EXPECT_EQ(clRecord.pbyGetNullValuesFlags()[0], 0x80);

    // Setting all the values at once marks every item as defined by filling the flag bytes whole.
    // Only the top bit of the second byte belongs to an item, so a comparison of flag bytes must
    // expect the other seven to be set as well.
    clRecord.SetValues(std::vector<uint8_t>(clRecord.nGetValuesSize(), 7).data(), clRecord.nGetValuesSize());
    EXPECT_EQ(clRecord.pbyGetNullValuesFlags()[1], 0xFF) << "the bits of no item are set too";
}

// A memo shows its state in its eight-byte reference too: all 0xFF for null, all zero for defined
// but empty. Null is set first, so the zeros seen afterwards come from the second call and are not
// left over from xInit.
TEST(NativeRecord, MarksANullMemoAndAnEmptyOneApart) {
    const auto pclTable = pclNineItems();
    const INAItemDescription* piMemo = piItem(*pclTable, "Notes");
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
    // Copies the reference afresh at each call, so each check sees the record as it is at that
    // moment.
    const auto abyReference = [&] {
        const uint8_t* pby = clRecord.pbyGetItemValue(piMemo, -1);
        return std::vector<uint8_t>(pby, pby + CNAVXRecord::nMemoReferenceSize);
    };
    clRecord.SetItemValueDefined(piMemo, false, -1);
    EXPECT_EQ(abyReference(), std::vector<uint8_t>(8, 0xFF));
    EXPECT_FALSE(clRecord.bItemValueDefined(piMemo, -1));
    clRecord.SetItemValueDefined(piMemo, true, -1);
    EXPECT_EQ(abyReference(), std::vector<uint8_t>(8, 0));
    EXPECT_TRUE(clRecord.bItemValueDefined(piMemo, -1));
}

TEST(NativeRecord, CutsWhatDoesNotFitAndReadsNothingPastTheSource) {
    const auto pclTable = pclNineItems();
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
    const INAItemDescription* piName = piItem(*pclTable, "Name");
    // Nine characters and the closing zero.
    ASSERT_EQ(piName->nGetItemSize(), 10u);
    // Of the fifteen bytes given, nine are kept and the tenth place holds the zero: "fifteen l".
    // The cut must leave that terminator, since the item is read back as a C string.
    clRecord.SetItemValue(piName, "fifteen letters", 15, -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clRecord.pbyGetItemValue(piName, -1))), "fifteen l");

    // An integer given two bytes takes those two and zero for the rest, instead of reading beyond them.
    const INAItemDescription* piNumber = piItem(*pclTable, "I2");
    const uint8_t abyShort[] = {1, 2};
    // The record is filled with 0xAA first, so the two zeros expected below can only have been
    // written by SetItemValue.
    clRecord.SetValues(std::vector<uint8_t>(clRecord.nGetValuesSize(), 0xAA).data(), clRecord.nGetValuesSize());
    clRecord.SetItemValue(piNumber, abyShort, sizeof abyShort, -1);
    const uint8_t* pbyNumber = clRecord.pbyGetItemValue(piNumber, -1);
    EXPECT_EQ(std::vector<uint8_t>(pbyNumber, pbyNumber + 4), (std::vector<uint8_t>{1, 2, 0, 0}));
}

TEST(NativeRecord, StoresAndReadsLanguageValues) {
    const auto pclTable = pclNineItems();
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
    const INAItemDescription* piName = piItem(*pclTable, "Name");
    const INAItemDescription* piNumber = piItem(*pclTable, "I3");

    CAny clText;
    clText.SetText("Mia");
    CAny clNumber;
    clNumber.SetI4(-42);
    clRecord.SetItemValue(piName, &clText, -1);
    clRecord.SetItemValue(piNumber, &clNumber, -1);
    // The same CAny receives both reads, so the second one must replace the text's type as well as
    // its value.
    CAny clRead;
    clRecord.GetItemValue(&clRead, piName, -1);
    const char* pszRead = nullptr;
    clRead.nGetPCXSTR(&pszRead);
    EXPECT_STREQ(pszRead, "Mia");
    clRecord.GetItemValue(&clRead, piNumber, -1);
    EXPECT_EQ(clRead.wGetType(), type::I4);
    EXPECT_EQ(clRead.Get<int32_t>(), -42);

    // This value has a type and a number but is null all the same. Storing it must follow the null
    // state rather than the 7, and must leave the flag of Name alone.
    CAny clNull;
    clNull.SetI4(7);
    clNull.SetNull();
    clRecord.SetItemValue(piNumber, &clNull, -1);
    EXPECT_FALSE(clRecord.bItemValueDefined(piNumber, -1));
    EXPECT_TRUE(clRecord.bItemValueDefined(piName, -1));
}

// The record holds UTF-16; a value read back is a Unicode dynamic string of whole characters.
TEST(NativeRecord, ReadsAUnicodeItemBackAsTheCharactersStored) {
    auto pclTable = MakeRef<CTableDesc>();
    pclTable->xSetLogicalName("T");
    // Only the first element names std::pair: the type of the list is deduced from it, and the
    // second pair of braces is converted to that type.
    for (const auto& [pszName, eType] : {std::pair{"Line", eVXTYPES::UnicodeText}, {"Notes", eVXTYPES::UnicodeMemo}}) {
        const auto pclItem = MakeRef<CItem>();
        pclItem->xSetName(pszName);
        pclItem->SetAnalysisType(eType);
        pclItem->xSetLogicalSize(20);
        pclTable->xAddItem(pclItem.get(), true);
    }
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
    for (const char* pszItem : {"Line", "Notes"}) {
        const CItem* piText = pclTable->pclGetItem(pszItem);
        // Guards the checks below: with an item of another native type they would no longer
        // exercise the UTF-16 conversion.
        ASSERT_TRUE(piText->eNAGetItemType() == _eVITEMTYPE::UnicodeText ||
                    piText->eNAGetItemType() == _eVITEMTYPE::UnicodeMemo);
        // The second text has a character outside the basic plane: one wchar_t on Linux but a
        // surrogate pair in UTF-16, so three characters are stored as four units. Converting unit
        // by unit would give back four characters.
        for (const std::wstring& swText : {std::wstring(L"caf\u00E9"), std::wstring(L"a\U0001F600b")}) {
            SCOPED_TRACE(std::string(pszItem) + " " + std::to_string(swText.size()));
            CAny clValue;
            // The length is in bytes: four characters are passed as 16 with a four-byte wchar_t.
            // dwGetLength also counts bytes, hence the division further down.
            clValue.Set(type::UnicodeString, swText.c_str(), static_cast<uint32_t>(swText.size() * sizeof(wchar_t)));
            clRecord.SetItemValue(piText, &clValue, -1);
            CAny clRead;
            clRecord.GetItemValue(&clRead, piText, -1);
            ASSERT_EQ(clRead.wGetType(), type::UnicodeString);
            EXPECT_FALSE(clRead.bIsNull());
            const CKLDSTRBase& clText = clRead.clGetDSTR();
            EXPECT_EQ(std::wstring(clText.pwszGetString(), clText.dwGetLength() / sizeof(wchar_t)), swText);
        }
    }
}

TEST(NativeRecord, StoresADecimalAsTheEngineLaysItOutAtTheDigitsOfItsItem) {
    BindMachine();
    auto pclTable = MakeRef<CTableDesc>();
    pclTable->xSetLogicalName("T");
    const auto pclPrice = MakeRef<CItem>();
    pclPrice->xSetName("Price");
    pclPrice->SetAnalysisType(eVXTYPES::Decimal);
    pclPrice->xSetLogicalSize(decimal::ValueSize);
    // Eight digits before the point and two after it. The item's digits rule, not those of the
    // value: 12.5 comes back with a scale of 2.
    pclPrice->SetIntegerPart(8);
    pclPrice->SetDecimalPart(2);
    pclTable->xAddItem(pclPrice.get(), true);
    const CItem* piPrice = pclTable->pclGetItem("Price");
    ASSERT_EQ(piPrice->eNAGetItemType(), _eVITEMTYPE::Decimal);
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);

    for (const char* pszValue : {"12.5", "-3.25"}) {
        SCOPED_TRACE(pszValue);
        CAny clValue;
        clValue.SetText(pszValue);
        ASSERT_EQ(clValue.nCastTo(type::Decimal), result::Ok);
        clRecord.SetItemValue(piPrice, &clValue, -1);
        // The engine's own record holds the same bytes.
        std::vector<uint8_t> abyEngine(piPrice->nGetItemSize());
        // bStoreDecimal fills a separate buffer of the item's size, which serves as the reference
        // for a comparison byte by byte. Reading the value back alone would not reveal a layout
        // that only the record understands.
        ASSERT_TRUE(piPrice->bStoreDecimal(abyEngine.data(), clValue.Get<IDecimal*>()));
        const uint8_t* pbyStored = clRecord.pbyGetItemValue(piPrice, -1);
        EXPECT_EQ(std::vector<uint8_t>(pbyStored, pbyStored + abyEngine.size()), abyEngine);

        CAny clRead;
        clRecord.GetItemValue(&clRead, piPrice, -1);
        ASSERT_EQ(clRead.wGetType(), type::Decimal);
        EXPECT_EQ(clRead.Get<IDecimal*>()->nScale(), 2);
        // nCastTo converts in place, so the text is made from a copy.
        CAny clText(clRead);
        ASSERT_EQ(clText.nCastTo(type::Text), result::Ok);
        const char* pszRead = nullptr;
        clText.nGetPCXSTR(&pszRead);
        // Compared as numbers, because a scale of 2 can print a trailing zero that "12.5" does not
        // have.
        EXPECT_DOUBLE_EQ(std::stod(pszRead), std::stod(pszValue));
    }
}

TEST(NativeRecord, ComesBackEqualFromItsSerialisedForm) {
    const auto pclTable = pclNineItems();
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
    // The length counts bytes: three characters, the last of which takes two in UTF-8.
    clRecord.SetItemValue(piItem(*pclTable, "Name"), "Zoé", 4, -1);
    std::vector<uint8_t> abyForm(clRecord.nGetSerializeSize());
    // The form is twelve bytes of header, then the flags, then the values. With two flag bytes the
    // values start at 12 + 2 = 14.
    ASSERT_EQ(abyForm.size(), clRecord.nGetTotalSize() + 12u);
    clRecord.Serialize(abyForm.data(), static_cast<uint32_t>(abyForm.size()));
    EXPECT_EQ(clRecord.nGetSerializeValuesOffset(), 14u);

    // The copy gets no xInit: the form carries the sizes it needs.
    CNAVXRecord clCopy;
    clCopy.Deserialize(abyForm.data(), static_cast<uint32_t>(abyForm.size()));
    EXPECT_TRUE(clCopy.bEquals(clRecord));
}

TEST(NativeRecord, RefusesAFormThatDoesNotHoldWhatItAnnounces) {
    const auto pclTable = pclNineItems();
    CNAVXRecord clRecord;
    clRecord.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
    std::vector<uint8_t> abyForm(clRecord.nGetSerializeSize());
    clRecord.Serialize(abyForm.data(), static_cast<uint32_t>(abyForm.size()));

    // One byte less than the header announces.
    const auto abyShort = std::vector<uint8_t>(abyForm.begin(), abyForm.end() - 1);
    std::vector<uint8_t> abyBadFlags = abyForm;
    abyBadFlags[8] = 0xFF;  // a flag field larger than the buffer
    for (const auto& abyBad : {abyShort, abyBadFlags}) {
        // A new target for each bad form, in the same empty state as clRecord, so that bEquals can
        // tell whether the refused call changed anything. Deserialize must therefore check the
        // sizes before it writes.
        CNAVXRecord clTarget;
        clTarget.xInit(pclTable.get(), CNAVXRecord::eINIT::Empty);
        EXPECT_EQ(clThrownBy([&] {
                      clTarget.Deserialize(abyBad.data(), static_cast<uint32_t>(abyBad.size()));
                  }).nGetUserErrorCode(),
                  72336u);
        EXPECT_TRUE(clTarget.bEquals(clRecord)) << "the record is left as it was";
    }
}

TEST(NativeTypes, MapBothWays) {
    // Native type, size, expected engine type. The size decides for type 11: 5 gives 25, while 9
    // and UINT32_MAX give 26. Types 8 and 99 have no counterpart and give 0.
    const std::tuple<int32_t, uint32_t, uint16_t> astCases[] = {
        {1, 8, 9},   {2, 10, 18}, {5, 4, 8},   {11, 5, 25}, {11, 9, 26},   {11, UINT32_MAX, 26},
        {14, 9, 24}, {15, 8, 19}, {23, 6, 28}, {27, 4, 1},  {29, 20, 110}, {31, 16, 13},
        {8, 4, 0},   {99, 4, 0}};
    for (const auto& [nNative, nSize, wValue] : astCases)
        EXPECT_EQ(ConverteItemToKLType(nNative, nSize), wValue) << nNative << " of " << nSize;
    // The way back takes no size and is not an exact inverse. Type 2 becomes 18 and returns as 2,
    // but type 1 of size 8 becomes 9, which returns as 19, and type 11 of size 9 becomes 26, which
    // returns as 24.
    const std::pair<uint16_t, int32_t> astBack[] = {{1, 27},  {9, 19},  {18, 2},   {24, 14}, {25, 11},
                                                    {26, 24}, {28, 18}, {110, 29}, {16, 30}, {99, 0}};
    for (const auto& [wValue, nNative] : astBack) EXPECT_EQ(ConvertKLTypeToeItem(wValue), nNative) << wValue;
}

/// A driver's error, as a driver fills it.
class CScriptedError final : public INAError {
public:
    CScriptedError(int32_t nCode, int32_t nCategory, int32_t nLevel = 3)
        : m_nCode(nCode), m_nCategory(nCategory), m_nLevel(nLevel) {}
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    const char* pszGetMessage() override { return "relation \"t\" is missing"; }
    int32_t nGetCode() override { return m_nCode; }
    int32_t nGetCategory() override { return m_nCategory; }
    const char* pszGetTableName(const char*) override { return "T"; }
    const char* pszGetItemName() override { return "Name"; }
    // There is no ready engine error to pass on, so the thrown one has to be built from the other
    // answers.
    CXError* pclGetXError() override { return nullptr; }
    int32_t nGetLevel() override { return m_nLevel; }

private:
    int32_t m_nCode;
    int32_t m_nCategory;
    int32_t m_nLevel;
};

TEST(NativeError, TellsTheCategoryOfTheDriversError) {
    auto pclConnection = MakeRef<CNAVXConnectionDescription>();
    pclConnection->xSetConnectionProvider("TavrinPostgreSQL");
    // Driver category and expected user code. Categories 9, 12 and 0 have no code of their own and
    // share 72801.
    const std::pair<int32_t, uint32_t> astCases[] = {{1, 72802}, {2, 72803},  {4, 72805}, {8, 72815},
                                                     {9, 72801}, {12, 72801}, {0, 72801}};
    for (const auto& [nCategory, nUserCode] : astCases) {
        CScriptedError clDriver(7, nCategory);
        const CXError clError = clThrownBy([&] { CNativeError::xThrowNativeError(&clDriver, pclConnection.get()); });
        EXPECT_EQ(clError.nGetUserErrorCode(), nUserCode) << nCategory;
        EXPECT_STREQ(clError.pszGetInfo(EIT_LOGICALTABLENAME), "T");
        EXPECT_STREQ(clError.pszGetInfo(EIT_ITEMNAME), "Name");
    }

    // Same code and category as the second case above; only the level differs, 2 instead of 3, so
    // the NonFatal result comes from the level.
    CScriptedError clWarning(7, 2, 2);
    EXPECT_EQ(clThrownBy([&] { CNativeError::xThrowNativeError(&clWarning, pclConnection.get()); }).eGetErrorLevel(),
              eERRORLEVEL::NonFatal);
    // A code of 0 counts as no error from the driver, just like a null pointer. Both give 72810,
    // although category 2 with a real code gives 72803.
    CScriptedError clNoCode(0, 2);
    for (INAError* piError : {static_cast<INAError*>(&clNoCode), static_cast<INAError*>(nullptr)})
        EXPECT_EQ(
            clThrownBy([&] { CNativeError::xThrowNativeError(piError, pclConnection.get()); }).nGetUserErrorCode(),
            72810u);
}

}  // namespace
