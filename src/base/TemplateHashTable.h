#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/XMalloc.h"

namespace hashtable {

/// The numbers of buckets, each about twice the one before.
inline constexpr uint32_t Primes[] = {
    17,       53,       97,        193,       389,       769,       1543,       3079,       6151,      12289,
    24593,    49157,    98317,     196613,    393241,    786433,    1572869,    3145739,    6291469,   12582917,
    25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741, 3221225473, 4294967291};
inline constexpr uint32_t DefaultSize = 7;

/// The index in Primes for a new pool of that size.
int nFirstPrimeIndex(uint32_t nPoolSize);
/// The next index whose pool is larger than the present one. Throws CXExceptionMemory when there is none.
int xnGrownPrimeIndex(int nIndex, uint32_t nPoolSize);
/// The smaller index that suits that many elements.
int nReducedPrimeIndex(int nIndex, uint32_t nElements);

/// The sum of the signed bytes of a text, each mapped by `fold`; 0 for null.
template <class Fold>
uint32_t dwSumOfBytes(const char* pszText, Fold fold) {
    uint32_t dwSum = 0;
    for (; pszText && *pszText; ++pszText) dwSum += static_cast<signed char>(fold(*pszText));
    return dwSum;
}
uint32_t dwSumOfBytes(const char* pszText);
uint32_t dwSumOfUpperBytes(const char* pszText);

}  // namespace hashtable

/// Compare and hash a pointer, an integer or an enumerator by its value.
template <class K>
int nTemplatePtrCompare(K first, K second) {
    return first == second ? 0 : 1;
}

template <class K>
uint32_t dwTemplatePtrHashVal(K key) {
    uint64_t ullBits;
    if constexpr (std::is_pointer_v<K>)
        ullBits = reinterpret_cast<uintptr_t>(key);
    else
        ullBits = static_cast<uint64_t>(key);
    return static_cast<uint32_t>(ullBits ^ ullBits >> 32);
}

/// A hash table whose entries lie in one pool, chained by number. It looks for no duplicate key, frees nothing that a
/// key or value points to, and takes no lock. The `x` operations throw CXExceptionMemory. Output pointers may be null.
/// The address of a value is good until the next addition or removal. The pool and the chains of a table that is
/// made or emptied are taken from the heap at its first addition: many tables are made and thrown away empty.
template <class K, class V>
class CTemplateHashTable {
public:
    /// Zero when the keys are equal.
    using PFNCompare = int (*)(K, K);
    using PFNHash = uint32_t (*)(K);

    /// Keys that are C strings are compared as texts, others by value, unless the functions are given.
    CTemplateHashTable() : CTemplateHashTable(hashtable::DefaultSize) {}
    explicit CTemplateHashTable(uint32_t nSize) : CTemplateHashTable(nSize, nDefaultCompare, dwDefaultHash) {}
    CTemplateHashTable(uint32_t nSize, PFNCompare pfnCompare, PFNHash pfnHash)
        : m_pfnCompare(pfnCompare), m_pfnHash(pfnHash) {
        xInit(nSize);
    }
    CTemplateHashTable(const CTemplateHashTable&) = delete;
    CTemplateHashTable& operator=(const CTemplateHashTable&) = delete;
    virtual ~CTemplateHashTable() = default;

    /// Only while the table is empty.
    void SetCmp(PFNCompare pfnCompare) { m_pfnCompare = pfnCompare; }
    void SetHashVal(PFNHash pfnHash) { m_pfnHash = pfnHash; }
    PFNCompare pfGetCmp() const { return m_pfnCompare; }
    PFNHash pfGetHashVal() const { return m_pfnHash; }

    uint32_t dwGetNumElement() const { return m_nElements; }
    /// The sizes of the pool and of the chains, counted whether they are taken from the heap yet or not.
    uint32_t dwGetPoolSize() const { return m_nPoolSize; }
    uint32_t dwGetNumBucket() const { return hashtable::Primes[m_nPrimeIndex]; }

    /// Hides an entry with an equal key, which stays. Returns the stored value.
    V& xAddElement(K key, V value) {
        xAllocate();
        if (bIsFull()) {
            xEnlarge();
            Rehash();
        }
        return Store(std::move(key), std::move(value));
    }

    /// The value of a key, added as `V()` when absent.
    V& operator[](const K& key) {
        V* pValue = pFindElement(key);
        return pValue ? *pValue : xAddElement(key, V());
    }

    bool bGetElement(const K& key, V* pValue = nullptr, K* pKey = nullptr) const {
        return bReport(nFind(key), pValue, pKey);
    }
    /// The value, or `V()` when absent.
    V pGetElement(const K& key) const {
        const V* pValue = pFindElement(key);
        return pValue ? *pValue : V();
    }
    /// The address of the value, or null.
    const V* pFindElement(const K& key) const {
        const uint32_t n = nFind(key);
        return n ? &stAt(n).value : nullptr;
    }
    V* pFindElement(const K& key) { return const_cast<V*>(std::as_const(*this).pFindElement(key)); }

