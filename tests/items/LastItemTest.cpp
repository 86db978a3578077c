#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/RZBuffer.h"
#include "items/LastItem.h"

namespace {

using namespace std::string_literals;

void SetBounds(CLastItem& clPosition, const char* pszMin, bool bIncludeMin, const char* pszMax, bool bIncludeMax) {
    clPosition.InitParsing(strdup(pszMin), static_cast<uint32_t>(std::strlen(pszMin)), bIncludeMin, strdup(pszMax),
                           static_cast<uint32_t>(std::strlen(pszMax)), bIncludeMax);
}

bool bAccepts(const CLastItem& clPosition, const std::string& sKey) {
    return clPosition.xbTestParseSuccess(sKey.data(), static_cast<uint32_t>(sKey.size()), true);
}

TEST(LastItem, SearchTestIsAPrefixOrAWholeValueAndIsCachedForOneRecord) {
    CLastItem clPosition(3);
    clPosition.xInitParsing("AB", 2, false);
    EXPECT_TRUE(bAccepts(clPosition, "ABC"));
    EXPECT_FALSE(bAccepts(clPosition, "AAC"));
    EXPECT_FALSE(bAccepts(clPosition, "A"));
    clPosition.xInitParsing("AB", 2, true);
    EXPECT_FALSE(bAccepts(clPosition, "ABC"));
    clPosition.xInitParsing("ABCDE", 5, true);
    EXPECT_TRUE(bAccepts(clPosition, "ABC"));

    clPosition.SetSearch(false);
    EXPECT_FALSE(bAccepts(clPosition, "ABC"));
    clPosition.SetRecNum(2);
    EXPECT_TRUE(bAccepts(clPosition, "ABC"));
}

TEST(LastItem, BoundsArePrefixesAndExclusiveOnesAreMadeInclusive) {
    CLastItem clPosition(4);
    SetBounds(clPosition, "A\xFF", false, "\x90\x01", false);
    EXPECT_EQ(std::string(static_cast<const char*>(clPosition.pGetMin()), 2), "B\0"s);
    EXPECT_TRUE(clPosition.bIncludeMin());
    for (const auto& [sKey, bInside] :
         {std::pair{"A\xFFZ"s, false}, {"B"s, true}, {"\x90\0\xFF"s, true}, {"\x90\x01"s, false}})
        EXPECT_EQ(bAccepts(clPosition, sKey), bInside) << sKey;

    SetBounds(clPosition, "\xFF\xFF", false, "\xFF\xFF", true);
    EXPECT_FALSE(bAccepts(clPosition, "\xFF\xFF"));

    SetBounds(clPosition, "ABC", true, "AB", true);
    EXPECT_FALSE(clPosition.bMinInferiorToMax());
    EXPECT_TRUE(clPosition.bFirstValueOutFilter("AB", 2, true));
    EXPECT_FALSE(clPosition.bFirstValueOutFilter("AC", 2, true));
    SetBounds(clPosition, "AB", true, "ABC", true);
    EXPECT_TRUE(clPosition.bMinInferiorToMax());
}

TEST(LastItem, CompactFormIsExactAndRefusedWhenCutShort) {
    CLastItem clPosition(4);
    clPosition.SetRecNum(7);
    clPosition.RecordPosition();
    clPosition.xInitParsing("AB", 2, true);
    clPosition.SetFilter(true);
    clPosition.SetQueryPosition(9);
    CRZBuffer clBuffer;
    ASSERT_TRUE(clPosition.bSerialize(&clBuffer, 0));
    const std::string sForm =
        "\x12\0\0\0\0\1\0\0\0\0\0\0\0\1\0\0\0\7\0\0\0\0\0\0\0\4\0\0\0\1\0\0\0\0\x09\0\0\0\x0F\2\0\0\0AB\0\0"s;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clBuffer.pbyGetUncodedBuffer()), clBuffer.dwGetSizeDirect()),
              sForm);

    for (auto nSize = static_cast<uint32_t>(sForm.size()); nSize > 0; --nSize) {
        clBuffer.SetUsedSize(nSize);
        clBuffer.Seek(1);
        CLastItem clRead;
        ASSERT_EQ(clRead.bDeserialize(&clBuffer, 0), nSize == sForm.size()) << nSize;
        EXPECT_TRUE(nSize < sForm.size() || clRead.bSameSearch(&clPosition));
    }
}

}  // namespace
