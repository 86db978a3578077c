#pragma once

#include <cstdint>

#include "base/TemplateHashTable.h"

/// The hash table of untyped keys and values, and the base of the engine's registries. Its operations behave as those
/// of CTemplateHashTable. Keys are compared as pointers until other functions are installed.
class CHashTableBounce {
public:
    using PFNCompare = int (*)(const void*, const void*);
    using PFNHash = uint32_t (*)(const void*);

    static constexpr const auto& g__ToutPretToutChaud = hashtable::Primes;

    explicit CHashTableBounce(uint32_t nSize = hashtable::DefaultSize, PFNCompare pfnCompare = nPtrCompare,
                              PFNHash pfnHash = dwPtrHashVal);
    virtual ~CHashTableBounce();

    virtual void SetCmp(PFNCompare pfnCompare);
    virtual void SetHashVal(PFNHash pfnHash);
    virtual uint32_t dwGetNumElement() const;
    virtual void xAddElement(const void* pKey, void* pValue);
    virtual bool xbDeleteElement(const void* pKey, void** ppValue = nullptr, void** ppKey = nullptr);
    virtual bool bGetElement(const void* pKey, void** ppValue = nullptr, void** ppKey = nullptr) const;
    virtual bool bParseTable(uint32_t* pnPos, bool bDelete, void** ppValue, void** ppKey = nullptr);
    virtual void StopParsing();
    virtual void* pGetElement(const void* pKey) const;

protected:
    virtual void __xGrow();
    virtual void __xReduce();
    virtual void __RehashElement();
    virtual void __Compact(uint32_t nSize);

public:
    virtual PFNCompare pfGetCmp() const;
    virtual PFNHash pfGetHashVal() const;
    virtual void xDeleteAll();
    virtual bool bParseSetElement(uint32_t nPos, void* pValue, void** ppOldValue = nullptr);
    virtual bool bParseSetKey(uint32_t nPos, const void* pKey, void** ppOldKey = nullptr);

    uint32_t dwGetPoolSize() const { return m_clTable.dwGetPoolSize(); }
    uint32_t dwGetNumBucket() const { return m_clTable.dwGetNumBucket(); }

    /// Calls `visit(key, value)` for each entry in pool order. It must not add or remove entries.
    template <class Visit>
    void ForEach(Visit visit) const {
        m_clTable.ForEach(visit);
    }

    /// C strings, exactly.
    static uint32_t dwStringHashVal(const void* pKey);
    static int nStringCompare(const void* pFirst, const void* pSecond);
    /// C strings, ignoring the case of ASCII letters.
    static uint32_t dwStringIHashVal(const void* pKey);
    static int nStringICompare(const void* pFirst, const void* pSecond);
    /// C strings, ignoring case and accents.
    static uint32_t dwStringLogiqueHashVal(const void* pKey);
    static int nStringLogiqueCompare(const void* pFirst, const void* pSecond);
    /// The pointers themselves.
    static uint32_t dwPtrHashVal(const void* pKey);
    static int nPtrCompare(const void* pFirst, const void* pSecond);

private:
    CTemplateHashTable<const void*, void*> m_clTable;
};
