// Random work on a tree and on an ordered set. VX_LONG_TESTS=1 makes it a million operations for each kind of key.
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <set>

#include "base/Scope.h"
#include "index/BlockCache.h"
#include "index/TestTree.h"

namespace {

CCaselessCollator gclCollator;

// A kind of key to run the whole test with. The name becomes part of the test's name.
struct stKeyKind {
    const char* pszName;
    stTreeSettings stSettings;
    // Random keys are made from numbers below this, so a small value such as 12 gives long runs of
    // entries with equal keys.
    uint32_t nValues;
    // Complements each byte of a random key. The model sorts the resulting bytes as they are.
    bool bInverted = false;
};

const stKeyKind KeyKinds[] = {
    {"Short", {.nKeySize = 4}, 1u << 30},
    {"Long", {.nKeySize = 550, .bHuge = true}, 1u << 20},
    {"Duplicates", {.nKeySize = 100}, 12},
    {"Descending", {.nKeySize = 60, .bDescending = true}, 5000, true},
    {"Collated", {.nKeySize = 120, .piCollator = &gclCollator}, 4096},
    {"CollatedDescending", {.nKeySize = 120, .piCollator = &gclCollator, .bDescending = true}, 4096},
    {"Enciphered", {.nKeySize = 41, .eCrypt = eBUFFER_CRYPTMETHOD::RC5Rounds12}, 100000},
};

// Applies each random operation to the tree and to a std::set, and compares where both land. The
// set orders pairs by the sort form of the key, then by record number, so entries with equal keys
// still have one definite order.
class BTreeModel : public testing::TestWithParam<stKeyKind> {
protected:
    using Model = std::set<Pair>;

    /// A position, and the pair that it must be standing on.
    struct stHeld {
        explicit stHeld(uint32_t nSize) : clPosition(nSize) {}
        CLastItemKeyBTree clPosition;
        // Empty until the position first lands. The pair is a copy, so it stays usable after its
        // entry is deleted, and a step can then start from the gap.
        std::optional<Pair> at;
    };

    // The bound must not be zero, so callers check for an empty list first.
    uint32_t nRandom(size_t nBelow) { return static_cast<uint32_t>(m_clRandom() % nBelow); }

    std::string sRandomKey() {
        const uint32_t nValue = nRandom(GetParam().nValues);
        std::string sKey = sKeyOf(nValue, m_nKeySize);
        if (GetParam().stSettings.piCollator) {
            constexpr uint16_t Letters[] = {'a', 'A', 'b', 'B', 'z', 0xFF, 0x100, 0x4E01};
            sKey.assign(m_nKeySize, '\0');
            // Three bits of the value choose each of four letters, so 4096 values cover every
            // combination. Value 10 has the indexes 2, 1, 0, 0 and gives "bAaa".
            for (uint32_t n = 0; n < 4; ++n) StoreLE<uint16_t>(&sKey[2 * n], Letters[(nValue >> (3 * n)) & 7]);
        }
        if (GetParam().bInverted)
            for (char& c : sKey) c = static_cast<char>(~c);
        return sKey;
    }

    /// The bytes by which the model sorts a key.
    std::string sSortForm(std::string sKey) const {
        if (!GetParam().stSettings.piCollator) return sKey;
        sKey.resize(std::min<size_t>(sKey.size(), 8));
        for (size_t n = 0; n < sKey.size(); n += 2) {
            const uint16_t wUnit = CCaselessCollator::wFold(LoadLE<uint16_t>(&sKey[n]));
            sKey.replace(n, 2, sKeyOf(GetParam().stSettings.bDescending ? ~wUnit : wUnit, 2));
        }
        return sKey;
    }

    // The end iterator stands for "no entry", also when nothing comes before the first one.
    Model::iterator itBefore(Model::iterator it) { return it == m_model.begin() ? m_model.end() : std::prev(it); }

    // A record number of -1 means that nothing was reached. The held pair then stays as it was,
    // and later steps are expected to go on from it.
    void ExpectLanding(stHeld& stPosition, Model::iterator itExpected, int64_t llRecord) {
        ASSERT_EQ(llRecord, itExpected == m_model.end() ? -1 : itExpected->second);
        if (itExpected != m_model.end()) stPosition.at = *itExpected;
    }

