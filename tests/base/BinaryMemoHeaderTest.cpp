/*
 * Pins down, byte by byte, the header that the HB_ functions keep in front of a memo's data. The
 * setters fill a raw buffer that is compared with a literal image, and a header in the older form
 * is converted in place.
 */
#include <gtest/gtest.h>

#include "base/BinaryMemoHeader.h"

using namespace std::string_literals;

namespace {

// Size 77, loaded, type 2, user text "u", date 1 2 3.
const std::string Common = "\x4D\0\0\1\2\0u"s + std::string(32, 0) + "\1\0\2\0\3\0"s;
// Time 4 5 6, 4096 bytes of data, a name of 3 characters.
const std::string Current = "BI5" + Common + "\4\0\5\6\0\x10\0\0\3"s + std::string(16, 0) + "a.b\0"s;
// The older form spends 2 bytes each on minutes and seconds and has 14 spare bytes instead of 16.
// Both forms take 77 bytes here, so conversion need not move the data.
const std::string Old = "BIN" + Common + "\4\0\5\0\6\0\0\x10\0\0\3"s + std::string(14, 0) + "a.b\0"s;

TEST(BinaryMemoHeader, HasItsFixedLayout) {
    std::string sHeader(memoheader::MaxSize, '?');
    void* pHeader = sHeader.data();
    HB_ResetHeader(pHeader);
    EXPECT_EQ(HB_CalculeHeaderSize(pHeader), 74);
    EXPECT_FALSE(HB_bIsValidHeader(pHeader));
    HB_SetObjectLoaded(pHeader, 256);
    HB_SetObjectType(pHeader, 2);
    HB_SetUserInfo(pHeader, "u");
    HB_SetFileDate(pHeader, 1, 2, 3);
    HB_SetFileTime(pHeader, 4, 5, 6);
    HB_SetFileSize(pHeader, 4096);
    HB_SetFileName(pHeader, "a.b");
    EXPECT_EQ(sHeader.substr(0, 77), Current);
    EXPECT_TRUE(HB_bIsValidHeader(pHeader));
    EXPECT_EQ(HB_dwGetTotalSize(pHeader), 4173u);

    char szName[3];
    EXPECT_STREQ(HB_pszGetFileName(pHeader, szName, 2), "a.");
    HB_SetInfoMemo(pHeader, 1, 2, 3, 4, 5);
    EXPECT_EQ(sHeader.substr(57, 16), "\1\0\0\0\2\0\3\0\4\0\0\0\5\0\0\0"s);
    // 255 and 256 lie around the limit of the one-byte length field. Names are cut at 260, so 300
    // gives 74 + 260 = 334.
    for (const size_t nLength : {255, 256, 260, 300}) {
        HB_SetFileName(pHeader, std::string(nLength, 'n').c_str());
        EXPECT_EQ(HB_wGetHeaderSize(pHeader), 74 + std::min<size_t>(nLength, 260));
    }
}

TEST(BinaryMemoHeader, AnOldOneIsConvertedWithoutTouchingTheData) {
    std::string sValue = Old + "data";
    EXPECT_TRUE(HB_bAdapteHeaderFormat(sValue.data()));
    EXPECT_FALSE(HB_bAdapteHeaderFormat(sValue.data()));
    EXPECT_EQ(sValue, Current + "data");

    // 0x014F is 335, one more than the largest header of 334, so the conversion must refuse it and
    // alter nothing.
    const std::string sOversized = std::string(Old).replace(3, 2, "\x4F\1");
    sValue = sOversized;
    EXPECT_FALSE(HB_bAdapteHeaderFormat(sValue.data()));
    EXPECT_EQ(sValue, sOversized);
}

}  // namespace
