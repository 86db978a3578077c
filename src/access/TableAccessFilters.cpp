// The filters of a table access, as a program and as a query set them.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "access/FilterProperty.h"
#include "access/TableAccess.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "host/ExpEvaluable.h"
#include "host/SQLFilter.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "storage/VXConvertKey.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "tables/Table.h"
#include "tables/TableMemory.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

namespace {

/// A value made from a bound, or none for an open side.
class CBound {
public:
    // The filler runs here, inside the constructor, and only for a given bound. A lambda may
    // therefore capture the locals of the function that makes the bound by reference, as they are
    // not used again once the object exists.
    template <class Fill>
    CBound(const void* pGiven, Fill fnFill) : m_bGiven(pGiven) {
        if (m_bGiven) fnFill(m_clValue);
    }
    // The pointer leads into this object. Callers write `clCast(pclMin).pclGet()` within the
    // argument list, where the temporary lives until the whole call has returned; a pointer kept
    // in a variable past that statement would dangle.
    const CAny* pclGet() const { return m_bGiven ? &m_clValue : nullptr; }

private:
    const bool m_bGiven;
    // Exists for an open side too, but pclGet then hands out null, which keeps "no bound" apart
    // from a bound whose value is empty.
    CAny m_clValue;
};

// A null name means every item here, just as "*" does. An empty name does not, and is looked up
// like any other.
bool bEveryItem(const char* pszItem) {
    return !pszItem || std::strcmp(pszItem, "*") == 0;
}

// A negative size asks for the data to be measured by the item's rules, and 0 or more is taken as
// given. An absent bound has size 0 whatever was passed: null with -1 gives 0 and never reaches
// the measuring.
uint32_t nGetBoundSize(const CItemData* pclItem, const void* pBound, int nSize) {
    if (!pBound) return 0;
    return nSize < 0 ? CDataAccess::_nGetDataSize(pclItem, pBound) : static_cast<uint32_t>(nSize);
}

// Makes the value through the item, so that it gets the item's type. The callers that need raw
// bytes use SetBinary instead.
CBound clTypedBound(CItemData* pclItem, const void* pBound, uint32_t nSize) {
    return {pBound, [&](CAny& clValue) { pclItem->SetCAny(&clValue, pBound, nSize); }};
}

/// Whether the components of an item are the first ones of a key, each in the direction that it has there or each in
/// the other one (`*pbTurned`). A simple item goes the way of its sort; components in both kinds of direction follow
/// no browse of the key.
bool bLeadsKey(const CItem& clItem, const CItem& clKey, bool* pbTurned) {
    // A simple item counts as one component that is the item itself, which lets the loop below
    // compare simple and composed keys in the same way.
    const auto nCount = [](const CItem& clOf) { return clOf.bIsComposedKey() ? clOf.nGetNumComponents() : 1; };
    const auto pszName = [](const CItem& clOf, uint32_t i) {
        return (clOf.bIsComposedKey() ? clOf.pclGetComponent(i) : &clOf)->pszGetName();
    };
    // A simple item is never "down" here, even when its own sort is descending. Its direction is
    // brought in later by the caller, through eOrderOfValues.
    const auto bDown = [](const CItem& clOf, uint32_t i) {
        return clOf.bIsComposedKey() && (clOf.wGetKeyType(i) & keyword::Descending);
    };
    *pbTurned = false;
    // An item with more components than the key cannot be its beginning: (A, B, C) is refused on a
    // key (A, B), while A alone or (A, B) goes on to the comparison.
    if (nCount(clItem) > nCount(clKey)) return false;
    for (uint32_t i = 0; i < nCount(clItem); ++i) {
        if (STR_nCompare(pszName(clItem, i), pszName(clKey, i), strmode::IgnoreCaseAndAccents) != 0) return false;
        const bool bTurned = bDown(clItem, i) != bDown(clKey, i);
        // The first component sets the direction and the others must agree with it. On a key (A
        // up, B down), an item (A down, B up) is turned at both places and passes with `*pbTurned`
        // true; an item (A up, B up) is straight at A but turned at B, so it fails.
        if (i > 0 && bTurned != *pbTurned) return false;
        *pbTurned = bTurned;
    }
    return true;
}

_eVORDER eOpposite(_eVORDER eOrder) {
    return eOrder == _eVORDER::Ascending ? _eVORDER::Descending : _eVORDER::Ascending;
}

// Translates a direction along the key into a direction of the values: going up a descending key
// meets the values from high to low, so Ascending becomes Descending.
_eVORDER eOrderOfValues(_eVORDER eBrowseOrder, const CItem& clKey) {
    return clKey.wGetKeyType() & keyword::Descending ? eOpposite(eBrowseOrder) : eBrowseOrder;
}

/// A memory table is browsed along the index of the key, which a sort may have turned the other way.
_eVORDER eOrderInTable(_eVORDER eOrder, CTable* pclTable, const CItemData& clKey) {
    // The cast also gives null for a null table, so an access without a table keeps the order
    // unchanged, as does a table of another kind.
    auto* pclMemory = dynamic_cast<CTableMemory*>(pclTable);
    return pclMemory && pclMemory->bIndexDecreasing(&clKey) ? eOpposite(eOrder) : eOrder;
}

}  // namespace

