/*
 * Indexes the words of records in a B-tree whose entries hold a word as a key of fixed size, a
 * record number and a weight. Changes turn the old and new values into words and enter the
 * difference; searches intersect the words' lists and order the records by weight. Both run inside
 * a pass on the file, which is ended on failure as well. xoCreate, xOpen or xReindexStart must
 * come first, as they set the file that the passes use.
 */
#include "index/FTIndex.h"

#include <algorithm>

#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "items/Item.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"

namespace {

struct stMatch {
    int64_t llRecord;
    // The sum of the weights of the searched words in this record.
    int64_t llWeight;
};

/// Runs `fnWork` inside a pass on the file.
template <class Work>
void xInPass(CFileNdx& clFile, const CFileUser& clUser, eOPERATION eOperation, Work fnWork) {
    // Stands outside the guard: if the start throws, there is no pass to end.
    clFile.xStartParsing(clUser, eOperation);
    {
        // Covers the work alone. The inner block closes before the normal end, so an exception
        // from that end does not cause a second one.
        const ScopeFail clEndPass([&] { clFile.xEndParsing(eOperation); });
        fnWork();
    }
    clFile.xEndParsing(eOperation);
}

bool bHolds(const CBTree::stCursor& stEntry, const FTKey& abyWord) {
    return std::memcmp(stEntry.pbyGetKey(), abyWord.data(), FTKeySize) == 0;
}

/// Puts the cursor on the word's first entry whose record is not below `llRecord`; false when there is none.
bool xbSeekRecord(CBTree& clTree, const CFileUser& clUser, CBTree::stCursor& stEntry, const FTKey& abyWord,
                  int64_t llRecord) {
    // The seek may land on a later word when this one has no such record, hence the comparison.
    return clTree.xbSeek(clUser, &stEntry, {abyWord.data(), FTKeySize, llRecord}) && bHolds(stEntry, abyWord);
}

/// The records that hold every word, by number. Each word's list is entered at the highest record seen so far, so the
/// cost follows the rarest word.
std::vector<stMatch> xastIntersect(CBTree& clTree, const CFileUser& clUser, const FTWords& mapWords) {
    // mapWords must not be empty, or the loop below would never return.
    std::vector<stMatch> astMatches;
    std::vector<CBTree::stCursor> astCursors(mapWords.size());
    // Each round lets every word raise the candidate, and a round that leaves it unchanged has
    // found it under all of them. With records 2, 5, 9 for one word and 5, 9 for another, the
    // first round goes from 1 to 2 to 5, the second confirms 5, and the third starts at 6. The
    // weight restarts at 0, which discards the sum of a round that failed.
    for (stMatch stCandidate{1, 0};; stCandidate.llWeight = 0) {
        const int64_t llWanted = stCandidate.llRecord;
        for (auto itCursor = astCursors.begin(); const auto& [abyWord, llCount] : mapWords) {
            CBTree::stCursor& stEntry = *itCursor++;
            const auto bIsBehind = [&] { return !stEntry.pclNode || stEntry.llGetRecord() < stCandidate.llRecord; };
            // Tries the neighbouring entry before paying for a new descent. A word whose list has
            // ended can give no further match, so the whole search ends.
            if (stEntry.pclNode && bIsBehind() && !(clTree.xbStep(clUser, &stEntry) && bHolds(stEntry, abyWord)))
                return astMatches;
            // Reached by a cursor that is not yet placed, or that is still behind after its step.
            if (bIsBehind() && !xbSeekRecord(clTree, clUser, stEntry, abyWord, stCandidate.llRecord)) return astMatches;
            stCandidate.llRecord = stEntry.llGetRecord();
            stCandidate.llWeight += stEntry.llGetWeight();
        }
        // A single word needs no confirming round: each record in its list is a match.
        if (stCandidate.llRecord == llWanted || mapWords.size() == 1) {
            astMatches.push_back(stCandidate);
            ++stCandidate.llRecord;
        }
    }
}

}  // namespace

const std::vector<uint32_t>& CFTIndex::xanGetItems(const CTableDesc& clTableDesc) {
    // Resolves what is not yet in m_anItems. After an exception the next call resumes at the
    // unknown item, and once all are resolved clTableDesc is no longer consulted.
    for (auto n = static_cast<uint32_t>(m_anItems.size()); n < m_clDesc.nGetNumItems(); ++n) {
        const CItem* pclItem = clTableDesc.pclGetItem(m_clDesc.pszGetItem(n));
        if (!pclItem)
            xThrowError(family::FullText, 1, err::ItemUnknown, m_clDesc.pszGetItem(n), clTableDesc.pszGetLogicalName());
        m_anItems.push_back(pclItem->nGetPhysicalIndice());
    }
    return m_anItems;
}

int64_t CFTIndex::xoCreate(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer* pclBuffer) {
    m_pclFile = pclFile;
    return m_clTree.xoCreate(clUser, pclFile, pclBuffer, FTKeySize, false, false);
}

void CFTIndex::xOpen(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer* pclBuffer, int64_t oOffset) {
    m_pclFile = pclFile;
    m_clTree.xOpen(clUser, pclFile, pclBuffer, oOffset, false, false);
    // bHolds and the probes work on FTKeySize bytes, so a tree with another key size is refused.
    if (m_clTree.wGetKeySize() != FTKeySize) pclFile->xThrowIndexError(clUser, err::IndexDamaged);
}

