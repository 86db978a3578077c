#include "base/HashTableBounce.h"

#include "base/StringFunctions.h"

namespace {

const char* pszKey(const void* pKey) {
    return static_cast<const char*>(pKey);
}

const void** ppConstKey(void** ppKey) {
    return const_cast<const void**>(ppKey);
}

}  // namespace

CHashTableBounce::CHashTableBounce(uint32_t nSize, PFNCompare pfnCompare, PFNHash pfnHash)
    : m_clTable(nSize, pfnCompare, pfnHash) {}

CHashTableBounce::~CHashTableBounce() = default;

void CHashTableBounce::SetCmp(PFNCompare pfnCompare) {
    m_clTable.SetCmp(pfnCompare);
}

void CHashTableBounce::SetHashVal(PFNHash pfnHash) {
    m_clTable.SetHashVal(pfnHash);
}

CHashTableBounce::PFNCompare CHashTableBounce::pfGetCmp() const {
    return m_clTable.pfGetCmp();
}

CHashTableBounce::PFNHash CHashTableBounce::pfGetHashVal() const {
    return m_clTable.pfGetHashVal();
}

uint32_t CHashTableBounce::dwGetNumElement() const {
    return m_clTable.dwGetNumElement();
}

void CHashTableBounce::xAddElement(const void* pKey, void* pValue) {
    m_clTable.xAllocate();
    if (m_clTable.bIsFull()) __xGrow();
    m_clTable.Store(pKey, pValue);
}

bool CHashTableBounce::xbDeleteElement(const void* pKey, void** ppValue, void** ppKey) {
    if (!m_clTable.bRemove(m_clTable.nFind(pKey), ppValue, ppConstKey(ppKey))) return false;
    if (m_clTable.bShouldReduce()) __xReduce();
    return true;
}

void CHashTableBounce::xDeleteAll() {
    m_clTable.xDeleteAll();
}

bool CHashTableBounce::bGetElement(const void* pKey, void** ppValue, void** ppKey) const {
    return m_clTable.bGetElement(pKey, ppValue, ppConstKey(ppKey));
}

void* CHashTableBounce::pGetElement(const void* pKey) const {
    return m_clTable.pGetElement(pKey);
}

bool CHashTableBounce::bParseTable(uint32_t* pnPos, bool bDelete, void** ppValue, void** ppKey) {
    return m_clTable.bParseTable(pnPos, bDelete, ppValue, ppConstKey(ppKey));
}

void CHashTableBounce::StopParsing() {
    m_clTable.StopParsing();
}

bool CHashTableBounce::bParseSetElement(uint32_t nPos, void* pValue, void** ppOldValue) {
    return m_clTable.bParseSetElement(nPos, pValue, ppOldValue);
}

bool CHashTableBounce::bParseSetKey(uint32_t nPos, const void* pKey, void** ppOldKey) {
    return m_clTable.bParseSetKey(nPos, pKey, ppConstKey(ppOldKey));
}

void CHashTableBounce::__xGrow() {
    m_clTable.xEnlarge();
    __RehashElement();
}

void CHashTableBounce::__xReduce() {
    const int nIndex = hashtable::nReducedPrimeIndex(m_clTable.m_nPrimeIndex, m_clTable.dwGetNumElement());
    __Compact(g__ToutPretToutChaud[nIndex] / 2);
    m_clTable.Shrink(nIndex);
    __RehashElement();
}

void CHashTableBounce::__RehashElement() {
    m_clTable.Rehash();
}

void CHashTableBounce::__Compact(uint32_t nSize) {
    m_clTable.Compact(nSize);
}

uint32_t CHashTableBounce::dwStringHashVal(const void* pKey) {
    return hashtable::dwSumOfBytes(pszKey(pKey));
}

int CHashTableBounce::nStringCompare(const void* pFirst, const void* pSecond) {
    return std::strcmp(pszKey(pFirst), pszKey(pSecond));
}

uint32_t CHashTableBounce::dwStringIHashVal(const void* pKey) {
    return hashtable::dwSumOfUpperBytes(pszKey(pKey));
}

int CHashTableBounce::nStringICompare(const void* pFirst, const void* pSecond) {
    // strcasecmp would follow the host's locale, and could then disagree with the hash.
    for (const char *pA = pszKey(pFirst), *pB = pszKey(pSecond);; ++pA, ++pB) {
        const int nDifference = static_cast<uint8_t>(cAsciiUpper(*pA)) - static_cast<uint8_t>(cAsciiUpper(*pB));
        if (nDifference != 0 || *pA == '\0') return nDifference;
    }
}

uint32_t CHashTableBounce::dwStringLogiqueHashVal(const void* pKey) {
    return hashtable::dwSumOfBytes(pszKey(pKey), [](char c) {
        STR_nMapCharIgnoreCaseAccent(&c, c);
        return c;
    });
}

int CHashTableBounce::nStringLogiqueCompare(const void* pFirst, const void* pSecond) {
    return STR_nCmpLogiqueAnsiFast(pszKey(pFirst), pszKey(pSecond));
}

uint32_t CHashTableBounce::dwPtrHashVal(const void* pKey) {
    return dwTemplatePtrHashVal(pKey);
}

int CHashTableBounce::nPtrCompare(const void* pFirst, const void* pSecond) {
    return nTemplatePtrCompare(pFirst, pSecond);
}
