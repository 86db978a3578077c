// An item of one data access, as the machine sees it. The order of the operations is fixed.
#pragma once

#include "host/ItemTypes.h"
#include "host/StdVersion.h"

class CAny;
class CXError;
class INiveauPile;
class IVXItemDescription;

/// Lives while the machine holds a reference, even after its file is closed: it then refuses every value and answers 0.
/// An index counts from 1, and -1 is none. A refusal fills the error and gives false; what fails further down, such as
/// a conversion or the read of a memo, throws a CXError.
class IVXItemData : public IStdVersion {
public:
    /// The buffer has room for one element.
    virtual bool bGetValue(void* pBuffer, uint32_t* pnSize, int32_t nIndex, CXError* pclError) = 0;
    /// Never gives a null value: ask the property `Null`.
    virtual bool bGetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) = 0;
    /// With a negative size, a text is terminated and a binary starts with its length.
    virtual bool bSetValue(const void* pValue, int32_t nSize, int32_t nIndex, CXError* pclError) = 0;
    /// A null value writes the empty one.
    virtual bool bSetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) = 0;
    virtual int32_t nKLType() const = 0;
    virtual uint32_t nGetSizeOfElement() const = 0;
    virtual uint32_t nGetDimension() const = 0;
    virtual bool bStillAvailable() const = 0;
    virtual int32_t nExternalRelease() = 0;
    virtual void ExternalAddRef() = 0;
    virtual bool bIsKey() const = 0;
    virtual bool bIsComposedKey() const = 0;
    virtual bool bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pclValue, CXError* pclError) = 0;
    virtual bool bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError) = 0;
    /// Both exchange the value with the machine's stack in place.
    virtual bool bKL_GetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) = 0;
    virtual bool bKL_SetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) = 0;
    /// Adds an outside reference.
    virtual IVXItemDescription* piGetItemDescription() = 0;
    virtual uint32_t nGetLogicalSize(int32_t nIndex, CXError* pclError) const = 0;
    virtual eVXTYPES eGetAnalysisType() const = 0;
    virtual const char* pszGetName() const = 0;

    virtual void m183EmptyMethodVXItemData() {}
    virtual void m184EmptyMethodVXItemData() {}
    virtual void m185EmptyMethodVXItemData() {}
    virtual void m186EmptyMethodVXItemData() {}
    virtual void m187EmptyMethodVXItemData() {}
    virtual void m188EmptyMethodVXItemData() {}
    virtual void m189EmptyMethodVXItemData() {}
    virtual void m190EmptyMethodVXItemData() {}
    virtual void m191EmptyMethodVXItemData() {}
    virtual void m192EmptyMethodVXItemData() {}
    virtual void m193EmptyMethodVXItemData() {}
    virtual void m194EmptyMethodVXItemData() {}

protected:
    ~IVXItemData() = default;
};
