#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/UnicodeManager.h"
#include "index/BTree.h"
#include "items/LastItemKeyBTree.h"
#include "storage/FileNdx.h"
#include "support/TempFolder.h"

using Pair = std::pair<std::string, int64_t>;

/// Ignores the case of letters, and orders units by value, which is not the order of their bytes.
class CCaselessCollator final : public ICollator {
public:
    static uint16_t wFold(uint16_t wUnit) { return wUnit >= 'a' && wUnit <= 'z' ? wUnit - 32 : wUnit; }

    int32_t nCompare(const uint16_t* pFirst, int32_t nFirst, const uint16_t* pSecond, int32_t) override {
        for (int32_t n = 0; n < nFirst; ++n)
            if (const int32_t nDifference = wFold(pFirst[n]) - wFold(pSecond[n])) return nDifference;
        return 0;
    }
    void Release() override {}
};

/// A number as a key that sorts like it.
inline std::string sKeyOf(uint32_t nValue, uint32_t nSize = 4) {
    std::string sKey(nSize, '\0');
    for (uint32_t nByte = 0; nByte < std::min(nSize, 4u); ++nByte)
        sKey[nSize - 1 - nByte] = static_cast<char>(nValue >> (8 * nByte));
    return sKey;
}

struct stTreeSettings {
    uint32_t nKeySize = 4;
    ICollator* piCollator = nullptr;
    bool bDescending = false;
    bool bHuge = false;
    eBUFFER_CRYPTMETHOD eCrypt = eBUFFER_CRYPTMETHOD::None;
    bool bWeighted = false;
};

/// An index file with one tree: a new one, or another user's view of an existing one.
class CTestTree {
public:
    CTestTree(const std::string& sPath, const stTreeSettings& stSettings, bool bCreate = true)
        : clTree(stSettings.piCollator, stSettings.bDescending, stSettings.bWeighted), m_stSettings(stSettings) {
        clFile.xOpen(sPath.c_str(), "", "", stSettings.bHuge, stSettings.eCrypt, eBUFFER_PACKMETHOD::None,
                     eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock,
                     bCreate ? eCREATE::CreateAlways : eCREATE::OpenExisting);
        if (bCreate)
            clFile.SetBTreeOffset(0, clTree.xoCreate(nullptr, &clFile, clFile.pclGetBuffer(), stSettings.nKeySize,
                                                     false, stSettings.bDescending));
        else
            clTree.xOpen(nullptr, &clFile, clFile.pclGetBuffer(), clFile.oGetBTreeOffset(0), false,
                         stSettings.bDescending);
    }

    template <class Work>
    void InChange(Work fnWork) {
        clFile.xInChange(nullptr, fnWork);
    }
    /// Records 1 to `nCount`, each with its number as its key.
    void Fill(uint32_t nCount) {
        InChange([&] {
            for (uint32_t n = 1; n <= nCount; ++n) clTree.xInsert(nullptr, sKeyOf(n, m_stSettings.nKeySize).data(), n);
        });
    }
    std::vector<Pair> aContent() {
        const CVXFile::CReadScope clRead(clFile);
        std::vector<Pair> aPairs;
        CBTree::stCursor stAt;
        for (bool b = clTree.xbSeek(nullptr, &stAt, stKeyProbe::Start()); b; b = clTree.xbStep(nullptr, &stAt))
            aPairs.emplace_back(std::string(reinterpret_cast<const char*>(stAt.pbyGetKey()), m_stSettings.nKeySize),
                                stAt.llGetRecord());
        return aPairs;
    }
    int64_t llStep(CLastItemKeyBTree& clPosition, eNEIGHBOUR eNeighbour = eNEIGHBOUR::Next) {
        int64_t llRecord = 0;
        clTree.__xbReadNeighbour(nullptr, &llRecord, &clPosition, eNeighbour);
        return llRecord;
    }

    CFileNdx clFile{1};
    CBTree clTree;

private:
    stTreeSettings m_stSettings;
};
