/*
 * Keeps an unsorted array of entries that grows by a fixed step and is searched from the start,
 * ignoring case. Adding, reading and deleting all go through __pstFind, and the refusal of a known
 * name keeps each name unique. An entry owns its copy of the name but merely points to the buffer.
 * Growing and deleting move entries, so a pointer to one must not be kept across either.
 */
#include "component/VXTabAssociation.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

struct CVXTabAssociation::stEntry {
    char* pszFile;
    void* pBuffer;
    unsigned nSize;
};

// A step of 0 would let _bGrow succeed without adding room, and bAssociate would then write past
// the block.
CVXTabAssociation::CVXTabAssociation(unsigned nGrowthStep) : m_nGrowthStep(std::max(nGrowthStep, 1u)) {}

CVXTabAssociation::~CVXTabAssociation() {
    for (unsigned i = 0; i < m_nCount; ++i) std::free(m_astEntries[i].pszFile);
    std::free(m_astEntries);
}

bool CVXTabAssociation::bAssociate(const char* pszFile, void* pBuffer, unsigned nSize) {
    if (!pszFile || __pstFind(pszFile)) return false;
    // Room is made before the name is copied, so a failure here leaves no copy to free.
    if (m_nCount == m_nCapacity && !_bGrow()) return false;
    char* const pszCopy = strdup(pszFile);
    if (!pszCopy) return false;
    m_astEntries[m_nCount++] = {pszCopy, pBuffer, nSize};
    return true;
}

bool CVXTabAssociation::bGetAssociation(const char* pszFile, void** ppBuffer, unsigned* pnSize) const {
    const stEntry* const pstEntry = __pstFind(pszFile);
    if (ppBuffer) *ppBuffer = pstEntry ? pstEntry->pBuffer : nullptr;
    if (pnSize) *pnSize = pstEntry ? pstEntry->nSize : 0;
    return pstEntry != nullptr;
}

bool CVXTabAssociation::bDeleteAssociation(const char* pszFile) {
    stEntry* const pstEntry = __pstFind(pszFile);
    if (!pstEntry) return false;
    std::free(pstEntry->pszFile);
    // Closes the gap and keeps the order. For the last entry the range is empty, and lowering the
    // count is enough.
    std::copy(pstEntry + 1, m_astEntries + m_nCount, pstEntry);
    --m_nCount;
    return true;
}

bool CVXTabAssociation::_bGrow() {
    const unsigned nCapacity = m_nCapacity + m_nGrowthStep;
    void* const pBlock = std::realloc(m_astEntries, nCapacity * sizeof(stEntry));
    if (!pBlock) return false;
    // Stored after the test, because a failed `realloc` leaves the old block valid.
    m_astEntries = static_cast<stEntry*>(pBlock);
    m_nCapacity = nCapacity;
    return true;
}

CVXTabAssociation::stEntry* CVXTabAssociation::__pstFind(const char* pszFile) const {
    for (unsigned i = 0; pszFile && i < m_nCount; ++i)
        if (strcasecmp(m_astEntries[i].pszFile, pszFile) == 0) return &m_astEntries[i];
    return nullptr;
}
