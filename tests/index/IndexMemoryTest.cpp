/*
 * Tests CIndexMemory over a table made up here: the fixture itself is the IIndexedTable and hands
 * out CKeyedRecord objects whose key is fixed when they are made. The fixture also plays a table
 * that is still being filled, adding queued values when the index waits for them. Results are
 * compared with a sorted list of pairs or with a second index that took each record singly. The
 * key size must be set before records are added, since a record builds its key from it.
 */
#include <deque>
#include <random>

#include "index/IndexMemory.h"
#include "index/TestTree.h"
#include "items/Item.h"
#include "items/LastItemKeyMemory.h"
#include "items/RecordVX.h"

namespace {

using Direction = ePARSEDIRECTION;

// A record whose key does not depend on the item asked for: both overrides ignore their arguments
// and give the stored key. The buffer for vxCopyKeyValue must have room for the full key size.
class CKeyedRecord : public CRecordVX {
public:
    CKeyedRecord(int64_t llNumber, uint32_t nValue, uint32_t nKeySize)
        : CRecordVX(4, 1, 1), m_sKey(sKeyOf(nValue, nKeySize)) {
        SetRecNum(llNumber);
        SetAsActive();
    }
    const uint8_t* vxpGetKeyValue(const CDataAccess*, const CItem*) const override {
        return reinterpret_cast<const uint8_t*>(m_sKey.data());
    }
    void vxCopyKeyValue(const CDataAccess*, const CItem*, uint8_t* pbyKey) const override {
        std::copy(m_sKey.begin(), m_sKey.end(), pbyKey);
    }

private:
    std::string m_sKey;
};

class IndexMemory : public testing::Test, public IIndexedTable {
protected:
    IndexMemory() { m_clItem.SetKeySize(4); }

    // Record numbers start at 1, so record n is element n - 1; numbers outside the table give
    // null.
    CRecord* pclGetRecord(int64_t llRecord) const override {
        return llRecord < 1 || llRecord > std::ssize(m_aRecords) ? nullptr : &m_aRecords[llRecord - 1];
    }
    // The fill counts as finished once the queue is empty, whatever m_eFill says. This keeps
    // xWaitForFill from being needed with nothing to take.
    eFILL eGetFill(CDataAccess*, const CItem*) const override { return m_anToFill.empty() ? eFILL::None : m_eFill; }
    // Enters at least one value, and all that remain when told to wait for the end. The queue must
    // not be empty on entry, and m_pclFilled must be set.
    void xWaitForFill(CDataAccess*, uint32_t, eFILLWAIT eWait) override {
        do {
            m_pclFilled->xInsertRecord(nullptr, pclAdd(m_anToFill.front()), 0);
            m_anToFill.pop_front();
        } while (eWait == eFILLWAIT::End && !m_anToFill.empty());
    }

    CRecord* pclAdd(uint32_t nValue) {
        // The number is computed before the deque grows, so the first record gets 1 and
        // pclGetRecord finds it by that number.
        return &m_aRecords.emplace_back(std::ssize(m_aRecords) + 1, nValue, m_clItem.nGetKeySize());
    }
    int64_t llParse(CIndexMemory& clIndex, Direction eDirection, int64_t llCount = 1, uint32_t dwOptions = 0) {
        return clIndex.xllParse(nullptr, &m_clPosition, eDirection, llCount, dwOptions);
    }
    static std::vector<int64_t> allOf(const CIndexMemory& clIndex) {
        std::vector<int64_t> allRecords;
        for (int64_t n = 0; n < clIndex.llGetCount(); ++n) allRecords.push_back(clIndex.llGetRecordAt(n));
        return allRecords;
    }