void CFTIndex::xAddRecord(const CFileUser& clUser, int64_t llRecord, const CFTIndexValues& clValues) {
    xReplaceWords(clUser, llRecord, {}, m_clTokenizer.xGetWords(clValues));
}

// The words are worked out again from the values, so these must be the ones that the record was
// indexed with; otherwise entries stay behind.
void CFTIndex::xDeleteRecord(const CFileUser& clUser, int64_t llRecord, const CFTIndexValues& clValues) {
    xReplaceWords(clUser, llRecord, m_clTokenizer.xGetWords(clValues), {});
}

void CFTIndex::xModifyRecord(const CFileUser& clUser, int64_t llRecord, const CFTIndexValues& clOld,
                             const CFTIndexValues& clNew) {
    xReplaceWords(clUser, llRecord, m_clTokenizer.xGetWords(clOld), m_clTokenizer.xGetWords(clNew));
}

void CFTIndex::xReplaceWords(const CFileUser& clUser, int64_t llRecord, const FTWords& mapOld, const FTWords& mapNew) {
    using Entry = FTWords::value_type;
    if (mapOld.empty() && mapNew.empty()) return;
    xInPass(*m_pclFile, clUser, eOPERATION::Modify, [&] {
        std::vector<const Entry*> apRemoved, apAdded;
        // Reserved up front so that push_back cannot fail after a change to the tree, which would
        // leave that change out of the undo.
        apRemoved.reserve(mapOld.size());
        apAdded.reserve(mapNew.size());
        const auto xInsert = [&](const Entry& stWord) {
            m_clTree.xInsert(clUser, stWord.first.data(), llRecord, nullptr, stWord.second);
        };
        // Runs inside the pass, before xInPass ends it. Added words go first, because a word with
        // a new weight is in both lists and its new entry has to leave before the old one returns.
        // If the undo itself throws, the file is marked by SetCutShort.
        const ScopeFail clUndo([&] {
            const ScopeFail clLeaveMarked([&] { m_pclFile->SetCutShort(); });
            for (const Entry* pWord : apAdded) m_clTree.xDelete(clUser, pWord->first.data(), llRecord);
            for (const Entry* pWord : apRemoved) xInsert(*pWord);
        });
        // A word counts as the same only with the same weight: one that goes from 2 to 3 is
        // deleted and entered anew.
        const auto bIsIn = [](const Entry& stWord, const FTWords& mapWords) {
            const auto it = mapWords.find(stWord.first);
            return it != mapWords.end() && it->second == stWord.second;
        };
        for (const Entry& stWord : mapOld)
            if (!bIsIn(stWord, mapNew) && m_clTree.xbDeleteIfPresent(clUser, stWord.first.data(), llRecord))
                apRemoved.push_back(&stWord);
        // A word that stays is entered all the same, since the record may never have been indexed.
        for (const Entry& stWord : mapNew) {
            xInsert(stWord);
            // Noted after the insertion has succeeded, so the undo does not delete an entry that
            // was never made. Words that stay are not noted, and the undo leaves them in the tree.
            if (!bIsIn(stWord, mapOld)) apAdded.push_back(&stWord);
        }
    });
}

void CFTIndex::xCheckLinks(const CFileUser& clUser) {
    xInPass(*m_pclFile, clUser, eOPERATION::Browse, [&] { m_clTree.xCheckLinks(clUser); });
}

std::vector<int64_t> CFTIndex::xallSearch(const CFileUser& clUser, const FTWords& mapWords) {
    std::vector<stMatch> astMatches;
    // Without words there is no pass and the result is empty.
    if (!mapWords.empty())
        xInPass(*m_pclFile, clUser, eOPERATION::Browse,
                [&] { astMatches = xastIntersect(m_clTree, clUser, mapWords); });
    // Highest weight first. The matches arrive by ascending record number, and the stable sort
    // keeps that order among equal weights.
    std::ranges::stable_sort(astMatches, std::greater(), &stMatch::llWeight);
    std::vector<int64_t> allRecords(astMatches.size());
    std::ranges::transform(astMatches, allRecords.begin(), &stMatch::llRecord);
    return allRecords;
}

// Judges the values directly, without the tree, and ignores weights. An empty search gives false,
// in line with xallSearch, which then finds nothing.
bool CFTIndex::xbHoldsEveryWord(const FTWords& mapWanted, const CFTIndexValues& clValues) const {
    if (mapWanted.empty()) return false;
    const FTWords mapHeld = m_clTokenizer.xGetWords(clValues);
    return std::ranges::all_of(mapWanted, [&](const auto& stWord) { return mapHeld.contains(stWord.first); });
}

// Collects a record's words in the array with their counts and leaves the tree untouched.
void CFTIndex::xBuildFTIndex(CFTReindexArray* pclArray, int64_t llRecord, const CFTIndexValues& clValues) const {
    for (const auto& [abyWord, llCount] : m_clTokenizer.xGetWords(clValues))
        pclArray->xInsert(abyWord.data(), llRecord, llCount);
}

// Sets the file as xoCreate does, and starts the rebuild with the key size that xOpen demands.
void CFTIndex::xReindexStart(stReindexInfo* pstInfo, CFileNdx* pclFile, uint32_t nFillRate) {
    m_pclFile = pclFile;
    m_clTree.xReindexStart(pstInfo, pclFile, nullptr, FTKeySize, false, false, nFillRate);
}
