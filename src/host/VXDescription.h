#pragma once

#include "host/StdVersion.h"

class CAny;
class CXError;

/// A description of a file, an item or a link, as the machine holds it: through the outside reference count.
class IVXDescription : public IStdVersion {
public:
    /// `nIndex` is the subscript given with the property, or -1; `nProperty` is a `prop::` number. False with the
    /// error filled on refusal.
    virtual bool bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pValue, CXError* pclError) = 0;
    virtual bool bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pValue, CXError* pclError) const = 0;
    virtual void ExternalAddRef() = 0;
    virtual int32_t nExternalRelease() = 0;

    virtual void m61EmptyMethodVXDescription() {}
    virtual void m62EmptyMethodVXDescription() {}
    virtual void m63EmptyMethodVXDescription() {}
    virtual void m64EmptyMethodVXDescription() {}
    virtual void m65EmptyMethodVXDescription() {}
    virtual void m66EmptyMethodVXDescription() {}

protected:
    ~IVXDescription() = default;
};