    CItem m_clItem;
    // A deque, because adding at its end leaves existing records at their addresses, and pointers
    // to them are handed out. It is mutable since the const lookup returns records that can be
    // changed.
    mutable std::deque<CKeyedRecord> m_aRecords;
    CLastItemKeyMemory m_clPosition{4};
    CIndexMemory* m_pclFilled = nullptr;
    std::deque<uint32_t> m_anToFill;
    eFILL m_eFill = eFILL::None;
};

TEST_F(IndexMemory, SortingAndSingleChangesAgreeWithAStableSort) {
    // The environment variable asks for the long run; otherwise 6000 records share 600 values,
    // about ten to each.
    const uint32_t nCount = std::getenv("VX_LONG_TESTS") ? 1000000 : 6000;
    // The value ends each key: a short key lies whole in the first bytes that an entry keeps, a long one only partly
    // or not at all, so that its order needs the record's key.
    for (const uint32_t nKeySize : {4u, 10u, 16u}) {
        m_clItem.SetKeySize(nKeySize);
        for (const _eVORDER eOrder : {_eVORDER::Ascending, _eVORDER::Descending}) {
            m_aRecords.clear();
            CIndexMemory clSingle(this, &m_clItem, eOrder), clSorted(this, &m_clItem, eOrder);
            std::mt19937 clRandom(1);
            // Pairs of key and record. For a descending index the key is negated, so one ascending
            // sort gives falling values with rising records among equals: 9 and 7 become -9 and
            // -7.
            std::vector<std::pair<int64_t, int64_t>> aModel;
            for (uint32_t n = 1; n <= nCount; ++n) {
                // Spread over the upper bytes of the value too, which a key of 10 bytes keeps in an entry.
                const auto nValue = static_cast<uint32_t>(clRandom() % (nCount / 10)) * 0x10001u;
                clSingle.xInsertRecord(nullptr, pclAdd(nValue), 0);
                if (nValue / 0x10001u > nCount / 20)
                    aModel.emplace_back(eOrder == _eVORDER::Ascending ? nValue : -int64_t{nValue}, n);
            }
            std::vector<bool> abKept(nCount + 1);
            for (const auto& entry : aModel) abKept[entry.second] = true;
            for (uint32_t n = 1; n <= nCount; ++n) {
                if (abKept[n]) continue;
                // The index gives up its entry while the record is still active; only then is the
                // record marked deleted.
                clSingle.xDeleteRecord(nullptr, pclGetRecord(n));
                pclGetRecord(n)->SetAsDeleted();
            }
            // Built from the finished table in one go, so it has to pass over the records marked
            // deleted above.
            clSorted.xInsertTabRecord(nullptr, nCount);

            std::ranges::sort(aModel);
            std::vector<int64_t> allExpected;
            for (const auto& entry : aModel) allExpected.push_back(entry.second);
            EXPECT_TRUE(allOf(clSingle) == allExpected) << nKeySize;
            EXPECT_TRUE(allOf(clSorted) == allExpected) << nKeySize;

            // Each kept value is found at its first record, in both indexes.
            for (size_t n = 0; n < aModel.size(); n += 97) {
                // Records start at 1, so a pair with record 0 sorts before all entries of its
                // value and leads to the first of them.
                const size_t nFirst = static_cast<size_t>(
                    std::ranges::lower_bound(aModel, std::pair{aModel[n].first, int64_t{0}}) - aModel.begin());
                const std::string sKey = sKeyOf(static_cast<uint32_t>(std::abs(aModel[n].first)), nKeySize);
                for (CIndexMemory* pclIndex : {&clSingle, &clSorted}) {
                    int64_t llRecord = 0;
                    EXPECT_TRUE(
                        pclIndex->xbSearch(nullptr, &llRecord, nullptr, sKey.data(), nKeySize, true, false, true));
                    EXPECT_EQ(llRecord, aModel[nFirst].second) << nKeySize;
                }
            }

            // Turning the order reverses the whole list, equal keys included: records 1, 4, 6 of
            // one value then read 6, 4, 1. An index made in that order from the start would keep
            // them rising.
            clSorted.SetOrder(eOrder == _eVORDER::Ascending ? _eVORDER::Descending : _eVORDER::Ascending);
            std::ranges::reverse(allExpected);
            EXPECT_TRUE(allOf(clSorted) == allExpected) << nKeySize;
        }
    }
}

// A fill that comes in no order of the index may leave its entries to one sort: every way out of that gives the
// entries that adding the records one by one gives.
TEST_F(IndexMemory, DeferredEntriesAreThoseOfSingleAdds) {
    enum class eEND { Sorted, Search, Delete, AddAfterGap, AddMovingBrowse };
    for (const uint32_t nKeySize : {4u, 16u}) {
        m_clItem.SetKeySize(nKeySize);
        for (const _eVORDER eOrder : {_eVORDER::Ascending, _eVORDER::Descending}) {
            for (const eEND eEnd :
                 {eEND::Sorted, eEND::Search, eEND::Delete, eEND::AddAfterGap, eEND::AddMovingBrowse}) {
                m_aRecords.clear();
                CIndexMemory clSingle(this, &m_clItem, eOrder), clDeferred(this, &m_clItem, eOrder);
                clDeferred.Defer(nullptr, 0);
                ASSERT_TRUE(clDeferred.bDeferred());
                // Both indexes take the same record with the same options, so any difference in
                // the end comes from the deferral.
                const auto Add = [&](CRecord* pclRecord, uint32_t dwOptions) {
                    clSingle.xInsertRecord(nullptr, pclRecord, dwOptions);
                    clDeferred.xInsertRecord(nullptr, pclRecord, dwOptions);
                };
                std::mt19937 clRandom(7);
                // Few values, so that many keys are equal; a long key differs only after the bytes an entry keeps.
                for (int n = 0; n < 300; ++n) Add(pclAdd(static_cast<uint32_t>(clRandom() % 40)), 0);
                EXPECT_TRUE(clDeferred.bDeferred());
                // Waiting entries are not counted yet, although 300 records have been handed over.
                EXPECT_EQ(clDeferred.llGetCount(), 0);

                switch (eEnd) {
                case eEND::Sorted: clDeferred.xCatchUp(nullptr); break;
                // A search needs the entries in order and must bring them in first, then find the
                // same record as the index that never waited.
                case eEND::Search: {
                    int64_t llFound = 0;
                    int64_t llFoundSingle = 0;
                    const std::string sKey = sKeyOf(17, nKeySize);
                    EXPECT_EQ(
                        clDeferred.xbSearch(nullptr, &llFound, nullptr, sKey.data(), nKeySize, true, false, true),
                        clSingle.xbSearch(nullptr, &llFoundSingle, nullptr, sKey.data(), nKeySize, true, false, true));
                    EXPECT_EQ(llFound, llFoundSingle);
                    break;
                }
                case eEND::Delete:
                    // The first, a middle and the last record of the fill.
                    for (const int64_t llRecord : {1, 150, 300}) {
                        clSingle.xDeleteRecord(nullptr, pclGetRecord(llRecord));
                        clDeferred.xDeleteRecord(nullptr, pclGetRecord(llRecord));
                        pclGetRecord(llRecord)->SetAsDeleted();
                    }
                    break;
                case eEND::AddAfterGap:
                    // A table that takes a record past its end fills the gap with deleted ones, unindexed.
                    pclAdd(9)->SetAsDeleted();
                    // Record 302 follows 300 in the index, as 301 was never entered. Catching up
                    // must not take the deleted one in.
                    Add(pclAdd(5), 0);
                    break;
                case eEND::AddMovingBrowse: Add(pclAdd(3), opt::AffectBrowse); break;
                }
                EXPECT_FALSE(clDeferred.bDeferred());
                // Whatever comes next is entered at once.
                Add(pclAdd(21), 0);
                EXPECT_TRUE(allOf(clDeferred) == allOf(clSingle)) << nKeySize << " " << static_cast<int>(eEnd);
            }
        }
    }

    // An index that holds entries, or a table that holds records, does not wait.
    m_aRecords.clear();
    CIndexMemory clIndex(this, &m_clItem, _eVORDER::Ascending);
    // The second argument makes the difference here: the index is as empty as above, but the table
    // is said to hold a record.
    clIndex.Defer(nullptr, 1);
    EXPECT_FALSE(clIndex.bDeferred());
    clIndex.xInsertRecord(nullptr, pclAdd(2), 0);
    clIndex.Defer(nullptr, 0);
    EXPECT_FALSE(clIndex.bDeferred());
    EXPECT_EQ(clIndex.llGetCount(), 1);
}

TEST_F(IndexMemory, SearchesAndSteps) {
    // Sorted by value, the records read 2, 1, 3, 5, 4; the expected numbers below follow from this
    // list.
    for (const uint32_t nValue : {20, 10, 20, 30, 20}) pclAdd(nValue);
    CIndexMemory clIndex(this, &m_clItem, _eVORDER::Ascending);
    clIndex.xInsertTabRecord(nullptr, 5);

    const struct {
        uint32_t nValue;
        // Backward takes the last equal entry instead of the first. A neighbour is the entry one
        // further on, found only if its key is equal too: after 20 comes record 3, but after 10
        // comes record 1 with another key. Excluding skips all equal entries, so 20 leads to
        // record 4.
        bool bForward, bNeighbour, bExclude, bFound;
        int64_t llRecord;
    } Cases[] = {{20, true, false, false, true, 1},   {20, false, false, false, true, 5},
                 {20, true, true, false, true, 3},    {10, true, true, false, false, 1},
                 {25, true, false, false, false, 4},  {25, false, false, false, false, 5},
                 {31, true, false, false, false, -1}, {20, true, false, true, true, 4}};
    for (const auto& stCase : Cases) {
        int64_t llRecord;
        EXPECT_EQ(clIndex.xbSearch(nullptr, &llRecord, &m_clPosition, sKeyOf(stCase.nValue).data(), 4, true, false,
                                   stCase.bForward, stCase.bNeighbour, stCase.bExclude),
                  stCase.bFound);
        EXPECT_EQ(llRecord, stCase.llRecord) << &stCase - Cases;
    }

    EXPECT_EQ(llParse(clIndex, Direction::First), 2);
    // A step to an end of the index drops the search that the position carried from the loop
    // above.
    EXPECT_FALSE(m_clPosition.bActiveSearch());
    // Distinct counts keys, not entries: from 10 the two steps go to 20 and to 30.
    EXPECT_EQ(llParse(clIndex, Direction::Next, 2, opt::Distinct), 4);
    EXPECT_EQ(llParse(clIndex, Direction::Next), -1);
    // The failed step left the position on record 4; two back from there are 5 and 3.
    EXPECT_EQ(llParse(clIndex, Direction::Previous, 2), 3);
    // Record 3 is the third of five entries: 3 / 5 of 1000 is 600.
    EXPECT_EQ(clIndex.xnGetPosition(&m_clPosition, _eVPRECISION::Low), 600);

    // The position's own entry goes, and a step from the gap is cancelled.
    clIndex.xDeleteRecord(nullptr, pclGetRecord(3));
    pclGetRecord(3)->SetAsDeleted();
    // The position must be told that entry 2, counted from 0, is gone; it then stands in the gap
    // and remembers its key. A distinct step skips record 5, which has that same key, while a
    // plain step lands on it.
    CIndexMemory::xUpdateSavedPositionAfterDeletion(&m_clPosition, 2);
    m_clPosition.RecordPosition();
    EXPECT_EQ(llParse(clIndex, Direction::Next, 1, opt::Distinct), 4);
    m_clPosition.RewindPosition();
    EXPECT_EQ(llParse(clIndex, Direction::Next), 5);
    // The new key goes to the front and moves the other entries up by one, so the saved position
    // has to move along to stay on record 5.
    CIndexMemory::xUpdateSavedPositionAfterInsertion(&m_clPosition, clIndex.xoInsert(nullptr, pclAdd(1)), 0);
    EXPECT_EQ(llParse(clIndex, Direction::Current), 5);

    int64_t llRecord;
    clIndex.xSetPosition(&llRecord, &m_clPosition, 0, _eVPRECISION::Low);
    EXPECT_EQ(llRecord, 6);
}

TEST_F(IndexMemory, AStepWaitsOnlyForWhatTheFillMayStillChange) {
    CIndexMemory clIndex(this, &m_clItem, _eVORDER::Ascending);
    m_pclFilled = &clIndex;
    m_eFill = eFILL::InIndexOrder;
    m_anToFill = {10, 20, 30, 40};
    // Entries come in index order, so the first one to arrive is final and no further wait is
    // needed.
    EXPECT_EQ(llParse(clIndex, Direction::First), 1);
    EXPECT_EQ(llParse(clIndex, Direction::Next), 2);
    EXPECT_EQ(m_anToFill.size(), 2u);
    // The last entry is known only when the fill is over, so this step takes in the remaining two
    // values.
    EXPECT_EQ(llParse(clIndex, Direction::Last), 4);

    m_eFill = eFILL::InAnyOrder;
    m_anToFill = {25, 5, 1};
    // One match is enough here, so the search stops waiting as soon as 25 has arrived, as record
    // 5.
    EXPECT_TRUE(clIndex.xbSearch(nullptr, nullptr, nullptr, sKeyOf(25).data(), 4, true, false, true));
    EXPECT_EQ(m_anToFill.size(), 2u);
    // In a fill without order a smaller key may come at any time. The step therefore waits for the
    // end and finds value 1, which is record 7.
    EXPECT_EQ(llParse(clIndex, Direction::First), 7);
}

}  // namespace