// Sends the filter one of two ways. With a condition the table builds it, and only
// `bTableConverts` counts; without one the bounds are set as a plain range, and only `bConvert`
// counts. A condition made of spaces is treated as none.
char* CTableAccess::__xpzSetFilter(CItemData* pclItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                                   bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert,
                                   bool bTableConverts) {
    if (!clCondition.bNullOrEmptyOrSpace())
        return _xpclNeedTable()->xpzVFiltre(this, pclItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition,
                                            bTableConverts);
    // The range goes straight to the table, so the filter in force has to be taken off first;
    // otherwise its item and its SQL filter would remain active beside the new range.
    ReleaseFilter(false);
    return _xpzSetMinMaxFilter(pclItem->pszGetName(), pclMin, bIncludeMin, pclMax, bIncludeMax, bConvert);
}

char* CTableAccess::xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                               bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    // Casts a copy, since the caller's bounds are const and are needed unchanged below, where
    // _NewFilterActive receives them as they were given.
    const auto clCast = [&](const CAny* pclBound) {
        return CBound(pclBound, [&](CAny& clValue) {
            clValue.nCopy(pclBound);
            VXMISC_CastForFilter(pclItem->pclGetItem(), &clValue);
        });
    };
    // The holder owns the returned name until release, so it is freed if _NewFilterActive throws.
    // The caller then owns it.
    CHeapPtr<char> pszBrowseItem(__xpzSetFilter(pclItem, clCast(pclMin).pclGet(), bIncludeMin, clCast(pclMax).pclGet(),
                                                bIncludeMax, clCondition, bConvert, true));
    _NewFilterActive(pclItem, pclMin, pclMax, clCondition);
    return pszBrowseItem.release();
}

char* CTableAccess::xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                               bool bIncludeMax, const CAUStringManip& clCondition) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    CHeapPtr<char> pszBrowseItem(
        __xpzSetFilter(pclItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition, false, false));
    _NewFilterActive(pclItem, pclMin, pclMax, clCondition);
    return pszBrowseItem.release();
}

// The form for raw bytes. Without a condition the bytes reach the table as they are, with the key
// conversion that `bConvert` and `nValueForm` ask for; with one, they first become values of the
// item's type.
char* CTableAccess::xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                               int nMaxSize, bool bIncludeMax, const char* pszCondition, bool bConvert,
                               int nValueForm) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    const uint32_t nMin = nGetBoundSize(pclItem, pMin, nMinSize);
    const uint32_t nMax = nGetBoundSize(pclItem, pMax, nMaxSize);
    const CAUStringManip clCondition(pszCondition);
    CHeapPtr<char> pszBrowseItem;
    if (clCondition.bNullOrEmptyOrSpace()) {
        ReleaseFilter(false);
        pszBrowseItem.reset(_xpzSetMinMaxFilter(pclItem->pszGetName(), pMin, nMin, bIncludeMin, pMax, nMax, bIncludeMax,
                                                bConvert, nValueForm));
    } else {
        pszBrowseItem.reset(_xpclNeedTable()->xpzVFiltre(this, pclItem, clTypedBound(pclItem, pMin, nMin).pclGet(),
                                                         bIncludeMin, clTypedBound(pclItem, pMax, nMax).pclGet(),
                                                         bIncludeMax, clCondition, true));
    }
    _NewFilterActive(pclItem, pMin, nMin, pMax, nMax, clCondition);
    return pszBrowseItem.release();
}

