#pragma once

#include <cstdint>

class CAny;
class CXError;
class IVM;

/// An array of the application language, owned by the machine. Elements are numbered from 0.
class IKLTableau {
public:
    virtual void AddRef() = 0;
    /// `piVM` may be null.
    virtual void Release(IVM* piVM) = 0;
    /// Replaces the content by `nCount` empty elements of the type `wType`.
    virtual bool bDimensionne(uint16_t wType, int32_t nCount, IVM* piVM, CXError* pclError) = 0;
    /// Replaces the content by a copy of the source's. The machine and the error object may be null.
    virtual bool bCopie(IKLTableau* piSource, IVM* piVM, CXError* pclError) = 0;
    virtual int32_t nGetCount() = 0;
    virtual bool bGetElement(int32_t nIndex, CAny* pclValue, CXError* pclError) = 0;
    virtual bool bSetElement(int32_t nIndex, const CAny* pclValue, CXError* pclError) = 0;

protected:
    ~IKLTableau() = default;
};
