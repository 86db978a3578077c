/*
 * Checks the full text index against a plain model: m_mapRecords keeps the words of each record,
 * and allScan answers a query by counting through them. Words are small numbers written as text,
 * so random records and queries are easily made. The same searches run on an index changed record
 * by record and on one built in bulk, which live side by side in the two tree slots of one file.
 * Further tests cover a change refused by a full disk and the way COpFullTextVX walks its results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "index/FTIndex.h"
#include "index/FullDisk.h"
#include "index/OpFullTextVX.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"
#include "support/TempFolder.h"

namespace {

using Words = std::vector<int>;

// Words 3 and 7 become "w3, w7, "; the letter, comma and blank leave the cutting to the tokenizer.
// No words give an empty text.
std::string sTextOf(const Words& anWords) {
    std::string sText;
    for (const int nWord : anWords) sText += "w" + std::to_string(nWord) + ", ";
    return sText;
}

// The callers here pass the result straight into another call while the text is still alive, so
// nothing depends on whether Add copies the bytes.
CFTIndexValues clValuesOf(const std::string& sText) {
    CFTIndexValues clValues;
    clValues.Add(sText.data(), static_cast<uint32_t>(sText.size()), false);
    return clValues;
}

class FTIndex : public testing::Test {
protected:
    // The created tree goes into slot 0. Slot 1 stays free for the bulk build, which can then be
    // written without touching the first index.
    FTIndex() {
        m_clFile.xOpen(m_clFolder.sPath("words.ftx").c_str(), "", "", false, eBUFFER_CRYPTMETHOD::None,
                       eBUFFER_PACKMETHOD::None, eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock,
                       eCREATE::CreateAlways);
        m_clFile.SetBTreeOffset(0, m_clIndex.xoCreate(nullptr, &m_clFile, nullptr));
    }

    /// Small numbers are common words and large ones rare.
    Words anRandomWords(size_t nMost) {
        Words anWords(m_clRandom() % (nMost + 1));
        // The inner draw sets the bound of the outer one. Word 0 fits under each bound and comes
        // up about once in 9 draws, word 39 only under the largest, once in 1600.
        for (int& nWord : anWords) nWord = static_cast<int>(m_clRandom() % (1 + m_clRandom() % 40));
        return anWords;
    }

    // The expected answer: records that hold each query word, the most occurrences first. Equal
    // weights stay in record order, because the map of records is walked upwards and a multimap
    // keeps equal keys as they were inserted.
    std::vector<int64_t> allScan(const Words& anQuery) const {
        std::multimap<int64_t, int64_t, std::greater<>> mapByWeight;
        const std::set<int> setQuery(anQuery.begin(), anQuery.end());
        for (const auto& [llRecord, anWords] : m_mapRecords) {
            const auto nCount = [&anWords = anWords](int nWord) { return std::ranges::count(anWords, nWord); };
            // A query without words finds nothing; all_of alone would be true for it and return
            // each record.
            if (setQuery.empty() || !std::ranges::all_of(setQuery, nCount)) continue;
            // The weight counts repeated words: for the query w1 w2, a record with w1, w1, w2, w5
            // weighs 3.
            mapByWeight.emplace(std::ranges::count_if(anWords, [&](int n) { return setQuery.contains(n); }), llRecord);
        }
        std::vector<int64_t> allRecords;
        for (const auto& [llWeight, llRecord] : mapByWeight) allRecords.push_back(llRecord);
        return allRecords;
    }

    void ExpectSearchesToMatchAScan(CFTIndex& clIndex) {
        for (int n = 0; n < 40; ++n) {
            const Words anQuery = anRandomWords(3);
            ASSERT_EQ(clIndex.xallSearch(nullptr, sTextOf(anQuery).c_str()), allScan(anQuery)) << sTextOf(anQuery);
        }
    }

    // Declared first and so destroyed last, after the file object that works in it. Likewise
    // m_clDesc comes before the index that holds its address.
    CTempFolder m_clFolder;
    CFileFTX m_clFile{2};
    CFTDesc m_clDesc;
    CFTIndex m_clIndex{&m_clDesc};
    std::mt19937 m_clRandom{4};
    std::map<int64_t, Words> m_mapRecords;
};

}  // namespace

TEST_F(FTIndex, AgreesWithAScanAfterAddsChangesDeletesAndABulkBuild) {
    for (int nStep = 1; nStep <= 3000; ++nStep) {
        // 600 record numbers over 3000 steps give about five visits each, so records are added,
        // changed and deleted repeatedly.
        const auto llRecord = static_cast<int64_t>(1 + m_clRandom() % 600);
        const Words anNew = anRandomWords(12);
        const std::string sNew = sTextOf(anNew);
        if (!m_mapRecords.contains(llRecord)) {
            // Deleting a record that was never entered must do no harm; the later searches would
            // show it.
            m_clIndex.xDeleteRecord(nullptr, llRecord, clValuesOf(sNew));
            m_clIndex.xAddRecord(nullptr, llRecord, clValuesOf(sNew));
            m_mapRecords[llRecord] = anNew;
        } else if (const std::string sOld = sTextOf(m_mapRecords[llRecord]); m_clRandom() % 3 == 0) {
            m_clIndex.xDeleteRecord(nullptr, llRecord, clValuesOf(sOld));
            m_mapRecords.erase(llRecord);
        } else {
            // Both texts are handed over, and the old one must be what the index holds for the
            // record. That is why the model is updated only afterwards.
            m_clIndex.xModifyRecord(nullptr, llRecord, clValuesOf(sOld), clValuesOf(sNew));
            m_mapRecords[llRecord] = anNew;
        }
        if (nStep % 1000 == 0) ExpectSearchesToMatchAScan(m_clIndex);
    }

    CFTIndex clRebuilt(&m_clDesc);
    CFTReindexArray clEntries(false);
    // The largest budget and an empty folder name: this sort is meant to stay in memory.
    clEntries.xBeginInsert(INT64_MAX, "", CReindexArray::LargestBudget);
    for (const auto& [llRecord, anWords] : m_mapRecords)
        clRebuilt.xBuildFTIndex(&clEntries, llRecord, clValuesOf(sTextOf(anWords)));
    clEntries.xEndInsert();
    stReindexInfo stInfo;
    clRebuilt.xReindexStart(&stInfo, &m_clFile, 80);
    const void* pKey = nullptr;
    int64_t llRecord = 0, llWeight = 0;
    for (bool b = clEntries.bGetFirst(&pKey, &llRecord, &llWeight); b;
         b = clEntries.bGetNext(&pKey, &llRecord, &llWeight))
        clRebuilt.xReindexInsert(&stInfo, pKey, llRecord, llWeight);
    m_clFile.SetBTreeOffset(1, clRebuilt.xoReindexEnd(&stInfo));
    ExpectSearchesToMatchAScan(clRebuilt);
}

TEST_F(FTIndex, AChangeThatFillsTheDiskLeavesTheOldWords) {
    Words anMany(2000);
    std::iota(anMany.begin(), anMany.end(), 0);
    // "kept" is in both texts, with another count in the new one, and 2000 further words make the
    // file grow. The change therefore fails with part of its work possibly done.
    const std::string sOld = "old kept", sNew = "kept kept " + sTextOf(anMany);
    m_clIndex.xAddRecord(nullptr, 1, clValuesOf(sOld));
    {
        const CFullDisk clFull(m_clFolder.sPath("words.ftx"));
        EXPECT_THROW(m_clIndex.xModifyRecord(nullptr, 1, clValuesOf(sOld), clValuesOf(sNew)), CXError);
    }
    // Both old words must still lead to the record and none of the new ones may, so a half-made
    // change has to be undone.
    EXPECT_EQ(m_clIndex.xallSearch(nullptr, "old kept"), std::vector<int64_t>{1});
    EXPECT_TRUE(m_clIndex.xallSearch(nullptr, "w0").empty());
}

TEST_F(FTIndex, ASearchWalksItsResultsInBothDirections) {
    m_clIndex.xAddRecord(nullptr, 1, clValuesOf("red"));
    m_clIndex.xAddRecord(nullptr, 2, clValuesOf("green"));
    m_clIndex.xAddRecord(nullptr, 3, clValuesOf("red, red"));
    COpFullTextVX clSearch("Text", "RED", 0);
    // Before xEvalue there are no results to step to.
    EXPECT_FALSE(clSearch.bSkipRecord(1, ePARSEDIRECTION::First));
    clSearch.xEvalue(nullptr, m_clIndex);
    EXPECT_TRUE(clSearch.bContains(1));
    EXPECT_FALSE(clSearch.bContains(2));

    // Record 3 holds the word twice and comes before record 1, so the walk goes 3, 1.
    EXPECT_TRUE(clSearch.bSkipRecord(1, ePARSEDIRECTION::First));
    EXPECT_EQ(clSearch.llGetCurentRecord(), 3);
    // Stepping past the end leaves no current record, but one step back from there reaches the
    // last result.
    EXPECT_FALSE(clSearch.bSkipRecord(5, ePARSEDIRECTION::Next));
    EXPECT_THROW(clSearch.llGetCurentRecord(), CXException_EOF);
    EXPECT_TRUE(clSearch.bSkipRecord(1, ePARSEDIRECTION::Previous));
    EXPECT_EQ(clSearch.llGetCurentRecord(), 1);
    // Two searches with the same column and text must still have different names.
    EXPECT_STRNE(clSearch.pszGetName(), COpFullTextVX("Text", "RED", 0).pszGetName());
}