char* CTableAccess::xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin, const void* pMax,
                               int nMaxSize, bool bIncludeMax, const CAUStringManip& clCondition) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    const uint32_t nMin = nGetBoundSize(pclItem, pMin, nMinSize);
    const uint32_t nMax = nGetBoundSize(pclItem, pMax, nMaxSize);
    char* pszBrowseItem = nullptr;
    if (clCondition.bNullOrEmptyOrSpace()) {
        ReleaseFilter(false);
        pszBrowseItem =
            _xpzSetMinMaxFilter(pclItem->pszGetName(), pMin, nMin, bIncludeMin, pMax, nMax, bIncludeMax, false, 0);
    } else {
        // The bytes are wrapped as binary and the last argument is false, unlike in the form
        // above, which types them through the item and passes true.
        const CBound clMin(pMin, [&](CAny& clValue) { clValue.SetBinary(pMin, nMin); });
        const CBound clMax(pMax, [&](CAny& clValue) { clValue.SetBinary(pMax, nMax); });
        pszBrowseItem = _xpclNeedTable()->xpzVFiltre(this, pclItem, clMin.pclGet(), bIncludeMin, clMax.pclGet(),
                                                     bIncludeMax, clCondition, false);
    }
    _SetFilteredItemData(pclItem, true);
    pclItem->pclGetLastItem()->ActivateFilter();
    // ReleaseFilter above may have noted the previous item as the deactivated one. Left there, the
    // next xVActiveFiltre would make that old item the original filtered item again.
    m_pclDeactivatedFilteredItem = nullptr;
    return pszBrowseItem;
}

// No item is given: the table chooses what to browse and returns its name, from which the access
// learns its last used item. When the name belongs to no item, the last used item stays as it was.
char* CTableAccess::xpzVFiltre(const CAUStringManip& clCondition) {
    const CCriticalScope clSection(*this);
    CHeapPtr<char> pszBrowseItem(_xpclNeedTable()->xpzVFiltre(this, clCondition));
    // Null for the name of a full-text search.
    CItemData* pclItem = pszBrowseItem ? pclGetItemData(pszBrowseItem.get()) : nullptr;
    if (pclItem) m_pclLastUsedItem = pclItem;
    _NewFilterActive(pclItem, nullptr, nullptr, clCondition);
    return pszBrowseItem.release();
}

char* CTableAccess::_xpzSetMinMaxFilter(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                                        const void* pMax, uint32_t nMaxSize, bool bIncludeMax, bool bConvert,
                                        int nValueForm) {
    const CCriticalScope clSection(*this);
    CTable* pclTable = _xpclNeedTable();
    return pclTable->xpzSetMinMaxFilter(this, xpclGetAndSetLastItemData(pszItem), pMin, nMinSize, bIncludeMin, pMax,
                                        nMaxSize, bIncludeMax, bConvert, nValueForm);
}

// Reduces values to bytes and sizes without casting them, so a bound has to be in a suitable type
// already. An open side keeps its null pointer and size 0, which is how the table sees it.
char* CTableAccess::_xpzSetMinMaxFilter(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                                        bool bIncludeMax, bool bConvert) {
    const CCriticalScope clSection(*this);
    CTable* pclTable = _xpclNeedTable();
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    const void* pMin = nullptr;
    const void* pMax = nullptr;
    uint32_t nMinSize = 0;
    uint32_t nMaxSize = 0;
    if (pclMin) pclItem->GetPtrAndSizeWithoutCast(&pMin, &nMinSize, pclMin);
    if (pclMax) pclItem->GetPtrAndSizeWithoutCast(&pMax, &nMaxSize, pclMax);
    return pclTable->xpzSetMinMaxFilter(this, pclItem, pMin, nMinSize, bIncludeMin, pMax, nMaxSize, bIncludeMax,
                                        bConvert, keyconversion::Wide);
}