    void Insert(stHeld& stPosition) {
        // Record numbers start at 1, which leaves 0 free as a bound below all of them in searches.
        // Huge trees get numbers that need more than 32 bits.
        const Pair entry{sRandomKey(), 1 + nRandom(1u << 24) + (GetParam().stSettings.bHuge ? 1LL << 40 : 0)};
        const bool bFollow = nRandom(8) == 0;
        m_clTest.clTree.xInsert(nullptr, entry.first.data(), entry.second, bFollow ? &stPosition.clPosition : nullptr);
        const auto [itEntry, bNew] = m_model.emplace(sSortForm(entry.first), entry.second);
        // A pair that the set already holds is not listed twice, or a later deletion would look
        // for an entry that is gone.
        if (bNew) m_aPresent.push_back(entry);
        if (bFollow) ExpectLanding(stPosition, itEntry, stPosition.clPosition.llGetRecNum());
    }

    void Delete(stHeld& stPosition) {
        if (m_aPresent.empty()) return;
        // Moving the chosen pair to the back removes it without shifting the others.
        std::swap(m_aPresent[nRandom(m_aPresent.size())], m_aPresent.back());
        const Pair entry = std::move(m_aPresent.back());
        m_aPresent.pop_back();
        const auto itEntry = m_model.find({sSortForm(entry.first), entry.second});
        // Sometimes a position is put on the entry just before it goes, so that later steps start
        // from a deleted entry.
        if (nRandom(4) == 0) {
            int64_t llRecord;
            ASSERT_TRUE(m_clTest.clTree.xbSearchExact(nullptr, &llRecord, &stPosition.clPosition, entry.first.data(),
                                                      entry.second));
            ExpectLanding(stPosition, itEntry, llRecord);
        }
        m_clTest.clTree.xDelete(nullptr, entry.first.data(), entry.second);
        m_model.erase(itEntry);
    }

    void Seek(stHeld& stPosition) {
        std::string sValue =
            !m_aPresent.empty() && nRandom(2) ? m_aPresent[nRandom(m_aPresent.size())].first : sRandomKey();
        const bool bForward = nRandom(2);
        const bool bCollated = GetParam().stSettings.piCollator;
        if (nRandom(3) == 0) sValue.resize(bCollated ? 4 : m_nKeySize - 1);
        const bool bExclude = sValue.size() == m_nKeySize && nRandom(4) == 0;

        const std::string sPrefix = sSortForm(sValue);
        // With keys 10, 20, 20, 30 and 20 sought, forward lands on the first 20 and backward on
        // the last; with exclusion they land on 30 and 10. The long run of 0xFF sorts after every
        // key that begins with the prefix, as the longest key has 550 bytes.
        const auto itBound = bForward != bExclude ? m_model.lower_bound({sPrefix, 0})
                                                  : m_model.upper_bound({sPrefix + std::string(2000, '\xFF'), 0});
        const auto itExpected = bForward ? itBound : itBefore(itBound);
        int64_t llRecord;
        const bool bFound = m_clTest.clTree.xbSearch(nullptr, &llRecord, &stPosition.clPosition, sValue.data(),
                                                     static_cast<uint32_t>(sValue.size()), false, bForward, bExclude);
        // Without exclusion, landing on a key that does not begin with the value counts as not
        // found, yet the position must still stand there.
        ASSERT_EQ(bFound, itExpected != m_model.end() && (bExclude || itExpected->first.starts_with(sPrefix)));
        ExpectLanding(stPosition, itExpected, llRecord);
    }

