/*
 * Declares a purely abstract view of one item or key, so that code can query its layout, key
 * rules, defaults and links without knowing who implements it. Almost everything is a const query;
 * the exceptions are the reference count pair and the setters for key sizes and the updatable
 * state. Callers take a description, read it by component or element number, then release it.
 */
#pragma once

#include "host/ItemTypes.h"
#include "host/NAVersion.h"

class CAny;
class INAContext;
class INADataSourceDescription;
class IVXLinkDescription;

/// The description of an item, the engine's or a driver's. Components and default values count from 1, and -1 is the
/// whole item or key; `nGetOffset` and `nGetSubItemRecordIndice` count elements from 0. Every interface returned
/// carries an outside reference, which the caller releases. items/Item.h has the contracts.
class INAItemDescription : public INAVersion {
public:
    // The base class declares five virtual operations first, so this one is the sixth. With the
    // usual virtual tables, inserting, removing or reordering a declaration shifts those after it
    // and breaks separately built callers or implementers.
    virtual void ExternalAddRef() = 0;
    virtual int32_t nExternalRelease() = 0;
    virtual const char* pszGetName() const = 0;
    virtual uint32_t nGetDimension() const = 0;
    virtual uint32_t nGetItemSize() const = 0;
    virtual uint32_t nGetLogicalSize(int32_t nElement) const = 0;
    virtual uint32_t nGetTotalSize() const = 0;
    virtual _eVITEMTYPE eNAGetItemType() const = 0;
    virtual uint32_t nGetPhysicalIndice() const = 0;
    virtual bool bIsKey() const = 0;
    virtual bool bMemo() const = 0;
    virtual bool bMemoText() const = 0;
    virtual bool bMemoBinary() const = 0;
    virtual bool bNumerical() const = 0;
    virtual bool bLiteral() const = 0;
    virtual int32_t nGetKeyIndice() const = 0;
    virtual uint32_t nGetNumComponents() const = 0;
    virtual bool bPrimary() const = 0;
    virtual bool bUnique() const = 0;
    virtual bool bDuplicates() const = 0;
    virtual bool bIsComposedKey() const = 0;
    virtual bool bGetAscendant(int32_t nComponent) const = 0;
    virtual bool bGetDescendant(int32_t nComponent) const = 0;
    virtual bool bGetIgnoreCase(int32_t nComponent) const = 0;
    virtual bool bGetIgnorePunctuation(int32_t nComponent) const = 0;
    virtual bool bGetIgnoreAccent(int32_t nComponent) const = 0;
    virtual INAItemDescription* piGetItemComponent(int32_t nComponent) const = 0;
    virtual uint32_t nGetOffset(int32_t nElement) const = 0;
    virtual int32_t nGetSubItemRecordIndice(int32_t nElement) const = 0;
    // Numbering differs from `nGetOffset` despite the same parameter name: the first default value
    // is 1, while the first offset is 0.
    virtual const CAny* pclGetDefaultValue(int32_t nElement) const = 0;
    virtual const char* pszGetExtendedInfo() const = 0;
    virtual const char* pszGetCaption() const = 0;
    virtual const char* pszGetDBType() const = 0;
    virtual const char* pszGetXBaseIndexPath() const = 0;
    virtual const char* pszGetXBaseKeyExpression() const = 0;
    virtual int32_t nGetIntegerPart() const = 0;
    virtual int32_t nGetDecimalPart() const = 0;
    virtual const char* pszGetNameInSource() const = 0;
    virtual const char* pszGetSourceName() const = 0;
    virtual uint32_t nGetKeySize() const = 0;
    virtual void SetKeySize(uint32_t nSize) = 0;
    virtual uint32_t nGetComponentKeySize(int32_t nComponent) const = 0;
    // The size comes before the component. Both are integers that convert silently, so swapped
    // arguments still compile: (12, 2) means size 12 for component 2.
    virtual void SetComponentKeySize(uint32_t nSize, int32_t nComponent) = 0;
    virtual bool bUpdatable() const = 0;
    virtual void SetUpdatable(bool bOn) = 0;
    // Gives two results: the link as return value and its data source through `ppiSource`.
    virtual IVXLinkDescription* piGetPrimaryLink(INAContext* piContext, INADataSourceDescription** ppiSource) const = 0;
    virtual IVXLinkDescription* piGetForeignLink(uint32_t n, INAContext* piContext,
                                                 INADataSourceDescription** ppiSource) const = 0;
    virtual uint32_t nGetNumForeignLink() const = 0;
    virtual const char* pszGetUnicodeLocale() const = 0;

protected:
    // Protected and not virtual, so a holder cannot delete through this interface and must use
    // `nExternalRelease`.
    ~INAItemDescription() = default;
};
