#pragma once

#include <vector>

#include "index/BTree.h"
#include "index/FTDesc.h"
#include "index/FTTokenizer.h"
#include "index/ReindexArray.h"

class CTableDesc;

/// Sorts the entries (word, record number, weight) of a full-text index for its bulk build.
class CFTReindexArray : public CReindexArray {
public:
    explicit CFTReindexArray(bool bHugeFile) : CReindexArray(bHugeFile, FTKeySize, CKeyOrder(), true) {}
};

/// An inverted index: a weighted tree in the full-text file, with one entry per word and record.
///
/// The caller holds its table's section. Each operation opens its own pass on the file, which outlives the index.
class CFTIndex {
public:
    /// Copies the description.
    explicit CFTIndex(const CFTDesc* pclDesc) : m_clDesc(*pclDesc), m_clTokenizer(*pclDesc) {}

    const char* pszGetName() const { return m_clDesc.pszGetName(); }
    uint32_t nGetId() const { return m_clDesc.nGetId(); }
    /// The ranks of the indexed items in the file's description. Throws err::ItemUnknown for one that it lacks.
    const std::vector<uint32_t>& xanGetItems(const CTableDesc& clTableDesc);

    int64_t xoCreate(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer* pclBuffer);
    void xOpen(const CFileUser& clUser, CFileNdx* pclFile, CRZBuffer* pclBuffer, int64_t oOffset);

    // A change that fails leaves the index as it was or, if that fails too, marked for a rebuild. Entries that are
    // absent are not missed.
    void xAddRecord(const CFileUser& clUser, int64_t llRecord, const CFTIndexValues& clValues);
    void xDeleteRecord(const CFileUser& clUser, int64_t llRecord, const CFTIndexValues& clValues);
    void xModifyRecord(const CFileUser& clUser, int64_t llRecord, const CFTIndexValues& clOld,
                       const CFTIndexValues& clNew);

    /// Throws err::IndexDamaged, or the error of a node that cannot be read, when the tree does not hold together.
    void xCheckLinks(const CFileUser& clUser);

    /// The words of a query as this index cuts them.
    FTWords xGetQueryWords(const char* pszQuery) const { return m_clTokenizer.xGetQueryWords(pszQuery); }
    /// The records that hold every word of the query: by decreasing sum of weights, then by number.
    std::vector<int64_t> xallSearch(const CFileUser& clUser, const char* pszQuery) {
        return xallSearch(clUser, xGetQueryWords(pszQuery));
    }
    std::vector<int64_t> xallSearch(const CFileUser& clUser, const FTWords& mapWords);
    /// Whether values hold every one of the words, as a record must to be found by xallSearch.
    bool xbHoldsEveryWord(const FTWords& mapWanted, const CFTIndexValues& clValues) const;

    // The bulk build, which needs neither xoCreate nor xOpen and leaves the index open.
    /// Adds the entries of one record, whose values the table gathers as it does for xAddRecord.
    void xBuildFTIndex(CFTReindexArray* pclArray, int64_t llRecord, const CFTIndexValues& clValues) const;
    void xReindexStart(stReindexInfo* pstInfo, CFileNdx* pclFile, uint32_t nFillRate);
    void xReindexInsert(stReindexInfo* pstInfo, const void* pKey, int64_t llRecord, int64_t llWeight) {
        m_clTree.xReindexInsert(pstInfo, pKey, llRecord, llWeight);
    }
    int64_t xoReindexEnd(stReindexInfo* pstInfo) { return m_clTree.xoReindexEnd(pstInfo); }

private:
    void xReplaceWords(const CFileUser& clUser, int64_t llRecord, const FTWords& mapOld, const FTWords& mapNew);

    CFTDesc m_clDesc;
    CFTTokenizer m_clTokenizer;
    CBTree m_clTree{nullptr, false, true};
    CFileNdx* m_pclFile = nullptr;
    std::vector<uint32_t> m_anItems;
};