    void Step(stHeld& stPosition) {
        if (!stPosition.at) return;
        int64_t llRecord, llPassed, llExpectedPassed = 0;
        if (nRandom(10) == 0) {
            m_clTest.clTree.xbReadHere(nullptr, &llRecord, &stPosition.clPosition);
            // If the held entry has been deleted, the one after it is expected.
            return ExpectLanding(stPosition, m_model.lower_bound(*stPosition.at), llRecord);
        }
        const bool bForward = nRandom(2);
        const bool bDistinct = nRandom(5) == 0;
        const int64_t llCount = nRandom(10) ? 1 : 1 + nRandom(30);
        auto it = m_model.end();
        // Counts only the moves that reach an entry: with three entries ahead and a count of five,
        // three are passed and the landing is nowhere.
        for (Pair from = *stPosition.at; llExpectedPassed < llCount; ++llExpectedPassed, from = *it) {
            // An extreme record number skips the other entries of the same key. Backward, this
            // lands on the last entry of the key before.
            if (bDistinct) from.second = bForward ? INT64_MAX : 0;
            it = bForward ? m_model.upper_bound(from) : itBefore(m_model.lower_bound(from));
            if (it == m_model.end()) break;
        }
        m_clTest.clTree.__xbReadNeighbour(nullptr, &llRecord, &stPosition.clPosition,
                                          bForward ? eNEIGHBOUR::Next : eNEIGHBOUR::Previous, llCount, bDistinct,
                                          &llPassed);
        ASSERT_EQ(llPassed, llExpectedPassed);
        ExpectLanding(stPosition, it, llRecord);
    }

    void ExpectSameContent() {
        m_clTest.clTree.xCheckLinks();
        std::vector<Pair> aContent = m_clTest.aContent();
        for (Pair& entry : aContent) entry.first = sSortForm(entry.first);
        // Compares in sequence, so a wrong order fails as well as a missing entry.
        ASSERT_TRUE(std::ranges::equal(aContent, m_model));
    }

    const uint32_t m_nKeySize = GetParam().stSettings.nKeySize;
    // Declared before the tree, whose file lies in it, so that it is made first and destroyed
    // last.
    CTempFolder m_clFolder;
    CTestTree m_clTest{m_clFolder.sPath("a.ndx"), GetParam().stSettings};
    std::mt19937_64 m_clRandom{42};
    Model m_model;
    // Keeps the keys as inserted, because a sort form cannot be turned back into its key.
    std::vector<Pair> m_aPresent;
};

TEST_P(BTreeModel, AgreesWithAnOrderedSet) {
    // Small enough for nodes to be evicted and read back all the time.
    CBlockCache::s_clGet().SetBudget(std::getenv("VX_LONG_TESTS") ? 1 << 20 : 64 << 10);
    // The cache is shared by the process, so the small budget must not outlast this test.
    const ScopeExit clRestore([] { CBlockCache::s_clGet().SetBudget(CBlockCache::LargestBudget); });
    const int nOperations = std::getenv("VX_LONG_TESTS") ? 1000000 : 20000;

    std::deque<stHeld> astHeld;
    for (int n = 0; n < 6; ++n) astHeld.emplace_back(m_nKeySize + 8);

    // The tree grows, shrinks to nothing, and grows again.
    for (const uint32_t nInsertShare : {50, 50, 45, 30, 5, 0, 0, 0, 45, 30}) {
        m_clTest.InChange([&] {
            // An ASSERT in a helper leaves only that helper, so the loop itself has to look for
            // failures.
            for (int n = 0; n < nOperations / 10 && !HasFailure(); ++n) {
                stHeld& stPosition = astHeld[nRandom(astHeld.size())];
                // With an insert share of 50, draws 50 to 54 delete, 55 to 69 seek and the rest
                // step. With a share of 0, 55 of 100 draws delete, which empties the tree.
                const uint32_t nDraw = nRandom(100);
                if (nDraw < nInsertShare)
                    Insert(stPosition);
                else if (nDraw < 55)
                    Delete(stPosition);
                else if (nDraw < 70)
                    Seek(stPosition);
                else
                    Step(stPosition);
            }
        });
        ASSERT_NO_FATAL_FAILURE(ExpectSameContent());
        ASSERT_FALSE(HasFailure());
        EXPECT_LE(CBlockCache::s_clGet().nGetUsedBytes(), CBlockCache::s_clGet().nGetBudget() + (64 << 10));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, BTreeModel, testing::ValuesIn(KeyKinds),
                         [](const auto& info) { return info.param.pszName; });

}  // namespace
