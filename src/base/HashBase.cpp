#include "base/HashBase.h"

#include <algorithm>
#include <new>

#include "base/TemplateHashTable.h"
#include "base/XMalloc.h"
#include "base/XMath.h"

namespace {

constexpr int SmallestShrunkSize = 43;

struct stPair {
    void* pKey;
    void* pValue;
};

const stPair& stCurrent(const CListeDeBuffer& clBucket) {
    return *static_cast<const stPair*>(clBucket.pCourant());
}

void Give(const stPair& stFound, void** ppValue, void** ppKey) {
    if (ppValue) *ppValue = stFound.pValue;
    if (ppKey) *ppKey = stFound.pKey;
}

int nPrimeFrom(int n) {
    while (!CXMath::bEstPremier(n)) ++n;
    return n;
}

/// The vector must never reallocate: a copied list is only a position.
std::vector<CListeDeBuffer> xaclNewBuckets(int nBuckets) {
    std::vector<CListeDeBuffer> aclBuckets;
    try {
        aclBuckets.reserve(std::max(nBuckets, 0));
    } catch (const std::bad_alloc&) {
        throw CXExceptionMemory();
    }
    for (int i = 0; i < nBuckets; ++i) aclBuckets.emplace_back(static_cast<int>(sizeof(stPair)));
    return aclBuckets;
}

}  // namespace

CHashBase::CHashBase(int nBuckets) : m_aclBuckets(xaclNewBuckets(nBuckets)) {}

void CHashBase::SetNiveau(int nUpper, int nLower) {
    m_nUpperLoad = nUpper;
    m_nLowerLoad = nLower;
}

uint32_t CHashBase::dwHashVal(void* pKey) const {
    return m_aclBuckets.empty() ? 0 : dwVHashVal(pKey) % nTaille();
}

void CHashBase::Ajoute(void* pKey, void* pValue) {
    if (m_aclBuckets.empty()) RedimensionneTable(1);
    const stPair stNew{pKey, pValue};
    m_aclBuckets[dwHashVal(pKey)].Ajoute(&stNew, true);
    ++m_nNbElement;
}

void CHashBase::AjouteDYN(void* pKey, void* pValue) {
    if (m_nNbElement >= int64_t{nTaille()} * m_nUpperLoad) RedimensionneTable(nPrimeFrom(2 * nTaille()));
    Ajoute(pKey, pValue);
}

bool CHashBase::bFind(CListeDeBuffer& clBucket, void* pKey, void** ppValue, void** ppKey) const {
    for (const void* pPair = clBucket.pVaSurNumero(0); pPair; pPair = clBucket.pVaSuivant()) {
        if (!bCleEgales(stCurrent(clBucket).pKey, pKey)) continue;
        Give(stCurrent(clBucket), ppValue, ppKey);
        return true;
    }
    return false;
}

bool CHashBase::bRecherche(void* pKey, void** ppValue, void** ppKey) {
    return !bEstVide() && bFind(m_aclBuckets[dwHashVal(pKey)], pKey, ppValue, ppKey);
}

bool CHashBase::bRechercheConst(void* pKey, void** ppValue, void** ppKey) const {
    if (bEstVide()) return false;
    CListeDeBuffer clPosition(m_aclBuckets[dwHashVal(pKey)]);
    return bFind(clPosition, pKey, ppValue, ppKey);
}

bool CHashBase::bSupprime(void* pKey) {
    if (!bRecherche(pKey, nullptr)) return false;
    m_aclBuckets[dwHashVal(pKey)].SupprimeCourant();
    --m_nNbElement;
    return true;
}

bool CHashBase::bSupprimeDYN(void* pKey) {
    if (!bSupprime(pKey)) return false;
    if (m_nNbElement < int64_t{nTaille()} * m_nLowerLoad)
        RedimensionneTable(std::max(nPrimeFrom(nTaille() / 2), SmallestShrunkSize));
    return true;
}

bool CHashBase::SupprimeCourant(int* pnBucket, void** ppValue, void** ppKey) {
    for (; *pnBucket < nTaille(); ++*pnBucket) {
        CListeDeBuffer& clBucket = m_aclBuckets[*pnBucket];
        if (!clBucket.pVaSurNumero(0)) continue;
        Give(stCurrent(clBucket), ppValue, ppKey);
        clBucket.SupprimeCourant();
        --m_nNbElement;
        return true;
    }
    if (ppValue) *ppValue = nullptr;
    return false;
}

void CHashBase::SupprimeTout() {
    for (CListeDeBuffer& clBucket : m_aclBuckets) clBucket.SupprimeTout();
    m_nNbElement = 0;
}

void CHashBase::RedimensionneTable(int nBuckets) {
    if (nBuckets <= 0 || nBuckets == nTaille()) return;
    // The old buckets stay whole until the new ones are, so that a lack of memory loses nothing.
    std::vector<CListeDeBuffer> aclNew = xaclNewBuckets(nBuckets);
    for (CListeDeBuffer& clOld : m_aclBuckets)
        for (const void* pPair = clOld.pVaSurNumero(0); pPair; pPair = clOld.pVaSuivant())
            aclNew[dwVHashVal(stCurrent(clOld).pKey) % nBuckets].Ajoute(pPair, true);
    m_aclBuckets.swap(aclNew);
}

uint32_t dwHashValT(const char* pszText) {
    return hashtable::dwSumOfBytes(pszText);
}

uint32_t dwHashValTi(const char* pszText) {
    return hashtable::dwSumOfUpperBytes(pszText);
}
