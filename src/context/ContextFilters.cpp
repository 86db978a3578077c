// Filters: on a range of a key, on a condition, or on both.
#include <algorithm>

#include "access/DataAccess.h"
#include "base/ManipAUB.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"
#include "values/Calculation.h"

namespace {

/// Raw bounds come in the form that the item has in a record, with wide characters for a Unicode text.
constexpr int nRawBoundForm = 16;

// Builds one key value out of its components, in the order of aclValues, through the access that
// knows how the key is composed.
CAny xclKeyOf(CDataAccess& clAccess, const char* pszKey, std::span<CAny> aclValues) {
    CAny clKey;
    CAny* pclValues = aclValues.data();
    clAccess.xVConstruitValCle(&clKey, pszKey, static_cast<uint32_t>(aclValues.size()), &pclValues);
    return clKey;
}

// Leaves clKey as it is, so that the same key can serve for both bounds. A failed join is thrown
// as an internal error and no half-built bound comes back.
CAny xclJoined(const CAny& clKey, const CAny& clEnd) {
    CAny clJoined;
    if (result::bFailed(nAjoute(clKey, clEnd, &clJoined))) xThrowError(family::Context, 1, err::InternalError);
    return clJoined;
}

/// A bound that is null is absent.
void __xBuildKeyForFilterEx(CAny* pclMin, CAny* pclMax, CDataAccess& clAccess, const char* pszKey, _eVFILTERMODE eMode,
                            std::span<CAny> aclValues) {
    switch (eMode) {
    case _eVFILTERMODE::StartsWith: {
        const CAny clKey = xclKeyOf(clAccess, pszKey, aclValues);
        CAny clEnd;
        clEnd.SetBinary("", 0);
        *pclMin = xclJoined(clKey, clEnd);
        // The upper bound is the prefix followed by the highest unit of the item's own character
        // width. For the prefix "AB" it is "AB" plus 0xFFFF in a Unicode item and "AB" plus 0xFF
        // otherwise, so that "ABC" falls inside the range.
        if (clAccess.xpclGetItemData(pszKey)->pclGetItem()->bUnicode_())
            clEnd.Set(type::WideText, L"\xFFFF");
        else
            clEnd.SetBinary("\xFF", 1);
        *pclMax = xclJoined(clKey, clEnd);
        break;
    }
    case _eVFILTERMODE::Between: {
        // The first empty value separates the two bounds. With the values 3, 7, empty, 5, nLeading
        // is 2: the lower key is made of 3 and 7, and the upper one of what follows the gap, from
        // index 3, here 5.
        const size_t nLeading = std::ranges::find_if(aclValues, &CAny::bIsEmpty) - aclValues.begin();
        if (nLeading == 0)
            pclMin->SetNull();
        else
            *pclMin = xclKeyOf(clAccess, pszKey, aclValues.first(nLeading));
        // Values without a gap give one key for both bounds: with 3, 7 alone, nLeading equals the
        // size, and the range shrinks to that single key.
        const bool bSeparated = nLeading > 0 && nLeading < aclValues.size();
        *pclMax = bSeparated ? xclKeyOf(clAccess, pszKey, aclValues.subspan(nLeading + 1)) : *pclMin;
        break;
    }
    case _eVFILTERMODE::Identical: *pclMax = *pclMin = xclKeyOf(clAccess, pszKey, aclValues); break;
    }
}

}  // namespace

// Tells the two text forms apart by wType alone: whatever is not AnsiString is read as wide
// characters, so the caller must pass one of these two forms.
CAUStringManip CContext::__clTextOf(const STManipAUB& stText) {
    if (stText.wType == type::AnsiString) return reinterpret_cast<const char*>(stText.pbyData);
    return reinterpret_cast<const wchar_t*>(stText.pbyData);
}

// Common run of the filters. fnFilter may be called again when the frame retries, so it must not
// depend on what an earlier try left behind.
bool CContext::__bRunFilter(char** ppszItem, Text pszFile, CFunctionRef<char*(CCommand&)> fnFilter) {
    return __bRunForText(ppszItem, pszFile, shape::Current | shape::EmptyOnFailure, [&](CCommand& clCommand) {
        *ppszItem = fnFilter(clCommand);
        // Reached once fnFilter has returned: a filter that throws does not mark the table.
        clCommand.pclGetAccess()->SetNewFilterOnTable();
    });
}

// Takes raw bounds with their sizes. The bounds and the condition are settled before the frame
// starts, so that a retry sees the same ones.
bool CContext::bVFiltre(char** ppszResult, Text pszFile, Text pszItem, const void* pMin, int32_t nMinSize,
                        const void* pMax, int32_t nMaxSize, Text pszCondition) {
    if (pszCondition && !*pszCondition) pszCondition = nullptr;
    // Without an upper bound the range is the single value pMin, and the size has to follow the
    // pointer.
    if (!pMax) {
        pMax = pMin;
        nMaxSize = nMinSize;
    }
    return __bRunFilter(ppszResult, pszFile, [&](CCommand& clCommand) {
        return clCommand.xclAccess(eOPENTIME::Read)
            .xpzVFiltre(pszItem, pMin, nMinSize, true, pMax, nMaxSize, true, pszCondition, true, nRawBoundForm);
    });
}