// ---- Suspending and releasing

void CTableAccess::__xActivateFilter(CItemData* pclItem) {
    // The filter is switched both in the table and in the position that the access holds for the
    // item. Either may be absent, and the other is still switched.
    if (m_pclTable) m_pclTable->xVActiveFiltre(this, pclItem);
    if (CLastItem* pclPosition = pclItem->pclGetLastItem()) pclPosition->ActivateFilter();
}

void CTableAccess::_xDeactivateFilter(CItemData* pclItem) {
    if (m_pclTable) m_pclTable->xVDesactiveFiltre(this, pclItem);
    if (CLastItem* pclPosition = pclItem->pclGetLastItem()) pclPosition->DeactivateFilter();
}

void CTableAccess::xVActiveFiltre(const char* pszItem) {
    const CCriticalScope clSection(*this);
    if (bEveryItem(pszItem))
        for (CItemData* pclItem : clGetItemDatas()) __xActivateFilter(pclItem);
    else
        __xActivateFilter(xpclGetAndSetLastItemData(pszItem));
    // Takes back what xVDesactiveFiltre set aside. With a filter on A, deactivating moves A from
    // the original item to the deactivated one; activating moves it back and leaves the
    // deactivated one null, so a second activation changes neither.
    if (m_pclDeactivatedFilteredItem) m_pclOriginalFilteredItem = std::exchange(m_pclDeactivatedFilteredItem, nullptr);
    ActivateISQLFilter();
}

void CTableAccess::xVDesactiveFiltre(const char* pszItem) {
    const CCriticalScope clSection(*this);
    // Has to come before the fields are cleared below. The test matters when the filter is
    // deactivated twice: the original item is null the second time, and the item set aside by the
    // first call must survive for xVActiveFiltre.
    if (m_pclOriginalFilteredItem) m_pclDeactivatedFilteredItem = m_pclOriginalFilteredItem;
    if (bEveryItem(pszItem)) {
        m_pclFilteredItem = m_pclOriginalFilteredItem = nullptr;
        for (CItemData* pclItem : clGetItemDatas()) _xDeactivateFilter(pclItem);
    } else {
        CItemData* pclItem = xpclGetItemData(pszItem);
        if (pclItem == m_pclFilteredItem) m_pclFilteredItem = nullptr;
        if (pclItem == m_pclOriginalFilteredItem) m_pclOriginalFilteredItem = nullptr;
        _xDeactivateFilter(pclItem);
    }
    DeactivateISQLFilter();
}

// Takes off the filter in each place where it can be held: the filtered item, the original item,
// the SQL filter and the filter property. The first call also clears the original item when it is
// the same one, so the second then does nothing.
void CTableAccess::ReleaseFilter(bool bFreeCount) {
    const CCriticalScope clSection(*this);
    if (m_pclFilteredItem) xVDesactiveFiltre(m_pclFilteredItem->pszGetName());
    // A browse from the start forgets the filtered item, while the bounds of the original one still hold.
    if (m_pclOriginalFilteredItem) xVDesactiveFiltre(m_pclOriginalFilteredItem->pszGetName());
    if (m_piFilter) {
        // The name comes from the SQL filter, so the item is looked up and deactivated before the
        // base class releases that filter. `bFreeCount` has an effect only on this path.
        const char* pszItem = m_piFilter->pszGetParseItem();
        const CItemData* pclItem = pszItem ? pclGetItemData(pszItem) : nullptr;
        if (pclItem && pclItem->pclGetItem()->bIsKey()) xVDesactiveFiltre(pclItem->pszGetName());
        CDataAccess::ReleaseFilter(bFreeCount);
    }
    m_pclFilterProperty.Reset();
}

// ---- As the source of a query: a filter narrows the one that is there

CItemData* CTableAccess::__xpclGetQueryFilterKey(const char* pszItem, uint32_t nSite) const {
    // A query narrows its source along a key only. `nSite` goes into the error and tells which of
    // the two callers raised it.
    CItemData* pclItem = xpclGetItemData(pszItem);
    if (!pclItem->pclGetItem()->bIsKey())
        xThrowError(family::TableAccess, nSite, err::NotAKey, pclItem->pszGetName(), pszGetName());
    return pclItem;
}

