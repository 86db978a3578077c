// The index and full-text targets: the checksums of an index file's blocks, and the reads of a tree in every way that a
// table makes them.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "index/BTree.h"
#include "items/LastItemKeyBTree.h"
#include "storage/FileNdx.h"

namespace fuzz {

// SetIndexChecksums recomputes the sums of an edited index file, so that reads get beyond the
// checksum tests to the edited values themselves. ReadTree and ChangeTree then each open one tree
// of such a file through a CBTree that the caller supplies. Both run their work in bAttempt: a
// failed opening ends the function, while the result of a later attempt is ignored and the next
// one still runs. ReadTree gathers sample keys in its first walk and hands them to its searches.
inline constexpr uint32_t IndexStateValues = 21;

/// The anchors that the directory names, the nodes of their trees and the free blocks, then the headers.
inline void SetIndexChecksums(std::vector<uint8_t>& abyFile) {
    // What an anchor tells of its tree's entries. A node carries only the number of its tree, so
    // its used length can't be worked out without these widths.
    struct stTree {
        uint16_t wKeySize;
        uint32_t nNodeSize;
        uint8_t byRecordWidth;
        uint8_t byWeightWidth;
    };
    std::map<uint32_t, stTree> mapTrees;
    const stKindHeader stKind = stKindHeaderOf(abyFile);
    // At most 128 entries of 8 bytes are followed, whatever size the edited header gives.
    for (size_t oEntry = stKind.oAt; oEntry + 8 <= stKind.oAt + std::min<size_t>(stKind.nSize, 1024); oEntry += 8) {
        const auto oAnchor = Load<int64_t>(abyFile, oEntry);
        // The sign is tested before the cast, and the whole 64-byte anchor must fit, which keeps
        // the fixed offsets read below inside the file.
        if (oAnchor < 0 || static_cast<uint64_t>(oAnchor) + 64 > abyFile.size()) continue;
        const auto o = static_cast<size_t>(oAnchor);
        if (std::memcmp(&abyFile[o], "TREE", 4) != 0) continue;
        SetChecksum(abyFile, o + 60, o, 60);
        // If two anchors carry the same number, the later one replaces the earlier.
        mapTrees[Load<uint32_t>(abyFile, o + 8)] = {Load<uint16_t>(abyFile, o + 6), Load<uint32_t>(abyFile, o + 12),
                                                    abyFile[o + 16], abyFile[o + 17]};
    }
    const uint32_t nRoom = Load<uint32_t>(abyFile, filelayout::FormatOffset + 16);
    const size_t oContent = filelayout::KindHeaderOffset + 2 * size_t{nRoom};
    // Blocks are looked for at multiples of 64, so content that starts at 8200 is scanned from
    // 8256.
    for (size_t o = (oContent + 63) / 64 * 64; o + 64 <= abyFile.size(); o += 64) {
        if (std::memcmp(&abyFile[o], "FREE", 4) == 0) {
            // The sum of a free block takes in the block's own offset, so the same bytes at
            // another place need another sum.
            const int64_t aoBoth[] = {static_cast<int64_t>(o), Load<int64_t>(abyFile, o + 8)};
            Store<uint32_t>(abyFile, o + 4, dwChecksum(aoBoth, sizeof aoBoth));
            continue;
        }
        const auto itTree = mapTrees.find(Load<uint32_t>(abyFile, o));
        if (o % 4096 != 0 || itTree == mapTrees.end()) continue;
        const stTree& stIt = itTree->second;
        const uint16_t wEntries = Load<uint16_t>(abyFile, o + 12);
        // With a key of 8, a record width of 8 and no weight, an entry takes 16 bytes and ten
        // entries end at 36 + 160 = 196. If byte 14 is set, 16 replaces the weight width: 32 bytes
        // an entry, ending at 356.
        const size_t nEntrySize =
            size_t{stIt.wKeySize} + stIt.byRecordWidth + (abyFile[o + 14] ? 16 : stIt.byWeightWidth);
        const size_t nUsed = 36 + wEntries * nEntrySize;
        // An edited count may claim more than the node or the file holds; such a block keeps the
        // sum it has.
        if (nUsed > stIt.nNodeSize || o + nUsed > abyFile.size()) continue;
        // The sum of the first 32 bytes seeds that of the entries, so one value covers both and
        // leaves out only its own four bytes.
        SetChecksum(abyFile, o + 32, o + 36, nUsed - 36, dwChecksum(&abyFile[o], 32));
    }
    SetEngineChecksums(abyFile, IndexStateValues);
}

/// Every way in which a table reads a tree, each bounded: a damaged file may chain its leaves in a circle, which a
/// program's browse would follow as long as it went on, so the steps are counted here.
inline void ReadTree(CFileNdx& clFile, CBTree& clTree, int64_t oTree, bool bDescending) {
    constexpr int MaxSteps = 5000;
    if (!bAttempt([&] { clTree.xOpen(nullptr, &clFile, clFile.pclGetBuffer(), oTree, false, bDescending); })) return;
    // Held until the function returns, so it spans all the attempts below.
    const CVXFile::CReadScope clRead(clFile);
    const uint32_t nKeySize = clTree.wGetKeySize();
    std::vector<std::vector<uint8_t>> aabyKeys;
    bAttempt([&] {
        CBTree::stCursor stAt;
        int nSteps = 0;
        for (bool b = clTree.xbSeek(nullptr, &stAt, stKeyProbe::Start()); b && nSteps < MaxSteps;
             b = clTree.xbStep(nullptr, &stAt), ++nSteps) {
            // Steps 0, 97, 194 and so on give at most 52 keys. They are copied because the cursor
            // moves on, and those taken before a failure remain.
            if (nSteps % 97 == 0) aabyKeys.emplace_back(stAt.pbyGetKey(), stAt.pbyGetKey() + nKeySize);
            stAt.llGetRecord();
            stAt.llGetWeight();
        }
    });
    // These two keys also keep the list from being empty, which front() needs further down.
    aabyKeys.emplace_back(nKeySize, 0);
    aabyKeys.emplace_back(nKeySize, 0xFF);
    for (const eLIMIT eLimit : {eLIMIT::Lowest, eLIMIT::Highest}) {
        bAttempt([&] {
            CLastItemKeyBTree clPosition(nKeySize);
            int64_t llRecord = 0;
            if (!clTree.__xbReadLimit(nullptr, &llRecord, &clPosition, eLimit)) return;
            const eNEIGHBOUR eWay = eLimit == eLIMIT::Lowest ? eNEIGHBOUR::Next : eNEIGHBOUR::Previous;
            for (int nSteps = 0; nSteps < MaxSteps && clTree.__xbReadNeighbour(nullptr, &llRecord, &clPosition, eWay);
                 ++nSteps) {
                // Reached after the fourth neighbour is read, so a shorter tree skips it.
                if (nSteps == 3) clTree.xnGetPosition(nullptr, &clPosition, _eVPRECISION::High);
            }
            clTree.xbReadHere(nullptr, &llRecord, &clPosition);
        });
    }
    for (const auto& abyKey : aabyKeys) {
        bAttempt([&] {
            int64_t llRecord = 0;
            clTree.xbSearch(nullptr, &llRecord, abyKey.data(), eNEIGHBOUR::Next);
            CLastItemKeyBTree clPosition(nKeySize);
            for (const bool bForward : {true, false}) {
                // Searches on the first half of the key only, 4 bytes of 8. The same position
                // object serves both directions and then the exact search.
                clTree.xbSearch(nullptr, &llRecord, &clPosition, abyKey.data(), nKeySize / 2, false, bForward);
                clTree.__xbReadNeighbour(nullptr, &llRecord, &clPosition, eNEIGHBOUR::Next, 3, true);
                clTree.xnGetPosition(nullptr, &clPosition, _eVPRECISION::Low);
            }
            clTree.xbSearchExact(nullptr, &llRecord, &clPosition, abyKey.data(), 1);
            // One end stays at the first sample while the other runs through the list, so the
            // first pass gives the same key twice.
            clTree.xbGetStatistic(nullptr, nullptr, nullptr, nullptr, nullptr, aabyKeys.front().data(), nKeySize,
                                  abyKey.data(), nKeySize);
        });
    }
    for (const int32_t nThousandths : {0, 333, 1000}) {
        bAttempt([&] {
            CLastItemKeyBTree clPosition(nKeySize);
            int64_t llRecord = 0;
            clTree.xSetPosition(nullptr, &llRecord, &clPosition, nThousandths, _eVPRECISION::Low);
            clTree.xnGetPosition(nullptr, &clPosition, _eVPRECISION::High);
        });
    }
    bAttempt([&] {
        stBTreeStatistic stStatistic;
        int32_t nMode = 0;
        clTree.xCalculateStatistic(nullptr, &stStatistic, &nMode);
    });
    bAttempt([&] { clTree.xCheckLinks(); });
}

/// A change on a tree that may be damaged: it reads all that it needs, and must refuse what it cannot trust.
inline void ChangeTree(CFileNdx& clFile, CBTree& clTree, int64_t oTree, bool bDescending) {
    if (!bAttempt([&] { clTree.xOpen(nullptr, &clFile, clFile.pclGetBuffer(), oTree, false, bDescending); })) return;
    bAttempt([&] {
        // The insertion and both deletions belong to one change.
        clFile.xInChange(nullptr, [&] {
            const std::vector<uint8_t> abyKey(clTree.wGetKeySize(), 'k');
            clTree.xInsert(nullptr, abyKey.data(), 7);
            // Takes out the very pair just inserted.
            clTree.xbDeleteIfPresent(nullptr, abyKey.data(), 7);
            std::vector<uint8_t> abyFirst;
            int64_t llFirst = 0;
            // The key is copied out and the cursor ends with this statement, before the deletion
            // alters the tree. If nothing is found, abyFirst stays empty and nothing is deleted.
            if (CBTree::stCursor stAt; clTree.xbSeek(nullptr, &stAt, stKeyProbe::Start())) {
                abyFirst.assign(stAt.pbyGetKey(), stAt.pbyGetKey() + clTree.wGetKeySize());
                llFirst = stAt.llGetRecord();
            }
            if (!abyFirst.empty()) clTree.xDelete(nullptr, abyFirst.data(), llFirst);
        });
    });
}

}  // namespace fuzz
