/*
 * Lets a caller read and change the description of one item or key without knowing the class
 * behind it. The getters are const, while changes go through the setters, most of which take a
 * `CXError` and answer a bool. Questions about one element or one key component carry its number.
 * The lifetime runs through the outside reference count inherited from `IVXDescription`. A caller
 * reaches a virtual method by its place in the class, so the order of the declarations is itself
 * part of the contract.
 */
#pragma once

#include "host/ItemTypes.h"
#include "host/VXDescription.h"

/// The description of an item as the machine sees it. Elements and components count from 1, and -1 is the whole item
/// or key. items/Item.h has the contracts.
class IVXItemDescription : public IVXDescription {
public:
    virtual const char* pszGetName() const = 0;
    virtual const char* pszGetGUID() const = 0;
    virtual uint32_t nGetDimension() const = 0;
    virtual uint32_t nGetItemSize() const = 0;
    virtual uint32_t nGetTotalSize() const = 0;
    virtual _eVITEMTYPE eGetItemType() const = 0;
    virtual uint32_t nGetLogicalIndice() const = 0;
    virtual uint32_t nGetPhysicalIndice() const = 0;
    virtual bool bIsKey() const = 0;
    virtual bool bMemo() const = 0;
    virtual bool bLiteral() const = 0;
    virtual int32_t nGetKeyIndice() const = 0;
    virtual uint32_t nGetNumComponents() const = 0;
    virtual bool bPrimary() const = 0;
    virtual bool bUnique() const = 0;
    virtual bool bDuplicates() const = 0;
    virtual bool bIsComposedKey() const = 0;
    // In a key of three components, `nComponent` is 1, 2 or 3 for one of them and -1 for the key
    // as a whole; 0 names nothing.
    virtual bool bGetAscendant(int32_t nComponent) const = 0;
    virtual bool bGetIgnoreCase(int32_t nComponent) const = 0;
    virtual bool bGetIgnorePunctuation(int32_t nComponent) const = 0;
    virtual bool bGetIgnoreAccent(int32_t nComponent) const = 0;
    virtual uint32_t nGetNumReferentialConstraint() const = 0;
    // The value is handed out as a pointer to const, so a change has to go through
    // `bSetDefaultValue` with the same element number.
    virtual const CAny* pclGetDefaultValue(int32_t nElement) const = 0;
    // Does nothing, but holds a place: without it `bMemoText` and all that follows would move up
    // by one, and a caller built against this order would reach the wrong method.
    virtual void m81EmptyMethodVXItemDescription() {}
    virtual bool bMemoText() const = 0;
    virtual bool bMemoBinary() const = 0;
    virtual bool bSetName(const char* pszText, CXError* pclError) = 0;
    virtual bool bSetType(_eVITEMTYPE eType, CXError* pclError) = 0;
    virtual bool bSetDimension(int32_t nDimension, CXError* pclError) = 0;
    virtual bool bSetLogicalSize(int32_t nSize, CXError* pclError) = 0;
    virtual bool bSetDefaultValue(const CAny* pValue, int32_t nElement, CXError* pclError) = 0;
    virtual void m101EmptyMethodVXItemDescription() {}
    virtual bool bSetKeyExpression(const char* pszText, CXError* pclError) = 0;
    virtual bool bSetPrimary(bool bOn, CXError* pclError) = 0;
    virtual bool bSetUnique(bool bOn, CXError* pclError) = 0;
    virtual bool bSetDuplicates(bool bOn, CXError* pclError) = 0;
    virtual bool bSetAscendant(bool bOn, int32_t nComponent, CXError* pclError) = 0;
    virtual void m113EmptyMethodVXItemDescription() {}
    virtual bool bSetIgnoreCase(bool bOn, int32_t nComponent, CXError* pclError) = 0;
    virtual bool bSetIgnorePunctuation(bool bOn, int32_t nComponent, CXError* pclError) = 0;
    virtual bool bSetIgnoreAccent(bool bOn, int32_t nComponent, CXError* pclError) = 0;
    virtual bool bNumerical() const = 0;
    virtual uint32_t nGetLogicalSize(int32_t nElement) const = 0;
    // Has no setter of its own here: the direction of a component is set through `bSetAscendant`.
    virtual bool bGetDescendant(int32_t nComponent) const = 0;
    virtual _eVCONTENTTYPE eGetContentType() const = 0;
    virtual bool bSetContentType(_eVCONTENTTYPE eType, CXError* pclError) = 0;
    virtual const char* pszGetCaption() const = 0;
    virtual IVXItemDescription* piComponent(int32_t nComponent) const = 0;
    virtual const char* pszGetExtendedInfo() const = 0;
    // Neither this nor `SetDecimalPart` gives an answer or takes an error, so a caller that must
    // know the outcome reads the digits back.
    virtual void SetIntegerPart(int32_t nDigits) = 0;
    virtual void SetDecimalPart(int32_t nDigits) = 0;
    virtual int32_t nGetIntegerPart() const = 0;
    virtual int32_t nGetDecimalPart() const = 0;
    virtual bool bGetLog() const = 0;
    virtual const char* pszGetXBaseIndexPath() const = 0;
    virtual const char* pszGetXBaseKeyExpression() const = 0;
    virtual bool bGetLogKey() const = 0;
    virtual uint32_t nGetNumThumbnailType() const = 0;
    virtual void GetThumbnailType(uint32_t n, eTHUMBNAILTYPE* peKind, uint16_t* pwFirst, uint16_t* pwWidth,
                                  uint16_t* pwHeight, uint16_t* pwFifth, uint16_t* pwSixth) const = 0;
    virtual bool bGetVisibleEndUser() const = 0;
    virtual eVXTYPES veGetAnalysisType() const = 0;
    virtual const char* pszGetNameInSource() const = 0;
    virtual const char* pszGetSourceName() const = 0;
    virtual const char* pszGetUnicodeLocale() const = 0;
    virtual bool bSetCaption(const char* pszText, CXError* pclError) = 0;
    virtual void SetUnicodeLocaleTransforme(const char* pszLocale) = 0;
    virtual uint32_t nGetKeySize() const = 0;

protected:
    // Protected and not virtual, so `delete` on this interface does not compile: a holder gives up
    // its reference with `nExternalRelease`.
    ~IVXItemDescription() = default;
};