// The filter that was narrowed stays the access's filter: one built again from its text would keep the query's
// condition and lose the bounds just added, with the switch that turns them off and on. The program reads it back as a
// filter on its condition.
void CTableAccess::__xFollowSQLFilter() {
    // Requires m_piFilter. Called after each narrowing, it brings the access in line with the
    // changed filter: condition text, current bound, record count, item and browse order. Skipping
    // it would leave the access on the state of the wider filter.
    CKLDSTR sCondition;
    m_piFilter->xGetCondition(&sCondition);
    m_nCurrentBound = 0;
    _xInitQueryRecCount(m_piFilter->bNeedRecCount());
    // Null for the name of a full-text search.
    CItemData* pclItem = pclGetItemData(m_piFilter->pszGetParseItem());
    if (pclItem) m_pclLastUsedItem = pclItem;
    _NewFilterActive(pclItem, nullptr, nullptr, CAUStringManip(sCondition.pszGetString()));
    xSetQueryParseKey(m_piFilter->pszGetParseItem(), m_piFilter->eGetParseOrder());
}

// The result is null in both branches: the name that the ordinary filter returns is deleted, and
// the query reads the browse key set through xSetQueryParseKey.
char* CTableAccess::xpzQueryMode_VFiltre(const char* pszItem, const void* pMin, uint32_t nMinSize, bool bIncludeMin,
                                         const void* pMax, uint32_t nMaxSize, bool bIncludeMax,
                                         const char* pszCondition, bool bConvert, int nValueForm) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = __xpclGetQueryFilterKey(pszItem, 4);
    if (!m_piFilter) {
        xSetQueryParseKey(pclItem->pszGetName(), _eVORDER::Ascending);
        // The sizes are unsigned here but signed there, so an unsigned -1 (4294967295) becomes -1
        // again and has the bound measured by nGetBoundSize.
        STR_Delete(xpzVFiltre(pclItem->pszGetName(), pMin, static_cast<int>(nMinSize), bIncludeMin, pMax,
                              static_cast<int>(nMaxSize), bIncludeMax, pszCondition, bConvert, nValueForm));
        return nullptr;
    }

    const auto clMake = [&](const void* pBound, uint32_t nGivenSize) {
        uint32_t nSize = nGetBoundSize(pclItem, pBound, static_cast<int>(nGivenSize));
        if (!bConvert) return clTypedBound(pclItem, pBound, nSize);
        return CBound(pBound, [&](CAny& clValue) {
            void* pKey = nullptr;
            // Declared before the conversion, so the key is freed on a throw as well; freeing null
            // does nothing if none was made.
            const ScopeExit clFree([&] { std::free(pKey); });
            // `nSize` serves twice: it goes in as the size of the given value and comes out as the
            // size of the key, which is the one SetBinary needs.
            pclItem->xCalculateKeyValue(&pKey, pBound, &nSize, nValueForm);
            clValue.SetBinary(pKey, nSize);
        });
    };
    m_piFilter->xAddBounds(pclItem->pszGetName(), clMake(pMin, nMinSize).pclGet(), bIncludeMin,
                           clMake(pMax, nMaxSize).pclGet(), bIncludeMax, pszCondition);
    __xFollowSQLFilter();
    return nullptr;
}

char* CTableAccess::xpzQueryMode_VFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                                         bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    const CCriticalScope clSection(*this);
    CItemData* pclItem = __xpclGetQueryFilterKey(pszItem, 5);
    if (!m_piFilter) {
        xSetQueryParseKey(pclItem->pszGetName(), _eVORDER::Ascending);
        STR_Delete(xpzVFiltre(pclItem->pszGetName(), pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition, bConvert));
        return nullptr;
    }

    const auto clMake = [&](const CAny* pclBound) {
        return CBound(pclBound, [&](CAny& clValue) {
            // With conversion the bound becomes a key value. Without it, a copy is cast to the
            // item's type, which leaves the caller's bound as it was.
            if (bConvert) return pclItem->xCalculateKeyValue(&clValue, pclBound);
            clValue.nCopy(pclBound);
            clValue.nCastTo(pclItem->pclGetItem()->wGetKLType());
        });
    };
    m_piFilter->xAddBounds(pclItem->pszGetName(), clMake(pclMin).pclGet(), bIncludeMin, clMake(pclMax).pclGet(),
                           bIncludeMax, clCondition);
    __xFollowSQLFilter();
    return nullptr;
}