    bool xbDeleteElement(const K& key, V* pValue = nullptr, K* pKey = nullptr) {
        if (!bRemove(nFind(key), pValue, pKey)) return false;
        if (bShouldReduce()) {
            const int nIndex = hashtable::nReducedPrimeIndex(m_nPrimeIndex, m_nElements);
            Compact(hashtable::Primes[nIndex] / 2);
            Shrink(nIndex);
            Rehash();
        }
        return true;
    }

    /// Back to the default size, unless already empty.
    void xDeleteAll() {
        if (m_nElements > 0) xInit(hashtable::DefaultSize);
    }

    /// Walks the entries in pool order: start with `*pnPos` 0 and call until false, or end with StopParsing. Entries
    /// may be added and removed meanwhile; the table does not shrink during a walk.
    bool bParseTable(uint32_t* pnPos, bool bDelete, V* pValue, K* pKey = nullptr) {
        const uint32_t n = nAdvance(pnPos);
        return bDelete ? bRemove(n, pValue, pKey) : bReport(n, pValue, pKey);
    }
    /// The same, giving the address of each value.
    bool bParseTablePtr(uint32_t* pnPos, V** ppValue, K* pKey = nullptr) {
        const uint32_t n = nAdvance(pnPos);
        if (n == 0) return false;
        if (ppValue) *ppValue = &stAt(n).value;
        if (pKey) *pKey = stAt(n).key;
        return true;
    }
    void StopParsing() {
        if (m_nWalks > 0) --m_nWalks;
    }

    /// Replace the value or the key of the entry that a walk gave last. A new key must equal the old one.
    bool bParseSetElement(uint32_t nPos, V value, V* pOldValue = nullptr) {
        return bReplace(nPos, &_stELEMENT::value, std::move(value), pOldValue);
    }
    bool bParseSetKey(uint32_t nPos, K key, K* pOldKey = nullptr) {
        return bReplace(nPos, &_stELEMENT::key, std::move(key), pOldKey);
    }

    /// Calls `visit(key, value)` for each entry in pool order. It must not add or remove entries.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const _stELEMENT& stEntry : m_astPool)
            if (stEntry.nPrevious != Free) visit(stEntry.key, stEntry.value);
    }

