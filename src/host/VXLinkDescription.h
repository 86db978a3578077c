/*
 * Describes a link between two tables: a name, the table and item on each side, the cardinalities,
 * and the integrity rules for modification and deletion. Each property is given by its own setter,
 * which takes a `CXError` and answers a bool, and is read back by a const getter. References are
 * counted through the base interface, and the order of the virtual methods must stay as it is for
 * callers built against it.
 */
#pragma once

#include "host/VXDescription.h"

/// What becomes of the foreign records when their primary record is deleted or its key modified.
enum class _eVINTEGRITYRULE : int32_t { None = 2020, Forbidden = 2021, Cascade = 2022, DefaultValue = 2023 };

/// The description of a link as the machine and the drivers see it. items/Link.h has the contracts.
class IVXLinkDescription : public IVXDescription {
public:
    virtual bool bSetName(const char* pszName, CXError* pclError) = 0;
    virtual bool bSetTablePrimary(const char* pszName, CXError* pclError) = 0;
    virtual bool bSetTableForeign(const char* pszName, CXError* pclError) = 0;
    virtual bool bSetItemPrimary(const char* pszName, CXError* pclError) = 0;
    virtual bool bSetItemForeign(const char* pszName, CXError* pclError) = 0;
    // Each bound has its own call, so a new range is given in two steps: going from 0..1 to 2..5
    // with the minimum first asks for 2..1 in between.
    virtual bool bSetPrimaryCardinalityMin(int32_t n, CXError* pclError) = 0;
    virtual bool bSetForeignCardinalityMin(int32_t n, CXError* pclError) = 0;
    virtual bool bSetPrimaryCardinalityMax(int32_t n, CXError* pclError) = 0;
    virtual bool bSetForeignCardinalityMax(int32_t n, CXError* pclError) = 0;
    virtual bool bSetModificationRule(_eVINTEGRITYRULE eRule, CXError* pclError) = 0;
    virtual bool bSetDeletionRule(_eVINTEGRITYRULE eRule, CXError* pclError) = 0;
    virtual const char* pzGetName() const = 0;
    virtual const char* pzGetTablePrimary() const = 0;
    virtual const char* pzGetTableForeign() const = 0;
    virtual const char* pzGetItemPrimary() const = 0;
    virtual const char* pzGetItemForeign() const = 0;
    virtual int32_t nGetPrimaryMin() const = 0;
    virtual int32_t nGetPrimaryMax() const = 0;
    virtual int32_t nGetForeignMin() const = 0;
    virtual int32_t nGetForeignMax() const = 0;
    virtual _eVINTEGRITYRULE eGetModificationRule() const = 0;
    virtual _eVINTEGRITYRULE eGetDeletionRule() const = 0;

    // These empty bodies keep places at the end of the interface. Removing one would shift
    // whatever a derived class adds after them.
    virtual void VXLinkDescription_EmptySlot_1() {}
    virtual void VXLinkDescription_EmptySlot_2() {}
    virtual void VXLinkDescription_EmptySlot_3() {}
    virtual void VXLinkDescription_EmptySlot_4() {}
    virtual void VXLinkDescription_EmptySlot_5() {}
    virtual void VXLinkDescription_EmptySlot_6() {}
    virtual void VXLinkDescription_EmptySlot_7() {}
    virtual void VXLinkDescription_EmptySlot_8() {}
    virtual void VXLinkDescription_EmptySlot_9() {}
    virtual void VXLinkDescription_EmptySlot_10() {}
    virtual void VXLinkDescription_EmptySlot_11() {}
    virtual void VXLinkDescription_EmptySlot_12() {}
    virtual void VXLinkDescription_EmptySlot_13() {}
    virtual void VXLinkDescription_EmptySlot_14() {}
    virtual void VXLinkDescription_EmptySlot_15() {}
    virtual void VXLinkDescription_EmptySlot_16() {}

protected:
    // Not reachable from outside, so a holder ends its use with `nExternalRelease`, never with
    // `delete`.
    ~IVXLinkDescription() = default;
};
