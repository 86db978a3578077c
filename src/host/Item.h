/*
 * Pure virtual interface through which table descriptions hand out their items; a composite key is
 * walked with nGetNumComponents and piGetComponent, and its key words are read whole or by
 * component.
 */
#pragma once

#include "host/ItemTypes.h"

class CAny;
class INAItemDescription;

/// The compact face of an item description, for those who only read it. Elements and components count from 0.
class IItem {
public:
    virtual void AddRef() = 0;
    virtual uint32_t dwRelease() = 0;
    virtual eVXTYPES eGetAnalysisType() const = 0;
    virtual uint32_t nGetItemSize() const = 0;
    virtual const CAny* pclDefaultValue(uint32_t nElement) const = 0;
    virtual uint32_t nGetNumComponents() const = 0;
    virtual IItem* piGetComponent(uint32_t nComponent) const = 0;
    virtual const char* pszGetName() const = 0;
    virtual const char* pszGetNAME() const = 0;
    virtual bool bComposed() const = 0;
    // Bits of keyword::. A primary key need not carry Unique, so test uniqueness with AnyUnique:
    // 0x8000 & 0x4000 is 0, but 0x8000 & 0xC000 is not.
    virtual uint16_t wGetKeyType() const = 0;
    virtual uint16_t wGetKeyType(uint32_t nComponent) const = 0;
    virtual uint32_t nGetDimension() const = 0;
    virtual INAItemDescription* piGetNAItemDescription() = 0;
    virtual uint16_t wGetKLType() const = 0;
    virtual int32_t nGetIntegerPart() const = 0;
    virtual int32_t nGetDecimalPart() const = 0;

protected:
    // Protected and not virtual, so no holder can delete an item through this face; references are
    // given up with dwRelease.
    ~IItem() = default;
};
