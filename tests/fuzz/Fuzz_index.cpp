// An index file: its directory, the anchors of its trees, their nodes and its free blocks. Each tree is read in every
// way that a table reads a key, checked, and then changed, which must refuse what it cannot trust.
#include "FuzzTrees.h"

namespace {

struct stKey {
    uint32_t nSize;
    bool bDescending;
    uint32_t nEntries;
};
// A key of several levels with duplicates, and a small descending one.
constexpr stKey astKeys[] = {{8, false, 800}, {4, true, 40}};
constexpr uint32_t nTrees = std::size(astKeys);

std::string sKeyOf(uint32_t nValue, uint32_t nSize) {
    std::string sKey(nSize, '\0');
    for (uint32_t nByte = 0; nByte < std::min(nSize, 4u); ++nByte)
        sKey[nSize - 1 - nByte] = static_cast<char>(nValue >> (8 * nByte));
    return sKey;
}

const std::vector<uint8_t>& abySoundIndex() {
    static const std::vector<uint8_t> s_abyFile = [] {
        const std::string sPath = fuzz::sPathOf("sound.ndx");
        {
            CFileNdx clFile(nTrees);
            clFile.xOpen(sPath.c_str(), "", "", false, eBUFFER_CRYPTMETHOD::None, eBUFFER_PACKMETHOD::None,
                         eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
            for (uint32_t nTree = 0; nTree < nTrees; ++nTree) {
                const stKey& stIt = astKeys[nTree];
                CBTree clTree(nullptr, stIt.bDescending);
                clFile.SetBTreeOffset(nTree, clTree.xoCreate(nullptr, &clFile, clFile.pclGetBuffer(), stIt.nSize, false,
                                                             stIt.bDescending));
                clFile.xInChange(nullptr, [&] {
                    for (uint32_t n = 1; n <= stIt.nEntries; ++n)
                        clTree.xInsert(nullptr, sKeyOf(n % 500, stIt.nSize).data(), n);
                    // A leaf emptied by deletions goes back to the free blocks.
                    for (uint32_t n = 1; n <= stIt.nEntries / 3; ++n)
                        clTree.xDelete(nullptr, sKeyOf(n % 500, stIt.nSize).data(), n);
                    stBTreeStatistic stStatistic;
                    int32_t nMode = 0;
                    clTree.xCalculateStatistic(nullptr, &stStatistic, &nMode);
                    clTree.xWriteStatistic(nullptr, &stStatistic, nMode);
                });
            }
        }
        return fuzz::abyReadFile(sPath);
    }();
    return s_abyFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const std::string sPath =
        fuzz::sWriteEdited("thing.ndx", abySoundIndex(), {pbyData, nSize}, fuzz::SetIndexChecksums);
    CFileNdx clFile(nTrees);
    if (!fuzz::bAttempt([&] {
            clFile.xOpen(sPath.c_str(), "", "", false, eBUFFER_CRYPTMETHOD::None, eBUFFER_PACKMETHOD::None,
                         eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);
        }))
        return 0;
    for (uint32_t nTree = 0; nTree < nTrees; ++nTree) {
        int64_t oTree = CFileNdx::NoTree;
        if (!fuzz::bAttempt([&] { oTree = clFile.oGetBTreeOffset(nTree); }) || oTree == CFileNdx::NoTree) continue;
        {
            CBTree clTree(nullptr, astKeys[nTree].bDescending);
            fuzz::ReadTree(clFile, clTree, oTree, astKeys[nTree].bDescending);
        }
        CBTree clTree(nullptr, astKeys[nTree].bDescending);
        fuzz::ChangeTree(clFile, clTree, oTree, astKeys[nTree].bDescending);
    }
    return 0;
}
