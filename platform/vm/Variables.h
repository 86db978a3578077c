// The variables and arrays that the machine lends to the engine.
#pragma once

#include <vector>

#include "base/RZUnknown.h"
#include "host/KLTableau.h"
#include "host/KLVariable.h"
#include "values/Any.h"

namespace vm {

// Holds one value between script and engine and lives by its reference count. Whether it counts as
// bound is fixed at creation; setting and getting work the same in either case and always succeed.
class CVariable final : public IKLVariable, public CRZUnknown {
public:
    /// Without `bByReference` it only wraps an argument's value.
    explicit CVariable(bool bByReference) : m_bByReference(bByReference) { m_clValue.SetNull(); }

    void AddRef() override { dwAddRef(); }
    void Release() override { dwRelease(); }
    int32_t nGetKind() override { return m_bByReference ? nByReference : 0; }
    bool bIsBound() override { return m_bByReference; }
    bool bSetValue(const CAny* pclValue, CXError*) override {
        m_clValue = *pclValue;
        return true;
    }
    bool bGetValue(CAny* pclValue, CXError*) override {
        *pclValue = m_clValue;
        return true;
    }

    CAny m_clValue;

private:
    const bool m_bByReference;
};

// An array with indexes from 0. An index below 0 or at the count and beyond returns false, and the
// error object is left unfilled.
class CArray final : public IKLTableau, public CRZUnknown {
public:
    void AddRef() override { dwAddRef(); }
    void Release(IVM*) override { dwRelease(); }
    int32_t nGetCount() override { return static_cast<int32_t>(m_aclElements.size()); }
    bool bDimensionne(uint16_t wType, int32_t nCount, IVM*, CXError*) override {
        if (nCount < 0) return false;
        CAny clInitial;
        clInitial.__SetType(wType);
        // Replaces the old elements, so their values are lost even when the array grows. A count
        // of 0 is allowed and leaves it empty.
        m_aclElements.assign(nCount, clInitial);
        return true;
    }
    bool bCopie(IKLTableau* piSource, IVM*, CXError*) override {
        // The source must be a CArray too, since the cast does not check it. The whole list is
        // replaced, and its size with it.
        m_aclElements = static_cast<CArray*>(piSource)->m_aclElements;
        return true;
    }
    bool bGetElement(int32_t nIndex, CAny* pclValue, CXError*) override {
        if (nIndex < 0 || nIndex >= nGetCount()) return false;
        *pclValue = m_aclElements[nIndex];
        return true;
    }
    bool bSetElement(int32_t nIndex, const CAny* pclValue, CXError*) override {
        if (nIndex < 0 || nIndex >= nGetCount()) return false;
        m_aclElements[nIndex] = *pclValue;
        return true;
    }

    std::vector<CAny> m_aclElements;
};

}  // namespace vm
