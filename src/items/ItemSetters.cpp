// The setters through which a program describes an item.

#include "base/TStringArray.h"
#include "items/Item.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

/// Runs a change that may throw, for a caller in another library.
template <class Change>
bool bApply(CXError* pclError, Change fnChange) {
    try {
        fnChange();
        return true;
    } catch (...) {
        // Reads the exception being handled, so it has to run inside the catch block. Nothing is
        // rolled back here: what fnChange did before it threw stays done.
        const CXError clCaught = clErrorOfCurrentException(family::Item, 15);
        return bSetErrorForKL_And_RetFALSE(&clCaught, pclError);
    }
}

bool bRefuseOption(CXError* pclError) {
    return bSetErrorForKL_And_RetFALSE(pclError, family::Options, 1, err::InvalidOption);
}

bool bRefuseIndex(const CItem& clItem, uint32_t nSite, int32_t nIndex, CXError* pclError) {
    return bSetErrorForKL_And_RetFALSE(pclError, family::Item, nSite, err::PropertyIndexOutOfRange, nIndex,
                                       clItem.pszGetName());
}

// Both ends are included, so 1 and MaxSize pass and 0 is refused. The logical size and the key
// size share the limits.
bool bValidSize(const CItem& clItem, int32_t nSize, CXError* pclError) {
    return (nSize >= 1 && nSize <= CItem::MaxSize) ||
           bSetErrorForKL_And_RetFALSE(pclError, family::Item, 17, err::InvalidItemSize, clItem.pszGetName(), nSize);
}

}  // namespace

// The gate for the bSet methods below, which pass through it before they change anything. A
// read-only item is thus refused with its state intact.
bool CItem::__bSetPropAllowed(CXError* pclError) const {
    return !m_bReadOnly ||
           bSetErrorForKL_And_RetFALSE(pclError, family::Item, 15, err::ItemPropertyNotWritable, pszGetName());
}

// Checks an index that counts from 1 and lowers it in place to count from 0. With a dimension of
// 5, 1 to 5 become 0 to 4, and 0 and 6 are refused. When bAllowNone is true, -1 stays as it is;
// otherwise it becomes 0 for a single element and is an error for an array. Callers must use the
// index only after success, and must not lower it again.
bool CItem::__bValidKLIndex_Allowed(int32_t* pnIndex, bool bAllowNone, CXError* pclError) const {
    if (*pnIndex != -1) {
        if (*pnIndex < 1 || static_cast<uint32_t>(*pnIndex) > m_nDimension)
            return bRefuseIndex(*this, 19, *pnIndex, pclError);
        --*pnIndex;
    } else if (!bAllowNone) {
        if (m_nDimension > 1)
            return bSetErrorForKL_And_RetFALSE(pclError, family::Item, 18, err::ArrayItemNeedsIndex, pszGetName());
        *pnIndex = 0;
    }
    return true;
}

// For reading: the component must exist already, and the index is lowered in place to count from
// 0. -1 is left for the caller as the whole key. The two refusals carry different site numbers,
// one for an impossible index and one for a component the item does not have.
bool CItem::__bValidKLComponent_Get(int32_t* pnIndex, CXError* pclError) const {
    if (*pnIndex == -1) return true;
    if (*pnIndex < 1 || *pnIndex > MaxSize) return bRefuseIndex(*this, 25, *pnIndex, pclError);
    if (static_cast<uint32_t>(*pnIndex) > nGetNumComponents()) return bRefuseIndex(*this, 26, *pnIndex, pclError);
    --*pnIndex;
    return true;
}

