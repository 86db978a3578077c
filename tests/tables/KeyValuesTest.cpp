// Key forms built from raw values, their order, their padding and their decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/TableDesc.h"
#include "base/LittleEndian.h"
#include "items/Item.h"
#include "tables/OpenedAnalysis.h"
#include "tables/TableGeneric.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One data file with a place for each type whose key form is tested. The composite keys fix the
// order in which the tests must join raw values: Numbers, for example, expects Money, Real, Stamp
// and Small, one directly behind the other.
stAnalysis stKeys() {
    using enum eVXTYPES;
    return {
        .sName = "Keys",
        .sGUID = "0123456789ABCDEF0123456789ABCDEF",
        .astFiles = {
            {.sName = "K",
             .astItems = {{"Down", I4, 0, keyword::Unique | keyword::Descending},
                          {"Label", Text, 10},
                          {"Count", I4},
                          {"Money", Currency},
                          {"Real", R8},
                          {"Stamp", DateTime},
                          {"Small", I1},
                          {"Long", Text, 20, keyword::Duplicates},
                          {"Short", I2},
                          {"Wide", I8},
                          {"Byte", UI1},
                          {"Word", UI2},
                          {"Double", UI4},
                          {"Quad", UI8},
                          {"Flag", Bool},
                          {"Letter", Char},
                          {"Lapse", Duration},
                          {"Blob", Binary, 4},
                          {.sName = "LabelCount", .wKeyWord = keyword::Unique, .astComponents = {{"Label"}, {"Count"}}},
                          {.sName = "Numbers",
                           .wKeyWord = keyword::Duplicates,
                           .astComponents = {{"Money"}, {"Real"}, {"Stamp"}, {"Small"}}},
                          {.sName = "Integers",
                           .wKeyWord = keyword::Duplicates,
                           .astComponents = {{"Short"},
                                             {"Wide"},
                                             {"Byte"},
                                             {"Word"},
                                             {"Double"},
                                             {"Quad"},
                                             {"Flag"},
                                             {"Letter"},
                                             {"Lapse"},
                                             {"Blob"}}}}}}};
}

// Googletest makes a new fixture object for each test, so each one writes and opens its own
// analysis. The references that clItem returns are good for as long as m_clAnalysis lives.
class KeyValues : public testing::Test {
protected:
    const CItem& clItem(const char* pszName) {
        return *m_clAnalysis.pclGetManager()->xpclGetTableDesc("K")->pclGetItem(pszName);
    }
    /// The key form of a stored value, and its length.
    Bytes abyKey(const CItem& clKey, const Bytes& abyValue, int32_t nPadding = 0) {
        Bytes abyResult(clKey.nGetKeySize());
        void* pKey = abyResult.data();
        uint32_t nSize = static_cast<uint32_t>(abyValue.size());
        // nSize goes in as the length of the raw value and comes back as the length of the key
        // form. The buffer starts at the full key size and is then cut to that length, so a short
        // value can give a short key.
        CTableGeneric::xCalculateGenericKeyValue(&clKey, &pKey, abyValue.data(), &nSize, clKey.wGetKeyType(), nPadding,
                                                 0, 0);
        abyResult.resize(nSize);
        return abyResult;
    }

    COpenedAnalysis m_clAnalysis{stKeys()};
};

// The raw bytes of a number as a record stores them, lowest byte first. The type sets the width:
// abyOf<int32_t>(1) gives 01 00 00 00, so it must match the width of the item.
template <class T>
Bytes abyOf(T value) {
    Bytes abyResult(sizeof(T));
    StoreLE<T>(abyResult.data(), value);
    return abyResult;
}

// Nothing is put between the parts, so each one must already have the full width of its item, or
// the parts behind it shift.
Bytes abyJoined(std::initializer_list<Bytes> aabyParts) {
    Bytes abyResult;
    for (const Bytes& abyPart : aabyParts) abyResult.insert(abyResult.end(), abyPart.begin(), abyPart.end());
    return abyResult;
}

TEST_F(KeyValues, ADescendingKeyPutsTheGreaterValueFirst) {
    const CItem& clDown = clItem("Down");
    // Vectors compare byte by byte from the front, as a key comparison does. The raw bytes of 1
    // and 2 would come in ascending order, so this needs a converted form. The other pairs cross
    // zero, stay below it and span the whole range.
    for (const auto& [nLess, nMore] : {std::pair{1, 2}, {-1, 0}, {INT32_MIN, INT32_MAX}, {-2, -1}})
        EXPECT_GT(abyKey(clDown, abyOf<int32_t>(nLess)), abyKey(clDown, abyOf<int32_t>(nMore))) << nLess;
}

