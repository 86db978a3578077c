/*
 * Checks how a CLastItem decides whether a key matches its search or lies within its bounds, then
 * how a position survives being written and read in its compact form and in the server's form. The
 * byte forms are spelled out by hand, so a change of field order or width shows up as a
 * difference. Forms cut short at each length must be refused, and the server's form must come back
 * byte for byte, also from the tree and memory variants that wrap it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/RZBuffer.h"
#include "items/LastItem.h"
#include "items/LastItemKeyBTree.h"
#include "items/LastItemKeyMemory.h"

namespace {

using namespace std::string_literals;

// The lengths come from strlen, so a bound given here cannot contain a zero byte; the keys given
// to bAccepts can, as they carry their size.
void SetBounds(CLastItem& clPosition, const char* pszMin, bool bIncludeMin, const char* pszMax, bool bIncludeMax) {
    clPosition.InitParsing(pszMin, static_cast<uint32_t>(std::strlen(pszMin)), bIncludeMin, pszMax,
                           static_cast<uint32_t>(std::strlen(pszMax)), bIncludeMax);
}

bool bAccepts(const CLastItem& clPosition, const std::string& sKey) {
    return clPosition.xbTestParseSuccess(sKey.data(), static_cast<uint32_t>(sKey.size()), true);
}

TEST(LastItem, SearchTestIsAPrefixOrAWholeValueAndIsCachedForOneRecord) {
    CLastItem clPosition(3);
    // With false the search is a prefix, so "ABC" matches "AB" but the shorter "A" does not. With
    // true the whole value must be equal.
    clPosition.xInitParsing("AB", 2, false);
    EXPECT_TRUE(bAccepts(clPosition, "ABC"));
    EXPECT_FALSE(bAccepts(clPosition, "AAC"));
    EXPECT_FALSE(bAccepts(clPosition, "A"));
    clPosition.xInitParsing("AB", 2, true);
    EXPECT_FALSE(bAccepts(clPosition, "ABC"));
    // A search longer than the value size of 3 is cut to "ABC" before it is compared.
    clPosition.xInitParsing("ABCDE", 5, true);
    EXPECT_TRUE(bAccepts(clPosition, "ABC"));

    // Stores a failed outcome for the current record, which is then returned although "ABC"
    // matches. Moving to another record drops it, and the comparison is made again.
    clPosition.SetSearch(false);
    EXPECT_FALSE(bAccepts(clPosition, "ABC"));
    clPosition.SetRecNum(2);
    EXPECT_TRUE(bAccepts(clPosition, "ABC"));
}

TEST(LastItem, BoundsArePrefixesAndExclusiveOnesAreMadeInclusive) {
    CLastItem clPosition(4);
    // Excluded bounds are moved by one to become included ones. The minimum 41 FF carries into its
    // first byte and becomes 42 00; the maximum 90 01 becomes 90 00. Keys are compared over the
    // length of the bound, so 90 00 FF still lies inside.
    SetBounds(clPosition, "A\xFF", false, "\x90\x01", false);
    EXPECT_EQ(std::string(static_cast<const char*>(clPosition.pGetMin()), 2), "B\0"s);
    EXPECT_TRUE(clPosition.bIncludeMin());
    for (const auto& [sKey, bInside] :
         {std::pair{"A\xFFZ"s, false}, {"B"s, true}, {"\x90\0\xFF"s, true}, {"\x90\x01"s, false}})
        EXPECT_EQ(bAccepts(clPosition, sKey), bInside) << sKey;

    // FF FF has no successor of the same length, so excluding it as the minimum leaves nothing to
    // accept, not even the included maximum.
    SetBounds(clPosition, "\xFF\xFF", false, "\xFF\xFF", true);
    EXPECT_FALSE(bAccepts(clPosition, "\xFF\xFF"));

    // Between bounds that share a prefix the longer one counts as greater: "ABC" to "AB" is out of
    // order, "AB" to "ABC" is in order.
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
    // The search is written with its own length of 2, but its bytes are filled with zeros up to
    // the value size of 4.
    const std::string sForm =
        "\x12\0\0\0\0\1\0\0\0\0\0\0\0\1\0\0\0\7\0\0\0\0\0\0\0\4\0\0\0\1\0\0\0\0\x09\0\0\0\x0F\2\0\0\0AB\0\0"s;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clBuffer.pbyGetUncodedBuffer()), clBuffer.dwGetSizeDirect()),
              sForm);

    // Runs downwards because the same buffer is shortened at each turn. Reading starts at offset
    // 1, after the leading byte, and a new CLastItem each time keeps one read from helping the
    // next.
    for (auto nSize = static_cast<uint32_t>(sForm.size()); nSize > 0; --nSize) {
        clBuffer.SetUsedSize(nSize);
        clBuffer.Seek(1);
        CLastItem clRead;
        ASSERT_EQ(clRead.bDeserialize(&clBuffer, 0), nSize == sForm.size()) << nSize;
        EXPECT_TRUE(nSize < sForm.size() || clRead.bSameSearch(&clPosition));
    }
}

std::string sLE(int64_t llValue, size_t nWidth) {
    std::string sBytes;
    // Lowest byte first: 0x7001 in four bytes gives 01 70 00 00. The width must not pass 8, as a
    // shift by 64 bits or more is undefined.
    for (size_t n = 0; n < nWidth; ++n) sBytes += static_cast<char>(llValue >> 8 * n);
    return sBytes;
}

/// A server's CLastItem on record 7, with a value size of 4 and an exact search for "AB".
std::string sServerForm(uint32_t nGenericSize = 3) {
    // nGenericSize changes the stated length but not the three bytes "gen" that follow, so any
    // value other than 3 makes a form that lies about itself.
    const std::string sSaved = sLE(0x7001, 4) + sLE(0x7002, 4) + sLE(0x7003, 4) + sLE(7, 8) + sLE(1, 4) + sLE(5, 4) +
                               sLE(nGenericSize, 4) + "gen" + sLE(2, 4) + sLE(0x7004, 4) + sLE(0x7005, 4) + sLE(11, 4) +
                               sLE(12, 4);
    return "\x1E" + sSaved + sLE(0x7006, 4) + "\0\1\0\1"s + sLE(6, 8) + sLE(4, 4) + "\1\0"s + sLE(9, 4) +
           "\1\0\1\x0F"s + sLE(2, 4) + "AB\0\0"s;
}

bool bRead(CLastItem& clPosition, const std::string& sForm, uint32_t dwOptions) {
    CRZBuffer clBuffer;
    clBuffer.Set(sForm.data(), static_cast<uint32_t>(sForm.size()));
    clBuffer.Seek(1);
    return clPosition.bDeserializeCS(&clBuffer, nullptr, dwOptions);
}

TEST(LastItem, AServersPositionGoesBackUnchangedAndIsRefusedWhenCutShort) {
    CLastItem clPlain;
    CLastItemKeyBTree clInTree;
    CLastItemKeyMemory clInMemory;
    const std::pair<CLastItem*, std::string> aKinds[] = {
        {&clPlain, sServerForm()},
        {&clInTree, "\x1F" + sServerForm() + sLE(8192, 8) + sLE(4096, 8) + sLE(21, 4) + sLE(20, 4) + sLE(8, 8) +
                        "\x0Fkey2\x0Fkey1"},
        {&clInMemory, "\x20" + sServerForm() + sLE(31, 8) + sLE(30, 8) + "\1"}};
    for (const auto& [pclPosition, sForm] : aKinds) {
        // The whole form comes last, so the checks below see the one read that succeeded. It also
        // has to overwrite whatever the refused reads left in the same object.
        for (size_t nSize = 1; nSize <= sForm.size(); ++nSize)
            ASSERT_EQ(bRead(*pclPosition, sForm.substr(0, nSize), positionopt::ServerOwned), nSize == sForm.size());
        EXPECT_EQ(pclPosition->llGetRecNum(), 7);
        EXPECT_EQ(pclPosition->nGetRPCServerPosition(), 11);
        EXPECT_EQ(pclPosition->dwGetServerId(), 0x7006u);
        EXPECT_EQ(pclPosition->nGetQueryPosition(), 9u);
        CRZBuffer clBuffer;
        // The tree and memory forms put their own leading byte before a complete plain form, which
        // keeps its 1E, and add their fields after it.
        ASSERT_TRUE(pclPosition->bSerializeCS(&clBuffer, nullptr, 0));
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(clBuffer.pbyGetUncodedBuffer()), clBuffer.dwGetSizeDirect()),
            sForm);
    }
    EXPECT_EQ(clInTree.oGetLeafOffset(), 8192);
    EXPECT_EQ(clInTree.llGetLeafRecNum(), 8);
    EXPECT_EQ(clInMemory.oGetIndexMemoryPosition(), 31);
}

TEST(LastItem, AMessageCannotNameAnUnknownObjectOrAnImpossibleSize) {
    CLastItem clPosition;
    // The length field ends at offset 33, and 33 + 0xFFFFFFF0 wraps round to 17 in 32 bits, so a
    // sum of that width would look as if it lay inside the form.
    EXPECT_FALSE(bRead(clPosition, sServerForm(0xFFFFFFF0), positionopt::ServerOwned));
    EXPECT_FALSE(bRead(clPosition, sServerForm(), positionopt::ServerOwned | positionopt::ItemReference));

    // The access, the filter, the record count and the two filtered items, each alone.
    constexpr size_t anReferences[] = {1, 5, 9, 40, 44};
    std::string sNoReference = sServerForm();
    // The offsets follow from sServerForm with a generic part of 3 bytes and move if that changes.
    // With all five references at zero the form is accepted, so each refusal below comes from the
    // one reference put back.
    for (const size_t nAt : anReferences) sNoReference.replace(nAt, 4, sLE(0, 4));
    EXPECT_TRUE(bRead(clPosition, sNoReference, 0));
    for (const size_t nAt : anReferences)
        EXPECT_FALSE(bRead(clPosition, std::string(sNoReference).replace(nAt, 4, sLE(0x7001, 4)), 0)) << nAt;
}

}  // namespace