// For writing: a component that does not exist yet is created instead of refused. Index 3 on an
// item with one component becomes 2, and the name table grows to 3 entries. MaxSize bounds the
// growth, so it is tested first.
bool CItem::__bValidKLComponent_Set(int32_t* pnIndex, CXError* pclError) {
    if (*pnIndex == -1) return true;
    if (*pnIndex < 1 || *pnIndex > MaxSize) return bRefuseIndex(*this, 23, *pnIndex, pclError);
    const uint32_t n = --*pnIndex;
    return bApply(pclError, [&] {
        __stGrowComponents(n);
        // The names have a table of their own, which must reach the index too, as bSetComponent
        // writes to it straight after.
        if (n >= m_tabComponentNames.size()) m_tabComponentNames.resize(n + 1);
    });
}

bool CItem::bSetName(const char* pszText, CXError* pclError) {
    return __bSetPropAllowed(pclError) && bApply(pclError, [&] { xSetName(pszText); });
}

bool CItem::bSetCaption(const char* pszText, CXError* pclError) {
    return __bSetPropAllowed(pclError) && bApply(pclError, [&] { xSetCaption(pszText); });
}

bool CItem::bSetType(_eVITEMTYPE eType, CXError* pclError) {
    return __bSetPropAllowed(pclError) && bApply(pclError, [&] { xSetType(eType); });
}

bool CItem::bSetDimension(int32_t nDimension, CXError* pclError) {
    if (!__bSetPropAllowed(pclError)) return false;
    if (nDimension < 1 || nDimension > MaxDimension)
        return bSetErrorForKL_And_RetFALSE(pclError, family::Item, 16, err::InvalidDimension, nDimension, pszGetName());
    return bApply(pclError, [&] { xSetDimension(nDimension); });
}

bool CItem::bSetLogicalSize(int32_t nSize, CXError* pclError) {
    if (!__bSetPropAllowed(pclError) || !bValidSize(*this, nSize, pclError)) return false;
    SetItemSize(nSize);
    return true;
}

bool CItem::bSetKeySize(int32_t nSize, CXError* pclError) {
    if (!__bSetPropAllowed(pclError) || !bValidSize(*this, nSize, pclError)) return false;
    SetKeySize(nSize);
    return true;
}

bool CItem::bSetDefaultValue(const CAny* pValue, int32_t nElement, CXError* pclError) {
    if (!__bSetPropAllowed(pclError) || !__bValidKLIndex_Allowed(&nElement, false, pclError)) return false;
    return bApply(pclError, [&] {
        // A program may give the default before the type: what does not convert yet is converted when it is stored.
        CAny clValue(*pValue);
        // The cast is done on a copy, as the program's value is const. Empty means that the item
        // has no type yet, and the value is then kept in the type it came with.
        if (m_wKLType != type::Empty) clValue.nCastTo(m_wKLType);
        // Negative parts mean that the digits are not set, and the decimal keeps its own. Once
        // both are set, the default takes the item's precision and scale.
        if (clValue.wGetType() == type::Decimal && m_nIntegerPart >= 0 && m_nDecimalPart >= 0)
            clValue.Get<IDecimal*>()->nCastTo(nGetPrecision(), nGetScale());
        xSetDefaultValue(&clValue, nElement);
    });
}

bool CItem::bSetKeyExpression(const char* pszText, CXError* pclError) {
    return __bSetPropAllowed(pclError) && bApply(pclError, [&] {
               // An empty expression stops after this step: the names are gone, but the number of
               // names and components is unchanged.
               for (COptionalText& sName : m_tabComponentNames) sName = nullptr;
               if (!pszText || !*pszText) return;

               CTStringArray tabNames;
               tabNames.Decoupe(pszText, "+");
               m_tabComponentNames.clear();
               for (const CTString* psName : tabNames) m_tabComponentNames.emplace_back(psName->pszGet());
               // Both tables must have the same length, since one index serves for both. The
               // components start afresh, so what was set on the earlier ones is dropped: after
               // A+B there are two new ones.
               m_tabComponents.assign(m_tabComponentNames.size(), {});
           });
}

