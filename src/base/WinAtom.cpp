#include "base/WinAtom.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct STAtom {
    int nReferences;
    uint16_t wId;
    std::string sName;
};

constinit std::vector<STAtom> gastAtoms;
uint16_t gwLastId = 0;

auto itFindName(const char* pszName) {
    return std::ranges::find_if(gastAtoms,
                                [&](const STAtom& st) { return strcasecmp(st.sName.c_str(), pszName) == 0; });
}

auto itFindId(uint16_t wAtom) {
    return std::ranges::find(gastAtoms, wAtom, &STAtom::wId);
}

}  // namespace

uint16_t AddAtom(const char* pszName) {
    if (!pszName) return 0;
    if (const auto it = itFindName(pszName); it != gastAtoms.end()) {
        ++it->nReferences;
        return it->wId;
    }
    if (gwLastId == UINT16_MAX) return 0;
    gastAtoms.push_back({1, ++gwLastId, pszName});
    return gwLastId;
}

uint16_t DeleteAtom(uint16_t wAtom) {
    const auto it = itFindId(wAtom);
    if (it == gastAtoms.end()) return wAtom;
    if (--it->nReferences == 0) gastAtoms.erase(it);
    return 0;
}

uint16_t FindAtom(const char* pszName) {
    const auto it = pszName ? itFindName(pszName) : gastAtoms.end();
    return it == gastAtoms.end() ? 0 : it->wId;
}

unsigned GetAtomName(uint16_t wAtom, char* pOut, int nSize) {
    const auto it = itFindId(wAtom);
    if (it == gastAtoms.end() || nSize <= 0) return 0;
    const size_t nLength = it->sName.copy(pOut, nSize);
    std::fill(pOut + nLength, pOut + nSize, '\0');
    return static_cast<unsigned>(nLength);
}