TEST_F(KeyValues, ACompositeKeyKeepsWhatItsValueDoesNotReach) {
    const CItem& clKey = clItem("LabelCount");
    // A text's place has room for its end.
    ASSERT_EQ(clKey.nGetKeySize(), 11u + 4u);
    // Three bytes cover just the start of Label and nothing of Count; characters go into the key
    // unchanged.
    const Bytes abyShort = abyKey(clKey, {'a', 'b', 'c'});
    ASSERT_GE(abyShort.size(), 3u);
    EXPECT_EQ(Bytes(abyShort.begin(), abyShort.begin() + 3), (Bytes{'a', 'b', 'c'}));

    // Called directly because abyKey cuts the result to the returned length and would hide the
    // tail. The buffer starts as zeros, and Count's four bytes begin at 11.
    Bytes abyWhole(clKey.nGetKeySize());
    void* pWhole = abyWhole.data();
    uint32_t nSize = 3;
    CTableGeneric::xCalculateGenericKeyValue(&clKey, &pWhole, "abc", &nSize, clKey.wGetKeyType(), 0, 0, 0);
    EXPECT_EQ(Bytes(abyWhole.begin() + 11, abyWhole.end()), Bytes(4, 0)) << "the integer part stays zero";

    // A full text and its integer sort after the same text with a smaller integer, and after a shorter text.
    const Bytes abyLabel{'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0};
    const Bytes abyOne = abyKey(clKey, abyJoined({abyLabel, abyOf<int32_t>(1)}));
    const Bytes abyTwo = abyKey(clKey, abyJoined({abyLabel, abyOf<int32_t>(2)}));
    const Bytes abyMinus = abyKey(clKey, abyJoined({abyLabel, abyOf<int32_t>(-1)}));
    // Stored raw, -1 would be FF FF FF FF and sort behind 1, so this also covers the handling of
    // the sign.
    EXPECT_LT(abyMinus, abyOne);
    EXPECT_LT(abyOne, abyTwo);
}

TEST_F(KeyValues, PaddingFillsTheLastTextOrTheWholeKey) {
    const CItem& clLong = clItem("Long");
    for (const char* pszText : {"", "a", "abcdefghij", "abcdefghijklmnopqrst"}) {
        const Bytes abyText(pszText, pszText + std::strlen(pszText));
        // With this padding the key comes back at its full size however short the text is. Padded,
        // "a" becomes 61 followed by FF bytes, which sorts above "abc" and so can serve as the
        // upper bound of a search by prefix.
        const Bytes abyPadded = abyKey(clLong, abyText, keypadding::Key);
        ASSERT_EQ(abyPadded.size(), clLong.nGetKeySize()) << pszText;
        // An empty text keeps one byte, so that the bound stands below every other text.
        const auto nValue = static_cast<long>(std::max<size_t>(abyText.size(), 1));
        EXPECT_TRUE(std::all_of(abyPadded.begin() + nValue, abyPadded.end(), [](uint8_t by) { return by == 0xFF; }))
            << pszText;
        EXPECT_LE(abyKey(clLong, abyText), abyPadded);
    }
}

TEST_F(KeyValues, NumbersComeBackFromTheirKey) {
    const CItem& clKey = clItem("Numbers");
    // The year is stored lowest byte first: E8 07 is 07E8, or 2024. The last four bytes differ
    // from one another, so a wrong byte order would show.
    const Bytes abyStamp{29, 2, 0xE8, 0x07, 0x10, 0x20, 0x30, 0x04};  // 29 February 2024 and some milliseconds
    for (const int64_t llMoney : {int64_t{-123456789}, int64_t{-1}, int64_t{0}, int64_t{987654321}}) {
        for (const double dReal : {-1e300, -0.5, 0.0, 2.5, 1e-300}) {
            // Money takes ten bytes, two more than an int64_t. Filling with FF for a negative
            // amount extends its sign into those two: -1 becomes ten FF bytes.
            Bytes abyMoney(10, llMoney < 0 ? 0xFF : 0);
            StoreLE<int64_t>(abyMoney.data(), llMoney);
            // The remainder keeps the sign of the amount and fits a signed byte: -123456789 gives
            // -89, and 987654321 gives 21. The four parts add up to 27 bytes.
            const Bytes abyStored = abyJoined(
                {abyMoney, abyOf<double>(dReal), abyStamp, abyOf<int8_t>(static_cast<int8_t>(llMoney % 100))});
            Bytes abyKeyForm(clKey.nGetKeySize());
            void* pKey = abyKeyForm.data();
            uint32_t nSize = static_cast<uint32_t>(abyStored.size());
            CTableGeneric::xCalculateGenericKeyValue(&clKey, &pKey, abyStored.data(), &nSize, clKey.wGetKeyType(), 0, 0,
                                                     0);
            // The decoded value has the raw size and not the key size, which can be larger, as
            // LabelCount shows with 15 bytes for 14. Negative zero is not among the reals above,
            // because it shares its key with zero and could not come back with its sign.
            Bytes abyBack(clKey.nGetUsefulSize());
            void* pBack = abyBack.data();
            CTableGeneric::UnconvertGenericKeyValue(&clKey, &pBack, abyKeyForm.data());
            EXPECT_EQ(abyBack, abyStored) << llMoney << " " << dReal;
        }
    }
}

TEST_F(KeyValues, IntegersComeBackFromTheirKeyAndSortByTheirFirstPart) {
    const CItem& clKey = clItem("Integers");
    // Each row puts every component at one of its extremes, or just beside zero.
    struct stRow {
        int16_t wShort;
        int64_t llWide;
        uint8_t byByte;
        uint16_t wWord;
        uint32_t dwDouble;
        uint64_t llQuad;
        int8_t byFlag;
        uint8_t byLetter;
        int64_t llLapse;
    };
    // The unsigned columns step from 7F to 80 in their top byte between the third and fourth rows,
    // where a wrong treatment as signed numbers would show. The first column rises from row to
    // row, which alone decides the order checked at the end.
    const std::vector<stRow> astRows{
        {INT16_MIN, INT64_MIN, 0, 0, 0, 0, 0, 0, INT64_MIN},
        {-1, -1, 1, 1, 1, 1, 1, 'a', -1},
        {0, 0, 0x7F, 0x7FFF, 0x7FFFFFFF, 0x7FFFFFFFFFFFFFFF, 0, 'z', 0},
        {1, 1, 0x80, 0x8000, 0x80000000, 0x8000000000000000, 1, 0x80, 1},
        {INT16_MAX, INT64_MAX, 0xFF, 0xFFFF, 0xFFFFFFFF, UINT64_MAX, 1, 0xFF, INT64_MAX},
    };
    std::vector<Bytes> aabyKeys;
    for (const stRow& stValue : astRows) {
        // A binary part starts with its length in two bytes, here 4, followed by its bytes. One of
        // them is 00, so the conversion must go by the length and not stop at a zero. The whole
        // value is 41 bytes.
        const Bytes abyStored =
            abyJoined({abyOf(stValue.wShort), abyOf(stValue.llWide), abyOf(stValue.byByte), abyOf(stValue.wWord),
                       abyOf(stValue.dwDouble), abyOf(stValue.llQuad), abyOf(stValue.byFlag), abyOf(stValue.byLetter),
                       abyOf(stValue.llLapse), abyOf<uint16_t>(4), Bytes{0xDE, 0xAD, 0x00, 0x01}});
        // The calls below work with buffers of the sizes the key reports, so a mismatch ends the
        // test here.
        ASSERT_EQ(abyStored.size(), clKey.nGetUsefulSize());
        Bytes abyKeyForm(clKey.nGetKeySize());
        void* pKey = abyKeyForm.data();
        uint32_t nSize = static_cast<uint32_t>(abyStored.size());
        CTableGeneric::xCalculateGenericKeyValue(&clKey, &pKey, abyStored.data(), &nSize, clKey.wGetKeyType(), 0, 0, 0);
        Bytes abyBack(clKey.nGetUsefulSize());
        void* pBack = abyBack.data();
        CTableGeneric::UnconvertGenericKeyValue(&clKey, &pBack, abyKeyForm.data());
        EXPECT_EQ(abyBack, abyStored) << stValue.wShort;
        aabyKeys.push_back(abyKeyForm);
    }
    EXPECT_TRUE(std::ranges::is_sorted(aabyKeys));
}

TEST_F(KeyValues, RealsSortAsNumbers) {
    const std::vector<double> adValues{-1e300, -2.5, -1e-300, 0.0, 1e-300, 0.5, 1e300};
    const CItem& clKey = clItem("Numbers");
    std::vector<Bytes> aabyKeys;
    for (const double dReal : adValues) {
        // The parts around the real are zero in each value, so a difference between two keys can
        // come from the real alone.
        const Bytes abyStored = abyJoined({Bytes(10, 0), abyOf<double>(dReal), Bytes(8, 0), Bytes(1, 0)});
        aabyKeys.push_back(abyKey(clKey, abyStored));
    }
    EXPECT_TRUE(std::ranges::is_sorted(aabyKeys));
    // is_sorted accepts equal neighbours. Finding none makes the order strict, so that -1e-300,
    // 0.0 and 1e-300 must not collapse into one key.
    EXPECT_EQ(std::ranges::adjacent_find(aabyKeys), aabyKeys.end());
    const Bytes abyZero = abyJoined({Bytes(10, 0), abyOf<double>(0.0), Bytes(8, 0), Bytes(1, 0)});
    const Bytes abyNegativeZero = abyJoined({Bytes(10, 0), abyOf<double>(-0.0), Bytes(8, 0), Bytes(1, 0)});
    // The two zeros differ in their sign bit but are equal as numbers, so a search for one has to
    // find the other.
    EXPECT_EQ(abyKey(clKey, abyNegativeZero), abyKey(clKey, abyZero));
}

}  // namespace