bool CContext::bVFiltre(char** ppszResult, Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax,
                        Text pszCondition) {
    return __bVFiltreAU(ppszResult, pszFile, pszItem, pclMin, pclMax, pszCondition);
}

bool CContext::bVFiltreAU(char** ppszResult, Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax,
                          STManipAUB stCondition) {
    return __bVFiltreAU(ppszResult, pszFile, pszItem, pclMin, pclMax, __clTextOf(stCondition));
}

// Both bounds are dereferenced, so pclMin must point to a value; pclMax may be a null pointer and
// then stands for pclMin.
bool CContext::__bVFiltreAU(char** ppszResult, Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax,
                            CAUStringManip clCondition) {
    if (!pclMax) pclMax = pclMin;
    if (clCondition.bNullOrEmptyOrSpace()) clCondition = nullptr;
    return __bRunFilter(ppszResult, pszFile, [&](CCommand& clCommand) {
        // Done inside the frame, so that an error raised for a null value is recorded like that of
        // another command.
        if (pclMin->bIsNull() || pclMax->bIsNull()) __xRefuseNull(clCommand, pszItem, 85);
        return clCommand.xclAccess(eOPENTIME::Read).xpzVFiltre(pszItem, pclMin, true, pclMax, true, clCondition, true);
    });
}

bool CContext::bVFiltreCondition(char** ppszResult, Text pszFile, Text pszCondition) {
    return __bVFiltreConditionAU(ppszResult, pszFile, pszCondition);
}

bool CContext::bVFiltreConditionAU(char** ppszResult, Text pszFile, STManipAUB stCondition) {
    return __bVFiltreConditionAU(ppszResult, pszFile, __clTextOf(stCondition));
}

bool CContext::__bVFiltreConditionAU(char** ppszResult, Text pszFile, const CAUStringManip& clCondition) {
    // A blank condition sets no filter: the answer is an empty text, no access is looked up, and
    // the current file does not change.
    if (clCondition.bNullOrEmptyOrSpace())
        return __bRunForText(ppszResult, pszFile, shape::EmptyOnFailure, [&] { __SetEmptyText(ppszResult); });
    return __bRunFilter(ppszResult, pszFile, [&](CCommand& clCommand) {
        return clCommand.xclAccess(eOPENTIME::Read).xpzVFiltre(clCondition);
    });
}

// ppclValues points to the start of one contiguous array of nValues values; it is not an array of
// pointers.
bool CContext::bVFiltreEx(char** ppszResult, Text pszFile, Text pszItem, _eVFILTERMODE eMode, uint32_t nValues,
                          CAny** ppclValues) {
    return __bRunFilter(ppszResult, pszFile, [&](CCommand& clCommand) {
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        CAny clMin, clMax;
        // The bounds are built after the access has been obtained, since the key is composed
        // through it.
        __xBuildKeyForFilterEx(&clMin, &clMax, clAccess, pszItem, eMode, {*ppclValues, nValues});
        // A null bound is handed on as a null pointer with its flag off, which leaves that side of
        // the range open.
        const CAny* const pclMin = clMin.bIsNull() ? nullptr : &clMin;
        const CAny* const pclMax = clMax.bIsNull() ? nullptr : &clMax;
        return clAccess.xpzVFiltre(pszItem, pclMin, pclMin != nullptr, pclMax, pclMax != nullptr, nullptr, true);
    });
}

// Works on a filter by the item's name and makes the file current when it succeeds.
bool CContext::bVActiveFiltre(Text pszFile, Text pszItem) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [&](CDataAccess& clAccess) { clAccess.xVActiveFiltre(pszItem); });
}

bool CContext::bVDesactiveFiltre(Text pszFile, Text pszItem) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [&](CDataAccess& clAccess) { clAccess.xVDesactiveFiltre(pszItem); });
}

// Goes straight to the table manager, because the setting concerns a pair of files: no access is
// fetched here and the current file stays as it was.
bool CContext::bVActiveFiltreAuto(Text pszFile, Text pszLinkedFile) {
    return __bRunCommand([&] { m_clTableManager.xVFiltreAuto(true, pszFile, pszLinkedFile); });
}

bool CContext::bVDesactiveFiltreAuto(Text pszFile, Text pszLinkedFile) {
    return __bRunCommand([&] { m_clTableManager.xVFiltreAuto(false, pszFile, pszLinkedFile); });
}
