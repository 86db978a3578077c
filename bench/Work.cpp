/*
 * Derives the benchmark's whole load from a record count and a seed, so that the subjects can be
 * given the same orders, names and data. A record's texts follow from its key and the record
 * count, which lets a check know what any key must hold. Failed checks end in Fail, which throws
 * CCheckFailure.
 */
#include "Work.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>

std::vector<int32_t> anShuffled(uint32_t nRecords, std::mt19937& clRandom) {
    std::vector<int32_t> anKeys(nRecords);
    std::iota(anKeys.begin(), anKeys.end(), 0);
    std::shuffle(anKeys.begin(), anKeys.end(), clRandom);
    return anKeys;
}

std::string sMakeName(uint32_t nRecords, int32_t nKey) {
    // A multiplicative hash spreads the shared names over the whole key range.
    const uint32_t nGroups = std::max<uint32_t>(1, nRecords / nNameSharing);
    // The product wraps at 32 bits. With 100 groups, key 1 gives 2654435761 % 100 = 61, so
    // "name0000000000000061", and key 2 gives 26.
    const uint32_t nGroup = static_cast<uint32_t>(nKey) * 2654435761U % nGroups;
    char szName[nNameLength + 1];
    std::snprintf(szName, sizeof szName, "name%016u", nGroup);
    return szName;
}

std::string sMakeData(int32_t nKey, int32_t nLength) {
    // From 'a' - 25 to 'z', whichever the sign of the key: always a character.
    std::string sData(static_cast<size_t>(nLength), static_cast<char>('a' + nKey % 26));
    char szKey[16];
    const int nWritten = std::snprintf(szKey, sizeof szKey, "%d", nKey);
    // Key 27 has the filler 'b' and becomes "27bbb" and so on. The length stays nLength as long as
    // the digits fit in it.
    sData.replace(0, static_cast<size_t>(nWritten), szKey);
    return sData;
}

void WriteImportText(const std::string& sPath, const std::vector<int32_t>& anOrder, uint32_t nRecords) {
    std::FILE* const pText = std::fopen(sPath.c_str(), "wb");
    if (!pText) Fail("cannot write " + sPath);
    for (const int32_t nKey : anOrder)
        std::fprintf(pText, "%d,\"%s\",\"%s\"\r\n", nKey, sMakeName(nRecords, nKey).c_str(), sMakeData(nKey).c_str());
    // Buffered text may be written only now, so a full disk can show here first.
    if (std::fclose(pText) != 0) Fail("cannot write " + sPath);
}

stWork stWork::Make(uint32_t nRecords, uint32_t nSeed) {
    std::mt19937 clRandom(nSeed);
    stWork stW;
    stW.nRecords = nRecords;
    stW.anAddOrder = anShuffled(nRecords, clRandom);
    stW.anSeekOrder = anShuffled(nRecords, clRandom);
    stW.anChangeOrder = anShuffled(nRecords, clRandom);
    // The first half of a shuffle is a random choice without repeats: 5 records give 2 keys.
    stW.anChangeOrder.resize(nRecords / 2);
    stW.abChanged.assign(nRecords, false);
    for (const int32_t nKey : stW.anChangeOrder) stW.abChanged[static_cast<size_t>(nKey)] = true;
    for (int32_t nKey = 0; nKey < static_cast<int32_t>(nRecords); ++nKey) {
        stW.asNames.push_back(sMakeName(nRecords, nKey));
        stW.asData.push_back(sMakeData(nKey));
    }
    std::map<std::string, uint32_t> mapCounts;
    for (const std::string& sName : stW.asNames) ++mapCounts[sName];
    stW.nNames = static_cast<uint32_t>(mapCounts.size());
    // The map is sorted, so the words are the first names in text order, fewer when there are not
    // enough.
    for (const auto& [sName, nCount] : mapCounts) {
        if (stW.astWords.size() == nFullTextWords) break;
        stW.astWords.emplace_back(sName, nCount);
    }
    return stW;
}

void Check(bool bTrue, const char* pszWhat) {
    if (!bTrue) Fail(pszWhat);
}

void Fail(const std::string& sWhat) {
    throw CCheckFailure(sWhat);
}