private:
    friend class CHashTableBounce;  // makes virtual operations of the steps of growth and reduction

    static constexpr uint32_t Free = 0xFFFFFFFF;

    /// Entries are numbered from 1, and 0 ends a chain. Free entries are chained through nNext.
    struct _stELEMENT {
        K key{};
        V value{};
        uint32_t nPrevious = Free;
        uint32_t nNext = 0;
    };

    static constexpr bool bTextKeys = std::is_same_v<K, const char*> || std::is_same_v<K, char*>;

    static int nDefaultCompare(K first, K second) {
        if constexpr (bTextKeys)
            return std::strcmp(first, second);
        else
            return nTemplatePtrCompare(first, second);
    }

    static uint32_t dwDefaultHash(K key) {
        if constexpr (bTextKeys)
            return hashtable::dwSumOfBytes(key);
        else
            return dwTemplatePtrHashVal(key);
    }

    template <class T>
    static void xReserve(std::vector<T>& aItems, uint32_t nSize) {
        try {
            aItems.reserve(nSize);
        } catch (const std::bad_alloc&) {
            throw CXExceptionMemory();
        }
    }

    _stELEMENT& stAt(uint32_t n) { return m_astPool[n - 1]; }
    const _stELEMENT& stAt(uint32_t n) const { return m_astPool[n - 1]; }
    /// The entries that the pool holds now: none before the first addition.
    uint32_t nStored() const { return static_cast<uint32_t>(m_astPool.size()); }
    uint32_t nBucketOf(const K& key) const { return m_pfnHash(key) % static_cast<uint32_t>(m_anBuckets.size()); }
    bool bIsFull() const { return m_nFirstFree == 0; }
    bool bShouldReduce() const {
        return m_nWalks == 0 && m_nPrimeIndex > 0 && m_nElements < hashtable::Primes[m_nPrimeIndex - 1] / 4;
    }

    /// Plans a pool of `nSize` entries, which xAllocate takes.
    void xInit(uint32_t nSize) {
        std::vector<_stELEMENT>().swap(m_astPool);
        std::vector<uint32_t>().swap(m_anBuckets);
        m_nFirstFree = m_nElements = 0;
        m_nPrimeIndex = hashtable::nFirstPrimeIndex(nSize);
        m_nPoolSize = nSize;
    }

    /// The planned pool and chains, unless they are taken already.
    void xAllocate() {
        if (m_anBuckets.empty()) xExtend(m_nPrimeIndex, m_nPoolSize);
    }

    /// The chains are stale afterwards, as they are after Compact and Shrink: Rehash follows.
    void xEnlarge() {
        const int nIndex = hashtable::xnGrownPrimeIndex(m_nPrimeIndex, dwGetPoolSize());
        xExtend(nIndex, hashtable::Primes[nIndex] / 2);
    }

    void xExtend(int nIndex, uint32_t nSize) {
        xReserve(m_astPool, nSize);
        xReserve(m_anBuckets, hashtable::Primes[nIndex]);
        const uint32_t nOldSize = nStored();
        m_astPool.resize(nSize);
        m_anBuckets.resize(hashtable::Primes[nIndex]);
        m_nPrimeIndex = nIndex;
        m_nPoolSize = nSize;
        for (uint32_t n = nSize; n > nOldSize; --n) stAt(n).nNext = std::exchange(m_nFirstFree, n);
    }

    /// Moves every entry into the first `nSize` of the pool.
    void Compact(uint32_t nSize) {
        uint32_t nHole = 1;
        for (uint32_t n = nStored(); n > nSize; --n) {
            if (stAt(n).nPrevious == Free) continue;
            while (stAt(nHole).nPrevious != Free) ++nHole;
            std::swap(stAt(nHole), stAt(n));
        }
        m_nFirstFree = 0;
        for (uint32_t n = 1; n <= nSize; ++n)
            if (stAt(n).nPrevious == Free) stAt(n).nNext = std::exchange(m_nFirstFree, n);
    }

    void Shrink(int nIndex) {
        m_nPrimeIndex = nIndex;
        m_nPoolSize = hashtable::Primes[nIndex] / 2;
        m_astPool.resize(m_nPoolSize);
        m_astPool.shrink_to_fit();
        m_anBuckets.resize(hashtable::Primes[nIndex]);
        m_anBuckets.shrink_to_fit();
    }

    void Rehash() {
        m_anBuckets.assign(m_anBuckets.size(), 0);
        for (uint32_t n = 1; n <= nStored(); ++n)
            if (stAt(n).nPrevious != Free) Link(n);
    }

    void Link(uint32_t n) {
        _stELEMENT& stEntry = stAt(n);
        stEntry.nPrevious = 0;
        stEntry.nNext = std::exchange(m_anBuckets[nBucketOf(stEntry.key)], n);
        if (stEntry.nNext) stAt(stEntry.nNext).nPrevious = n;
    }

    V& Store(K key, V value) {
        const uint32_t n = std::exchange(m_nFirstFree, stAt(m_nFirstFree).nNext);
        stAt(n).key = std::move(key);
        stAt(n).value = std::move(value);
        Link(n);
        ++m_nElements;
        return stAt(n).value;
    }

    uint32_t nFind(const K& key) const {
        if (m_nElements == 0) return 0;
        uint32_t n = m_anBuckets[nBucketOf(key)];
        while (n && m_pfnCompare(key, stAt(n).key) != 0) n = stAt(n).nNext;
        return n;
    }

    bool bReport(uint32_t n, V* pValue, K* pKey) const {
        if (n == 0) return false;
        if (pValue) *pValue = stAt(n).value;
        if (pKey) *pKey = stAt(n).key;
        return true;
    }

    bool bRemove(uint32_t n, V* pValue, K* pKey) {
        if (n == 0) return false;
        _stELEMENT stEntry = std::exchange(stAt(n), _stELEMENT());
        stAt(n).nNext = std::exchange(m_nFirstFree, n);
        if (stEntry.nNext) stAt(stEntry.nNext).nPrevious = stEntry.nPrevious;
        (stEntry.nPrevious ? stAt(stEntry.nPrevious).nNext : m_anBuckets[nBucketOf(stEntry.key)]) = stEntry.nNext;
        --m_nElements;
        if (pValue) *pValue = std::move(stEntry.value);
        if (pKey) *pKey = std::move(stEntry.key);
        return true;
    }

    /// The next entry of a walk, or 0 at its end.
    uint32_t nAdvance(uint32_t* pnPos) {
        if (*pnPos == 0) ++m_nWalks;
        for (uint32_t i = *pnPos; i < nStored(); ++i)
            if (m_astPool[i].nPrevious != Free) return *pnPos = i + 1;
        StopParsing();
        return 0;
    }

    template <class T>
    bool bReplace(uint32_t n, T _stELEMENT::*pMember, T replacement, T* pOld) {
        if (n == 0 || n > nStored() || stAt(n).nPrevious == Free) return false;
        std::swap(stAt(n).*pMember, replacement);
        if (pOld) *pOld = std::move(replacement);
        return true;
    }

    std::vector<_stELEMENT> m_astPool;
    /// The pool's size, planned or taken.
    uint32_t m_nPoolSize = 0;
    uint32_t m_nFirstFree = 0;
    std::vector<uint32_t> m_anBuckets;  ///< the first entry of each chain
    uint32_t m_nElements = 0;
    int m_nWalks = 0;
    PFNCompare m_pfnCompare;
    PFNHash m_pfnHash;
    int m_nPrimeIndex = 0;
};
