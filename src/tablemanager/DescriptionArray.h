// The options of the list commands, and the enumeration of a context's files.
#pragma once

#include "analysis/Analysis.h"
#include "tablemanager/TableManager.h"

namespace listopt {
inline constexpr uint32_t DetailAsTruth = 0x1;  ///< the context makes it Detail
inline constexpr uint32_t Item = 0x2;           ///< neither a key nor a memo
inline constexpr uint32_t Key = 0x4;
inline constexpr uint32_t CompositeKey = 0x8;
inline constexpr uint32_t Memo = 0x10;
inline constexpr uint32_t All = 0x20;  ///< of files and connections: the program's own too
inline constexpr uint32_t Sorted = 0x40;
inline constexpr uint32_t Detail = 0x80;
inline constexpr uint32_t Normal = 0x100;
inline constexpr uint32_t Table = 0x200;
inline constexpr uint32_t View = 0x400;
inline constexpr uint32_t SystemTable = 0x800;
inline constexpr uint32_t StoredProcedure = 0x1000;
inline constexpr uint32_t DetailPlus = 0x2000;
inline constexpr uint32_t LogicalOrder = 0x4000;
inline constexpr uint32_t OriginalItem = 0x8000;
inline constexpr uint32_t Opened = 0x10000;
inline constexpr uint32_t Collection = 0x20000;
inline constexpr uint32_t WithIdentifiers = 0x80000000;  ///< of a server's tables and links
}  // namespace listopt

/// Owns one of the table manager's arrays of descriptions.
class CDescriptionArray {
public:
    explicit CDescriptionArray(CTableManager& clManager) : m_clManager(clManager) {}
    /// The files of a group or, for null, all that the context knows.
    CDescriptionArray(CTableManager& clManager, CRZDInfoGroupe* pclGroup, bool bWithoutServers, uint32_t dwOptions = 0)
        : CDescriptionArray(clManager) {
        if (pclGroup)
            clManager.xMakeTableOfGroupDescriptionArray(pclGroup, &m_nCount, &m_pstArray, dwOptions, bWithoutServers);
        else
            clManager.xMakeTableDescriptionArray(dwOptions | listopt::All, &m_nCount, &m_pstArray, bWithoutServers);
        m_nDescriptions = m_nCount;
    }
    CDescriptionArray(const CDescriptionArray&) = delete;
    CDescriptionArray& operator=(const CDescriptionArray&) = delete;
    ~CDescriptionArray() { m_clManager.FreeDescriptionArray(m_pstArray, m_nCount); }

    void xAddAliases(bool bWithoutServers) {
        m_clManager.xMakeAliasDescriptionArray(0, &m_pstArray, m_nCount, &m_nCount, bWithoutServers);
    }
    void xAddObjects(const CAnalysis& clAnalysis, eOBJECTLIST eKind, uint32_t dwOptions) {
        clAnalysis.xCompleteObjectList(eKind, dwOptions, &m_pstArray, m_nCount, &m_nCount, &m_clManager, true);
        m_nDescriptions = m_nCount;
    }

    const _stTABLEDESCRIPTION* begin() const { return m_pstArray; }
    const _stTABLEDESCRIPTION* end() const { return m_pstArray + m_nCount; }
    bool bIsAlias(const _stTABLEDESCRIPTION& stEntry) const { return &stEntry >= m_pstArray + m_nDescriptions; }

private:
    CTableManager& m_clManager;
    _stTABLEDESCRIPTION* m_pstArray = nullptr;
    uint32_t m_nCount = 0;
    uint32_t m_nDescriptions = 0;
};
