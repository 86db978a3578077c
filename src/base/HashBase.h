#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/ListeDeBuffer.h"

/// A hash table whose buckets are lists. It looks for no duplicate key, owns neither keys nor values and takes no
/// lock. Adding and resizing throw CXExceptionMemory. Output pointers may be null.
class CHashBase {
public:
    explicit CHashBase(int nBuckets);
    CHashBase(const CHashBase&) = delete;
    CHashBase& operator=(const CHashBase&) = delete;
    virtual ~CHashBase() = default;

    virtual uint32_t dwVHashVal(void* pKey) const = 0;
    virtual bool bCleEgales(void* pStored, void* pKey) const = 0;

    /// The numbers of elements per bucket at which the DYN operations grow the table, and below which they shrink it.
    void SetNiveau(int nUpper, int nLower);

    void Ajoute(void* pKey, void* pValue);
    void AjouteDYN(void* pKey, void* pValue);
    /// Moves the position of the bucket's list, which bRechercheConst does not.
    bool bRecherche(void* pKey, void** ppValue, void** ppKey = nullptr);
    bool bRechercheConst(void* pKey, void** ppValue, void** ppKey = nullptr) const;
    bool bSupprime(void* pKey);
    bool bSupprimeDYN(void* pKey);
    /// Drains the table: removes one pair from bucket `*pnBucket` or a later one. When none is left, the value is null
    /// and the result false.
    bool SupprimeCourant(int* pnBucket, void** ppValue, void** ppKey = nullptr);
    void SupprimeTout();
    void RedimensionneTable(int nBuckets);

    /// The bucket of a key.
    uint32_t dwHashVal(void* pKey) const;
    int nNbElement() const { return m_nNbElement; }
    int nTaille() const { return static_cast<int>(m_aclBuckets.size()); }
    bool bEstVide() const { return m_nNbElement == 0; }

private:
    bool bFind(CListeDeBuffer& clBucket, void* pKey, void** ppValue, void** ppKey) const;

    int m_nUpperLoad = 3;
    int m_nLowerLoad = 1;
    std::vector<CListeDeBuffer> m_aclBuckets;
    int m_nNbElement = 0;
};

/// The typed form, for values and keys that are pointers or integers. A derived class supplies hash and equality.
template <class V, class K>
class CTHashTable : public CHashBase {
public:
    using CHashBase::CHashBase;

    void Ajoute(K key, V value) { CHashBase::Ajoute(pToWord(key), pToWord(value)); }
    void AjouteDYN(K key, V value) { CHashBase::AjouteDYN(pToWord(key), pToWord(value)); }
    bool bSupprime(K key) { return CHashBase::bSupprime(pToWord(key)); }
    bool bSupprimeDYN(K key) { return CHashBase::bSupprimeDYN(pToWord(key)); }

    bool bRecherche(K key, V* pValue, K* pKey = nullptr) {
        stWords stFound;
        return CHashBase::bRecherche(pToWord(key), &stFound.pValue, &stFound.pKey) && stFound.bGive(pValue, pKey);
    }
    bool bRechercheConst(K key, V* pValue, K* pKey = nullptr) const {
        stWords stFound;
        return CHashBase::bRechercheConst(pToWord(key), &stFound.pValue, &stFound.pKey) && stFound.bGive(pValue, pKey);
    }
    bool SupprimeCourant(int* pnBucket, V* pValue, K* pKey = nullptr) {
        stWords stFound;
        const bool bFound = CHashBase::SupprimeCourant(pnBucket, &stFound.pValue, &stFound.pKey);
        return stFound.bGive(pValue, bFound ? pKey : nullptr) && bFound;
    }

protected:
    template <class T>
    static void* pToWord(T value) {
        if constexpr (std::is_pointer_v<T>)
            return const_cast<void*>(static_cast<const void*>(value));
        else
            return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    }

    template <class T>
    static T FromWord(void* pWord) {
        if constexpr (std::is_pointer_v<T>)
            return static_cast<T>(pWord);
        else
            return static_cast<T>(reinterpret_cast<uintptr_t>(pWord));
    }

private:
    struct stWords {
        void* pValue = nullptr;
        void* pKey = nullptr;

        bool bGive(V* pOutValue, K* pOutKey) const {
            if (pOutValue) *pOutValue = FromWord<V>(pValue);
            if (pOutKey) *pOutKey = FromWord<K>(pKey);
            return true;
        }
    };
};

/// Keyed by 32-bit numbers.
template <class V>
class CTHashTableDW : public CTHashTable<V, uint32_t> {
public:
    using CTHashTable<V, uint32_t>::CTHashTable;

    uint32_t dwVHashVal(void* pKey) const override { return this->template FromWord<uint32_t>(pKey); }
    bool bCleEgales(void* pStored, void* pKey) const override { return pStored == pKey; }
};

/// The sum of the signed bytes of a text, as it is or with its ASCII letters in upper case; 0 for null.
uint32_t dwHashValT(const char* pszText);
uint32_t dwHashValTi(const char* pszText);
