/*
 * Checks that CVXConvertKey turns stored values into keys whose plain byte order is the order of
 * the values. The small builders lay out a value as it is stored, abyKey converts it and watches
 * the bounds of the destination, and the tests compare the resulting vectors. That comparison goes
 * byte by byte, unsigned, with a prefix before anything longer. Numbers, texts and UTF-16 texts
 * are covered in turn, each also with a destination too short for the whole key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "storage/VXConvertKey.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills the destination beforehand, so that a byte changed beyond the allowed size shows.
constexpr uint8_t Guard = 0xA5;

/// The key of a value, checked to stay within `nSize`.
Bytes abyKey(eITEMTYPE eCategory, const Bytes& abyValue, uint32_t nSize = 32, uint16_t wKeyType = 0,
             int32_t nConversion = 0) {
    // Eight bytes more than the converter is told of: an overrun lands in them and not outside the
    // vector.
    Bytes abyOut(nSize + 8, Guard);
    // An empty value is passed as a null pointer with size 0, so the calls with {} also cover a
    // missing value.
    const uint32_t nWritten =
        CVXConvertKey::__nConvertKey(abyOut.data(), nSize, abyValue.empty() ? nullptr : abyValue.data(),
                                     static_cast<uint32_t>(abyValue.size()), eCategory, wKeyType, 0, 0, 0, nConversion);
    EXPECT_LE(nWritten, nSize);
    for (size_t i = nSize; i < abyOut.size(); ++i) EXPECT_EQ(abyOut[i], Guard) << "written past the size";
    // EXPECT_LE lets the test go on after a failure; the minimum then keeps guard bytes out of the
    // key.
    abyOut.resize(std::min(nWritten, nSize));
    return abyOut;
}

template <class T>
Bytes abyStored(T value) {
    Bytes abyValue(sizeof(T));
    std::memcpy(abyValue.data(), &value, sizeof(T));
    return abyValue;
}

/// Currency: a signed count of millionths on 10 bytes.
Bytes abyCurrency(int64_t llMillionths) {
    // The fill extends the sign into the two bytes that the 64-bit store below leaves alone: -1
    // becomes ten bytes of 0xFF.
    Bytes abyValue(10, llMillionths < 0 ? 0xFF : 0);
    StoreLE<int64_t>(abyValue.data(), llMillionths);
    return abyValue;
}

/// Date-time: day, month, year (2), milliseconds since midnight (4).
Bytes abyDateTime(uint8_t byDay, uint8_t byMonth, uint16_t wYear, uint32_t dwMilliseconds) {
    // The day comes first, so the stored bytes do not sort by date: 31/12/1999 begins with 0x1F
    // and 1/1/2000 with 0x01, though it is the later one.
    Bytes abyValue(8);
    abyValue[0] = byDay;
    abyValue[1] = byMonth;
    StoreLE<uint16_t>(&abyValue[2], wYear);
    StoreLE<uint32_t>(&abyValue[4], dwMilliseconds);
    return abyValue;
}

// Copies by length, so a zero inside the text is kept for the converter to meet.
Bytes abyText(const std::string& sText) {
    return {sText.begin(), sText.end()};
}

TEST(VXConvertKey, NumbersSortAsTheirValues) {
    constexpr double dInfinity = std::numeric_limits<double>::infinity();
    // Each row must be in strictly ascending order, since only neighbours are compared. The values
    // sit where copied bytes would sort wrongly: at a change of sign, or at a carry, as 255 is
    // stored FF 00 and 256 is stored 00 01.
    const std::pair<eITEMTYPE, std::vector<Bytes>> aRows[] = {
        {eITEMTYPE::I1, {abyStored<int8_t>(-128), abyStored<int8_t>(-1), abyStored<int8_t>(0), abyStored<int8_t>(127)}},
        {eITEMTYPE::Bool, {abyStored<int8_t>(-1), abyStored<int8_t>(0), abyStored<int8_t>(1)}},
        {eITEMTYPE::I2,
         {abyStored<int16_t>(-32768), abyStored<int16_t>(-256), abyStored<int16_t>(-1), abyStored<int16_t>(0),
          abyStored<int16_t>(255), abyStored<int16_t>(256)}},
        {eITEMTYPE::I4,
         {abyStored<int32_t>(INT32_MIN), abyStored<int32_t>(-70000), abyStored<int32_t>(0), abyStored<int32_t>(65536),
          abyStored<int32_t>(INT32_MAX)}},
        {eITEMTYPE::I8,
         {abyStored<int64_t>(INT64_MIN), abyStored<int64_t>(-1), abyStored<int64_t>(0),
          abyStored<int64_t>(int64_t{1} << 40), abyStored<int64_t>(INT64_MAX)}},
        {eITEMTYPE::Duration, {abyStored<int64_t>(-86400000), abyStored<int64_t>(0), abyStored<int64_t>(1)}},
        {eITEMTYPE::UI1,
         {abyStored<uint8_t>(0), abyStored<uint8_t>(127), abyStored<uint8_t>(128), abyStored<uint8_t>(255)}},
        {eITEMTYPE::UI2,
         {abyStored<uint16_t>(0), abyStored<uint16_t>(255), abyStored<uint16_t>(256), abyStored<uint16_t>(65535)}},
        {eITEMTYPE::UI4, {abyStored<uint32_t>(0), abyStored<uint32_t>(1u << 31), abyStored<uint32_t>(UINT32_MAX)}},
        {eITEMTYPE::UI8, {abyStored<uint64_t>(0), abyStored<uint64_t>(uint64_t{1} << 63), abyStored<uint64_t>(~0ull)}},
        {eITEMTYPE::R4,
         {abyStored<float>(-1e30f), abyStored<float>(-1.5f), abyStored<float>(0.0f), abyStored<float>(1e-30f),
          abyStored<float>(2.0f)}},
        {eITEMTYPE::R8,
         {abyStored<double>(-dInfinity), abyStored<double>(-2.5), abyStored<double>(-1e-300), abyStored<double>(0.0),
          abyStored<double>(1e-300), abyStored<double>(3.0), abyStored<double>(dInfinity)}},
        {eITEMTYPE::Currency,
         {abyCurrency(-5000000), abyCurrency(-1), abyCurrency(0), abyCurrency(1), abyCurrency(int64_t{1} << 50)}},
        {eITEMTYPE::DateTime,
         {abyDateTime(31, 12, 1999, 86399999), abyDateTime(1, 1, 2000, 0), abyDateTime(1, 1, 2000, 1),
          abyDateTime(2, 1, 2000, 0), abyDateTime(1, 2, 2000, 0), abyDateTime(1, 1, 2001, 0)}},
    };
    for (const auto& [eCategory, aValues] : aRows) {
        for (size_t i = 1; i < aValues.size(); ++i)
            EXPECT_LT(abyKey(eCategory, aValues[i - 1]), abyKey(eCategory, aValues[i]))
                << "category " << static_cast<int>(eCategory) << ", value " << i;
        // A destination shorter than the key gets its beginning.
        const Bytes abyWhole = abyKey(eCategory, aValues.back());
        EXPECT_EQ(abyKey(eCategory, aValues.back(), 1), Bytes(abyWhole.begin(), abyWhole.begin() + 1));
        EXPECT_EQ(abyKey(eCategory, {}, 0).size(), 0u);
    }
    // The two zeros are equal as numbers but differ in their sign bit; they must give one key, or
    // a search for 0 would miss a stored -0.
    EXPECT_EQ(abyKey(eITEMTYPE::R8, abyStored<double>(-0.0)), abyKey(eITEMTYPE::R8, abyStored<double>(0.0)));
    EXPECT_EQ(abyKey(eITEMTYPE::R4, abyStored<float>(-0.0f)), abyKey(eITEMTYPE::R4, abyStored<float>(0.0f)));
    // A category without a conversion yields an empty key, even for a value that has bytes.
    EXPECT_EQ(abyKey(eITEMTYPE::None, abyStored<int32_t>(1)).size(), 0u);
}

TEST(VXConvertKey, TextsStopAtTheirFirstZeroAndKeepTheirPrefixesAndUpperBounds) {
    // The rules below hold for each of these key types; how they treat case is compared after the
    // loop.
    for (const uint16_t wKeyType : {uint16_t{0}, keyword::IgnoreCase, keyword::TextOptions}) {
        const auto abyOf = [&](const std::string& sText, uint32_t nSize = 32) {
            return abyKey(eITEMTYPE::Text, abyText(sText), nSize, wKeyType);
        };
        // The length 5 is needed: without it the string itself would end at the zero, and the
        // converter would never see "cd".
        EXPECT_EQ(abyOf(std::string("ab\0cd", 5)), abyOf("ab")) << wKeyType;
        const Bytes abyLong = abyOf("abcdef");
        // The key of a beginning is the beginning of the key, one byte per letter here, so a
        // search by prefix can compare the first bytes alone.
        EXPECT_EQ(abyOf("abc"), Bytes(abyLong.begin(), abyLong.begin() + 3)) << wKeyType;
        EXPECT_EQ(abyOf("abcdef", 3), abyOf("abc")) << wKeyType;
        EXPECT_LT(abyOf("abc"), abyOf("abd")) << wKeyType;
        // An upper bound stays above every letter, also when blanks follow it.
        for (const std::string& sBound : {std::string("ab\xFF"), std::string("ab\xFF  ")}) {
            const Bytes abyBound = abyOf(sBound);
            ASSERT_GE(abyBound.size(), 3u) << wKeyType;
            // The 0xFF must come through unchanged, whatever the key type does to letters or
            // trailing blanks. It decides at the third byte, so "abZzz" stays below the bound
            // although it is longer.
            EXPECT_EQ(abyBound[2], 0xFF) << wKeyType;
            EXPECT_LT(abyOf("abz"), abyBound) << wKeyType;
            EXPECT_LT(abyOf("abZzz"), abyBound) << wKeyType;
        }
        EXPECT_EQ(abyOf("", 0).size(), 0u);
        EXPECT_EQ(abyKey(eITEMTYPE::Text, {}, 8, wKeyType).size(), 0u);
    }
    EXPECT_EQ(abyKey(eITEMTYPE::Text, abyText("Abc"), 32, keyword::IgnoreCase),
              abyKey(eITEMTYPE::Text, abyText("aBC"), 32, keyword::IgnoreCase));
    // Without IgnoreCase the same two texts must stay apart.
    EXPECT_NE(abyKey(eITEMTYPE::Text, abyText("Abc")), abyKey(eITEMTYPE::Text, abyText("aBC")));
}

TEST(VXConvertKey, UnicodeTextsBecomeUTF16FromEitherForm) {
    // The text is a, é, €, then a zero unit and a z that must not reach the key. The end is a
    // whole unit of zero: the single zero byte after 'a' does not stop the text, and the key has 6
    // bytes.
    const Bytes abyUTF16 = {'a', 0, 0xE9, 0, 0xAC, 0x20, 0, 0, 'z', 0};
    const Bytes abyExpected(abyUTF16.begin(), abyUTF16.begin() + 6);
    EXPECT_EQ(abyKey(eITEMTYPE::UnicodeText, abyUTF16, 32, 0, keyconversion::UTF16), abyExpected);
    const std::wstring sWide = L"a\u00E9\u20AC";
    // One more zero wchar_t ends the text. Where wchar_t has 4 bytes, these 16 bytes shrink to the
    // same 6-byte key.
    Bytes abyWide(sWide.size() * sizeof(wchar_t) + sizeof(wchar_t), 0);
    std::memcpy(abyWide.data(), sWide.data(), sWide.size() * sizeof(wchar_t));
    EXPECT_EQ(abyKey(eITEMTYPE::UnicodeText, abyWide, 32, 0, keyconversion::Wide), abyExpected);
    // Three bytes hold one unit and a half; only the whole unit is written, so the key has 2
    // bytes.
    EXPECT_EQ(abyKey(eITEMTYPE::UnicodeText, abyUTF16, 3, 0, keyconversion::UTF16),
              Bytes(abyUTF16.begin(), abyUTF16.begin() + 2));
    // In binary values a zero is data: it does not end the key, which is cut by the size alone.
    EXPECT_EQ(abyKey(eITEMTYPE::Binary, {1, 0, 2}, 2), Bytes({1, 0}));
}

}  // namespace
