// What the browses, the searches and the loops of the language have in common.
#pragma once

#include "access/DataAccess.h"
#include "context/Command.h"
#include "values/Any.h"

constexpr bool bStartsBrowse(ePARSEDIRECTION eDirection) {
    return eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last;
}

constexpr ePARSEDIRECTION eOnwardFrom(ePARSEDIRECTION eDirection) {
    if (!bStartsBrowse(eDirection)) return eDirection;
    return eDirection == ePARSEDIRECTION::First ? ePARSEDIRECTION::Next : ePARSEDIRECTION::Previous;
}

inline constexpr uint32_t dwOnwardOptions = opt::LockMask | opt::Distinct | opt::LoopStart | opt::NotLocking;

/// The program's options, checked and without their default mark.
inline uint32_t xdwBrowseOptions(uint32_t dwOptions, ePARSEDIRECTION eDirection) {
    constexpr uint32_t dwStarting = opt::LockMask | opt::NoRefresh | opt::KeepFilter | opt::LoopStart | opt::NotLocking;
    dwOptions &= ~opt::Default;
    if (bStartsBrowse(eDirection))
        xCheckOptions(dwOptions, dwStarting, 34);
    else
        xCheckOptions(dwOptions, dwOnwardOptions, 35);
    return dwOptions;
}

inline uint32_t xdwSearchOptions(uint32_t dwOptions) {
    dwOptions &= ~opt::Default;
    if (dwOptions & opt::Identical) dwOptions &= ~(opt::Identical | opt::Generic);
    xCheckOptions(dwOptions,
                  opt::LockMask | opt::Generic | opt::NoRefresh | opt::KeepFilter | opt::LimitParsing | opt::NotLocking,
                  32);
    return dwOptions;
}

/// Of a search: stand on the first record that matches rather than on the last.
inline constexpr uint32_t dwFirstMatch = 0x2;

/// Starts or ends the access's active search as a move in that direction does, and undoes that unless it is kept.
class CActiveSearchChange {
public:
    CActiveSearchChange(CDataAccess& clAccess, ePARSEDIRECTION eDirection, bool bActive)
        : m_pclAccess(&clAccess), m_bFormer(clAccess.vbSetActiveKLSearch(eDirection, bActive)) {}
    CActiveSearchChange(const CActiveSearchChange&) = delete;
    ~CActiveSearchChange() {
        if (m_pclAccess) m_pclAccess->vSetActiveKLSearch(m_bFormer);
    }

    void Keep() { m_pclAccess = nullptr; }

private:
    CDataAccess* m_pclAccess;
    bool m_bFormer;
};

/// A search by value, with checked options. Every key begins with the empty value, so that generic search is a browse.
inline void xSearchValue(CDataAccess& clAccess, const char* pszItem, const CAny& clValue, uint32_t dwOptions,
                         ePARSEDIRECTION eEnd) {
    uint32_t dwSize = 0;
    const bool bBrowse = (dwOptions & opt::Generic) && clValue.nGetUtilDataSize(&dwSize) == result::Ok && dwSize == 0;
    CActiveSearchChange clSearch(clAccess, eEnd, !bBrowse);
    dwOptions |= opt::FromProgram;
    if (bBrowse)
        clAccess.xVLitxxx(pszItem, eEnd, 1, dwOptions & ~opt::Generic);
    else
        clAccess.xVRecherche(pszItem, &clValue, dwOptions | (eEnd == ePARSEDIRECTION::First ? dwFirstMatch : 0));
    clSearch.Keep();
}