char* CTableAccess::xpzQueryMode_VFiltre(const char* pszCondition) {
    const CCriticalScope clSection(*this);
    if (m_piFilter) {
        m_piFilter->xAddCondition(pszCondition);
        __xFollowSQLFilter();
    } else {
        const CHeapPtr<char> pszItem(xpzVFiltre(CAUStringManip(pszCondition)));
        xSetQueryParseKey(pszItem.get(), _eVORDER::Ascending);
    }
    return nullptr;
}

// Under an SQL filter the item is switched inside that filter, and the fields that xVActiveFiltre
// and xVDesactiveFiltre maintain are left alone.
void CTableAccess::xQueryMode_VActiveFiltre(const char* pszItem) {
    const CCriticalScope clSection(*this);
    if (m_piFilter)
        m_piFilter->xActivateItem(pszItem, true);
    else
        xVActiveFiltre(pszItem);
}

void CTableAccess::xQueryMode_VDesactiveFiltre(const char* pszItem) {
    const CCriticalScope clSection(*this);
    if (m_piFilter)
        m_piFilter->xActivateItem(pszItem, false);
    else
        xVDesactiveFiltre(pszItem);
}

// Tells whether the browse in force already follows the given item, and in which direction its
// values come. `*peOrder` is written even when the answer is false, and then means nothing.
bool CTableAccess::bSameQueryParseItem(CItemData* pclItem, _eVORDER* peOrder) {
    const CCriticalScope clSection(*this);
    *peOrder = _eVORDER::Ascending;
    const CItem& clItem = *pclItem->pclGetItem();
    if (!m_piFilter) {
        const CItemData* pclKey = pclGetItemData(pszGetQueryParseKey());
        bool bTurned = false;
        if (!pclKey || !pclKey->pclGetItem()->bIsKey() || !bLeadsKey(clItem, *pclKey->pclGetItem(), &bTurned))
            return false;
        *peOrder = eOrderInTable(eOrderOfValues(m_eOrder, *pclKey->pclGetItem()), m_pclTable, *pclKey);
        // The turns add up. Browsing upwards along a descending key gives Descending; a memory
        // index that runs the other way makes it Ascending; an item whose components are opposite
        // to the key's makes it Descending once more.
        if (bTurned) *peOrder = eOpposite(*peOrder);
        return true;
    }

    const char* pszBrowsed = m_piFilter->pszGetParseItem();
    if (piGetOpFullTextByName(pszBrowsed)) {
        // In a full-text search the browse has no key. The item matches only if it is computed by
        // the expression of that same search, the name being compared exactly, and the order is
        // the filter's own, with no turn for a key.
        const IExpEvaluable* piExpression = pclItem->piGetCalculateItem();
        const char* pszComputed = piExpression ? piExpression->pszGetFullTextName() : nullptr;
        if (!pszComputed || std::strcmp(pszComputed, pszBrowsed) != 0) return false;
        *peOrder = m_piFilter->eGetParseOrder();
        return true;
    }
    const CItemData* pclKey = pclGetItemData(pszBrowsed);
    const CItemData* pclOwn = pclGetItemData(pclItem->pszGetName());
    bool bTurned = false;
    // The item must also be a key of this access, and the filter must have fewer than two groups.
    // With two or more the answer is false even if the item leads the browsed key.
    if (!pclKey || !pclOwn || !pclOwn->pclGetItem()->bIsKey() || m_piFilter->nGetNumGroups() >= 2 ||
        !bLeadsKey(clItem, *pclKey->pclGetItem(), &bTurned))
        return false;
    *peOrder = eOrderInTable(eOrderOfValues(m_piFilter->eGetParseOrder(), *pclOwn->pclGetItem()), m_pclTable, *pclKey);
    if (bTurned) *peOrder = eOpposite(*peOrder);
    return true;
}
