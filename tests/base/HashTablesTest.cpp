/*
 * Runs the hash tables through random and hand-picked sequences of additions, lookups, deletions
 * and walks. ExpectAsAMap drives a table and a std::map with the same operations and compares them
 * along the way; Fill gives the size and walk tests known contents, with each key as its own
 * value. The other tests check text keys, hidden duplicates and draining. The random generator has
 * a fixed seed, so a failing run can be repeated.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "base/Ansi.h"
#include "base/HashBase.h"
#include "base/HashTableBounce.h"
#include "base/SimpleArray.h"

namespace {

void* pWord(uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

void Fill(CHashTableBounce& clTable, uintptr_t nCount) {
    for (uintptr_t n = 1; n <= nCount; ++n) clTable.xAddElement(pWord(n), pWord(n));
}

/// Grows and shrinks the table twice, with keys that collide and that differ only in their upper half.
template <class Table>
void ExpectAsAMap(Table& clTable) {
    std::map<const void*, void*> model;
    std::mt19937 random(1);
    for (uintptr_t nStep = 0; nStep < 20000; ++nStep) {
        // The key has one of 30 upper halves and one of 20 lower ones, so 600 keys are possible,
        // the null pointer among them; the shift by 32 needs a 64-bit uintptr_t.
        const void* pKey = pWord(uintptr_t{random() % 30} << 32 | random() % 20);
        // Steps 0 to 4999 and 10000 to 14999 grow the table, the two other quarters shrink it.
        const bool bGrowing = nStep / 5000 % 2 == 0;
        void* pValue = nullptr;
        ASSERT_EQ(clTable.bGetElement(pKey, &pValue), model.contains(pKey));
        if (model.contains(pKey)) {
            ASSERT_EQ(pValue, model[pKey]);
            // While growing, about three of four hits keep their element; while shrinking, each
            // hit is deleted and only about one miss in 200 adds.
            if (bGrowing && random() % 4 != 0) continue;
            ASSERT_TRUE(clTable.xbDeleteElement(pKey));
            model.erase(pKey);
        } else if (bGrowing || random() % 200 == 0) {
            clTable.xAddElement(pKey, model[pKey] = pWord(nStep));
        }
        ASSERT_EQ(clTable.dwGetNumElement(), model.size());
    }
    // The last phase shrinks, so few of the up to 600 elements remain and the buckets must have
    // been given back.
    EXPECT_LE(clTable.dwGetNumBucket(), 53u);
    std::map<const void*, void*> content;
    clTable.ForEach([&](const void* pKey, void* pValue) { content[pKey] = pValue; });
    EXPECT_EQ(content, model);
}

TEST(HashTables, AgreeWithAMap) {
    CHashTableBounce clBounce;
    ExpectAsAMap(clBounce);
    CTemplateHashTable<const void*, void*> clTemplate;
    ExpectAsAMap(clTemplate);
}

TEST(HashTableBounce, SizesFollowThePrimes) {
    // With {7, 8, 26, 53} the eighth element no longer fits the first pool, which grows to 26,
    // half of 53 rounded down; 48 goes with 97 in the same way.
    const uint32_t aanCases[][4] = {
        // first pool, elements, pool, buckets
        {7, 7, 7, 17}, {7, 8, 26, 53}, {19, 0, 19, 17}, {215, 0, 215, 389}, {26, 27, 48, 97}, {0, 1, 26, 53},
    };
    for (const auto& [nFirstPool, nElements, nPool, nBuckets] : aanCases) {
        CHashTableBounce clTable(nFirstPool);
        Fill(clTable, nElements);
        EXPECT_EQ(clTable.dwGetPoolSize(), nPool);
        EXPECT_EQ(clTable.dwGetNumBucket(), nBuckets);
        clTable.xDeleteAll();
        EXPECT_EQ(clTable.dwGetPoolSize(), nElements > 0 ? 7 : nPool);
        // Emptied, it grows again as a table made at the size that it went back to.
        CHashTableBounce clFresh(nElements > 0 ? 7 : nFirstPool);
        Fill(clTable, nElements);
        Fill(clFresh, nElements);
        EXPECT_EQ(clTable.dwGetPoolSize(), clFresh.dwGetPoolSize());
        EXPECT_EQ(clTable.dwGetNumBucket(), clFresh.dwGetNumBucket());
        EXPECT_EQ(clTable.pGetElement(pWord(nElements)), nElements > 0 ? pWord(nElements) : nullptr);
    }
}

TEST(HashTableBounce, ATableNeverFilledAnswersAsAnEmptyOne) {
    CHashTableBounce clTable(0, CHashTableBounce::nStringCompare, CHashTableBounce::dwStringHashVal);
    EXPECT_EQ(clTable.pGetElement("a"), nullptr);
    EXPECT_FALSE(clTable.xbDeleteElement("a"));
    uint32_t nPos = 0;
    EXPECT_FALSE(clTable.bParseTable(&nPos, false, nullptr));
    EXPECT_FALSE(clTable.bParseSetElement(1, nullptr));
    clTable.xDeleteAll();
    clTable.xAddElement("a", pWord(1));
    EXPECT_EQ(clTable.pGetElement("a"), pWord(1));
    EXPECT_EQ(clTable.dwGetNumElement(), 1u);
}

TEST(HashTableBounce, ANewerEntryHidesAnEqualKey) {
    CHashTableBounce clTable(7, CHashTableBounce::nStringLogiqueCompare, CHashTableBounce::dwStringLogiqueHashVal);
    const char* pszOlder = "été"_ansi;
    clTable.xAddElement(pszOlder, pWord(1));
    // Both spellings are equal to this comparison, yet adding does not replace: the first deletion
    // gives back 2, the second the older key pointer.
    clTable.xAddElement("ETE", pWord(2));
    void *pValue = nullptr, *pKey = nullptr;
    EXPECT_TRUE(clTable.xbDeleteElement("ete", &pValue));
    EXPECT_EQ(pValue, pWord(2));
    EXPECT_TRUE(clTable.xbDeleteElement("ete", nullptr, &pKey));
    EXPECT_EQ(pKey, pszOlder);
    EXPECT_FALSE(clTable.xbDeleteElement("ete"));
}

TEST(HashTableBounce, NeverShrinksDuringAWalk) {
    CHashTableBounce clTable;
    Fill(clTable, 100);
    uintptr_t nExpected = 0;
    void* pValue = nullptr;
    for (uint32_t nPos = 0; clTable.bParseTable(&nPos, false, &pValue);) {
        EXPECT_EQ(pValue, pWord(++nExpected));
        // Key and value are equal here, so pValue serves as the key. Elements 1 to 98 are deleted
        // and the last two get the value 7, read back at the end through key 100.
        EXPECT_TRUE(nExpected > 98 ? clTable.bParseSetElement(nPos, pWord(7)) : clTable.xbDeleteElement(pValue));
    }
    EXPECT_EQ(nExpected, 100u);
    EXPECT_EQ(clTable.dwGetPoolSize(), 194u);
    EXPECT_FALSE(clTable.bParseSetElement(0, nullptr));
    EXPECT_FALSE(clTable.bParseSetKey(195, nullptr));

    clTable.xAddElement(pWord(1), nullptr);
    uint32_t nPos = 0;
    // The true flag makes the walk remove what it visits, here key 1: three elements less that one
    // and key 99 leave one. StopParsing ends the walk, so the next deletion may shrink the pool
    // again.
    EXPECT_TRUE(clTable.bParseTable(&nPos, true, nullptr));
    clTable.StopParsing();
    EXPECT_TRUE(clTable.xbDeleteElement(pWord(99)));
    EXPECT_EQ(clTable.dwGetPoolSize(), 8u);
    EXPECT_EQ(clTable.dwGetNumElement(), 1u);
    EXPECT_EQ(clTable.pGetElement(pWord(100)), pWord(7));
}

TEST(HashTableBounce, TextHashesSumSignedBytes) {
    // As a signed byte, 0xE9 is 233 - 256 = -23; an unsigned reading would add 233 to the sum
    // instead.
    EXPECT_EQ(CHashTableBounce::dwStringHashVal("a\xE9"), 97u - 23);
    EXPECT_EQ(CHashTableBounce::dwStringIHashVal("a\xE9"), 65u - 23);
    EXPECT_EQ(CHashTableBounce::nStringICompare("aB", "Ab"), 0);
    EXPECT_NE(CHashTableBounce::nStringICompare("a", "ab"), 0);
    EXPECT_EQ(dwHashValTi(nullptr), 0u);
}

TEST(TemplateHashTable, OwnsItsValuesAndComparesTextKeysAsTexts) {
    CTemplateHashTable<const char*, CTSimpleArray<int>> clTable(1);
    // A separate copy has another address, so only a comparison of the characters finds the entry
    // made for "a".
    const std::string sSameKey = "a";
    clTable["a"].xAdd(1);
    clTable["b"].xAdd(2);
    clTable[sSameKey.c_str()].xAdd(3);
    EXPECT_TRUE(clTable.xbDeleteElement("b"));

    uint32_t nPos = 0;
    CTSimpleArray<int>* ptabValue = nullptr;
    ASSERT_TRUE(clTable.bParseTablePtr(&nPos, &ptabValue));
    EXPECT_EQ(std::vector(ptabValue->begin(), ptabValue->end()), (std::vector{1, 3}));
    EXPECT_FALSE(clTable.bParseTablePtr(&nPos, &ptabValue));
}

TEST(HashBase, ResizesWithItsLoadAndDrains) {
    CTHashTableDW<int> clTable(0);
    EXPECT_FALSE(clTable.bSupprime(1));
    for (int n = 1; n <= 300; ++n) clTable.AjouteDYN(n, -n);
    EXPECT_EQ(clTable.nTaille(), 197);  // 1, 2, 5, 11, 23, 47, 97, 197

    int nValue = 0;
    for (int n = 11; n <= 300; ++n) {
        EXPECT_TRUE(clTable.bRechercheConst(n, &nValue) && nValue == -n);
        EXPECT_TRUE(clTable.bSupprimeDYN(n));
    }
    EXPECT_EQ(clTable.nTaille(), 43);
    EXPECT_FALSE(clTable.bRecherche(11, &nValue));

    int nSum = 0;
    for (int nBucket = 0; clTable.SupprimeCourant(&nBucket, &nValue);) nSum += nValue;
    EXPECT_EQ(nSum, -55);
    // Each value was negative, so this zero was written by the failing call that ended the loop.
    EXPECT_EQ(nValue, 0);
    EXPECT_TRUE(clTable.bEstVide());
}

}  // namespace
