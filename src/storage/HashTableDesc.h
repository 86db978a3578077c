#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CContext;
class CHashTableBounce;
class CTableDesc;
class CTableManager;
class ICopyContextInfo;

/// The descriptions that a table manager keeps, by name with case and accents ignored. Each entry holds one reference
/// on its description. The manager's critical section guards it.
class CHashTableDesc {
public:
    enum class eTABLEDESCORIGINE : int32_t {
        Any = 0,
        Analysis = 1,
        AnalysisNotKept = 2,  ///< becomes Analysis when it is kept
        Declared = 3,         ///< by the program, or read from a data file
    };

    struct stEntry {
        eTABLEDESCORIGINE eOrigin;
        uint32_t nUses;
        std::string sName;
        CTableDesc* pclDesc;
    };

    explicit CHashTableDesc(CTableManager* pclManager) : m_pclManager(pclManager) {}
    ~CHashTableDesc();
    CHashTableDesc(const CHashTableDesc&) = delete;
    CHashTableDesc& operator=(const CHashTableDesc&) = delete;

    /// Makes an entry with one use; a name that has one only gains a use.
    void xKeepDescription(CTableDesc* pclDesc, const char* pszName, eTABLEDESCORIGINE eOrigin);
    /// The entry lasts until it is removed.
    bool bGetElement(const char* pszName, eTABLEDESCORIGINE eOrigin, const stEntry** ppstEntry = nullptr) const;
    /// Null when the name has no entry. Adds no reference.
    CTableDesc* pclGetTableDesc(const char* pszName, eTABLEDESCORIGINE* peOrigin = nullptr) const;

    /// Ends one use of the entry of the name's original, and tells whether it did; the last use removes the entry. A
    /// declared entry must hold `pclDesc` or a dynamic description, and keeps its last use with `bKeepDeclared`.
    bool bReleaseTableDesc(const CTableDesc* pclDesc, const char* pszName, bool bKeepDeclared);
    /// Removes a declared entry, if there is one. Throws err::DescriptionInUse when it has several uses.
    void xCancelDescription(const char* pszName);
    /// False for a name that is in use, or that has no declared entry.
    bool bCancelDescription(const char* pszName);
    void FreeAllExternalTableDesc();

    uint32_t nGetCount(eTABLEDESCORIGINE eOrigin = eTABLEDESCORIGINE::Any) const;
    /// A copy of the entries of an origin, in the order in which they were made. It holds no references.
    std::vector<stEntry> astGetEntries(eTABLEDESCORIGINE eOrigin = eTABLEDESCORIGINE::Any) const;

    /// Takes the source's entries, which share their descriptions with it.
    void vxCopyContext(CContext* pclContext, const CHashTableDesc* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);

private:
    struct stRankedEntry : stEntry {
        uint64_t ullRank;
    };
    using Entries = std::map<std::string, stRankedEntry>;

    Entries::iterator __itRemove(Entries::iterator itEntry);

    CTableManager* m_pclManager;
    Entries m_mapEntries;
    uint64_t m_ullNextRank = 0;
};
