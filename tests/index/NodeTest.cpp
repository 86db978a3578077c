#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "index/Node.h"

namespace {

/// A key of four bytes that orders as its value.
std::array<uint8_t, 4> abyKeyOf(uint32_t dwValue) {
    return {static_cast<uint8_t>(dwValue >> 24), static_cast<uint8_t>(dwValue >> 16),
            static_cast<uint8_t>(dwValue >> 8), static_cast<uint8_t>(dwValue)};
}

/// The first entry from `nFrom` on that does not lie before the probe, entry by entry.
uint32_t nFoundInTurn(const CNode& clNode, const CKeyOrder& clOrder, const stKeyProbe& stProbe, uint32_t nFrom) {
    for (; nFrom < clNode.nGetCount(); ++nFrom) {
        const int nOrder = clOrder.nCompare(clNode.pbyGetKey(nFrom), stProbe.pKey, stProbe.nSize);
        if (nOrder > 0 || (nOrder == 0 && clNode.__oGetKeyOffset(nFrom) >= stProbe.llRecord)) break;
    }
    return nFrom;
}

// The search guesses where a probe falls from the first bytes of the keys: keys spread evenly, bunched, repeated or
// alike in their first bytes must all give the entry that a walk from the start gives, for any probe and start.
TEST(Node, TheSearchFindsTheEntryThatAWalkFindsHoweverTheKeysAreSpread) {
    const std::pair<const char*, std::function<uint32_t(uint32_t)>> astSpreads[] = {
        {"even", [](uint32_t n) { return n * 1000; }},
        {"bunched at the start, one far away", [](uint32_t n) { return n < 400 ? n : 0xFFFF0000 + n; }},
        {"one near, the rest far away", [](uint32_t n) { return n == 0 ? 0 : 0x7FFFFFFF + n * 3; }},
        {"repeated in runs", [](uint32_t n) { return n / 37 * 5; }},
        {"all equal", [](uint32_t) { return 77; }},
        {"squares", [](uint32_t n) { return n * n; }},
    };
    const CKeyOrder clOrder;
    const stNodeLayout stLayout{.dwTreeId = 1, .nNodeSize = 4096, .wKeySize = 4, .nRecordWidth = 4};
    std::mt19937 clRandom(7);
    for (const auto& [pszSpread, fnValue] : astSpreads) {
        CNode clNode(stLayout, 4096);
        clNode.Reset(CNode::LeafLevel);
        const uint32_t nCount = clNode.nGetCapacity();
        for (uint32_t n = 0; n < nCount; ++n) {
            ASSERT_TRUE(n == 0 || fnValue(n - 1) <= fnValue(n)) << pszSpread;
            clNode.InsertEntry(n, abyKeyOf(fnValue(n)).data(), 2 * n + 2, 0);
        }

        for (uint32_t nTrial = 0; nTrial < 3000; ++nTrial) {
            // A value of the node, or one beside it, or anywhere.
            const uint32_t nAt = clRandom() % nCount;
            const uint32_t dwValue = nTrial % 3 == 2 ? static_cast<uint32_t>(clRandom()) : fnValue(nAt) + nTrial % 3;
            const auto abyKey = abyKeyOf(dwValue);
            const uint32_t nSize = nTrial % 5 == 4 ? 2 : 4;  // the beginning of keys, or whole ones
            const int64_t llRecord = std::array<int64_t, 3>{INT64_MIN, 2 * nAt + 2, INT64_MAX}[nTrial % 3];
            const stKeyProbe stProbe{abyKey.data(), nSize, llRecord};
            const uint32_t nFrom = nTrial % 4 == 3 ? clRandom() % nCount : 0;
            ASSERT_EQ(clNode.nFind(clOrder, stProbe, nFrom), nFoundInTurn(clNode, clOrder, stProbe, nFrom))
                << pszSpread << ", value " << dwValue << " over " << nSize << " bytes, record " << llRecord << ", from "
                << nFrom;
        }
    }
}

}  // namespace