bool CItem::bSetComponent(const char* pszName, int32_t nComponent, CXError* pclError) {
    if (!__bSetPropAllowed(pclError)) return false;
    // An empty name changes nothing and succeeds before the index is looked at.
    if (!pszName || !*pszName) return true;
    // __bValidKLComponent_Set lets -1 through, but here it would be used as a subscript of the
    // name table, so it is refused first.
    if (nComponent == -1) return bRefuseIndex(*this, 23, nComponent, pclError);
    return __bValidKLComponent_Set(&nComponent, pclError) &&
           bApply(pclError, [&] { m_tabComponentNames[nComponent] = pszName; });
}

bool CItem::bSetPrimary(bool bOn, CXError* pclError) {
    return __bSetPropAllowed(pclError) && bApply(pclError, [&] { SetPrimary(bOn); });
}

bool CItem::bSetUnique(bool bOn, CXError* pclError) {
    return __bSetPropAllowed(pclError) && bApply(pclError, [&] { SetUnique(bOn); });
}

bool CItem::bSetDuplicates(bool bOn, CXError* pclError) {
    return __bSetPropAllowed(pclError) && bApply(pclError, [&] { SetDuplicates(bOn); });
}

bool CItem::bSetKeyType(_eVKEYTYPE eKind, CXError* pclError) {
    if (!__bSetPropAllowed(pclError)) return false;
    switch (eKind) {
    // Taking away both kinds at once is what makes the item no key any more.
    case _eVKEYTYPE::NotAKey: __SetKeyKind(keyword::AnyKind, false); return true;
    case _eVKEYTYPE::Unique: SetUnique(true); return true;
    case _eVKEYTYPE::Duplicates: SetDuplicates(true); return true;
    }
    // Reached by a number that was cast to the enum but matches none of its cases.
    return bRefuseOption(pclError);
}

bool CItem::bSetAscendant(bool bOn, int32_t nComponent, CXError* pclError) {
    return bSetOrderType(bOn ? _eVORDER::Ascending : _eVORDER::Descending, nComponent, pclError);
}

// The check comes before the change because it creates a missing component and lowers nComponent,
// which the lambda captures by reference. SetIgnoreCase therefore receives an index from 0, or -1
// when none was given. The punctuation and accent setters work alike.
bool CItem::bSetIgnoreCase(bool bOn, int32_t nComponent, CXError* pclError) {
    return __bSetPropAllowed(pclError) && __bValidKLComponent_Set(&nComponent, pclError) &&
           bApply(pclError, [&] { SetIgnoreCase(bOn, nComponent); });
}

bool CItem::bSetIgnorePunctuation(bool bOn, int32_t nComponent, CXError* pclError) {
    return __bSetPropAllowed(pclError) && __bValidKLComponent_Set(&nComponent, pclError) &&
           bApply(pclError, [&] { SetIgnorePunctuation(bOn, nComponent); });
}

bool CItem::bSetIgnoreAccent(bool bOn, int32_t nComponent, CXError* pclError) {
    return __bSetPropAllowed(pclError) && __bValidKLComponent_Set(&nComponent, pclError) &&
           bApply(pclError, [&] { SetIgnoreAccent(bOn, nComponent); });
}

bool CItem::bSetOrderType(_eVORDER eOrder, int32_t nComponent, CXError* pclError) {
    if (!__bSetPropAllowed(pclError)) return false;
    // The order is tested before the component, as that check may enlarge the tables. A wrong
    // order thus leaves the item as it was.
    if (eOrder < _eVORDER::Ascending || eOrder > _eVORDER::NotSorted) return bRefuseOption(pclError);
    return __bValidKLComponent_Set(&nComponent, pclError) &&
           bApply(pclError, [&] { SetOrderType(eOrder, nComponent); });
}

bool CItem::bSetContentType(_eVCONTENTTYPE eType, CXError* pclError) {
    if (!__bSetPropAllowed(pclError)) return false;
    if (eType != _eVCONTENTTYPE::Ordinary && eType != _eVCONTENTTYPE::Formatted) return bRefuseOption(pclError);
    SetContentType(eType);
    return true;
}
