#pragma once

#include "host/PropertyNumbers.h"

class CAny;
class CXError;

// Every property access goes through these. `pObject` is the address of an object of the kind's own class, `nIndex`
// the subscript or -1. A property that the kind does not serve fills the error and gives false.

bool PROP_bGetProperty(const void* pObject, int32_t nIndex, eVXOBJECTTYPE eKind, int32_t nProperty, CAny* pValue,
                       CXError* pclError);
bool PROP_bSetProperty(const void* pObject, int32_t nIndex, eVXOBJECTTYPE eKind, int32_t nProperty, const CAny* pValue,
                       CXError* pclError);

/// The types of the member functions that serve one property.
using FnPropertyReader = bool(int32_t nIndex, CAny* pValue, CXError* pclError) const;
using FnPropertyWriter = bool(int32_t nIndex, const CAny* pValue, CXError* pclError);

/// What a writer reads as an integer: a boolean or a 4-byte integer, and 0 for any other type.
int32_t PROP_nGetInteger(const CAny* pValue);
/// What a writer reads as a text: the empty one for a value that is no 8-bit text.
const char* PROP_pszGetText(const CAny* pValue);
/// Whether a text value holds a zero character before its end: as a C string it would stop there.
bool PROP_bTextHoldsZero(const CAny* pValue);

/// Whether the subscript of an item's property is the rank of a thumbnail.
constexpr bool PROP_bIndexIsThumbnail(int32_t nProperty) {
    return (nProperty >= prop::NbThumbnail && nProperty <= prop::Thumbnail) ||
           nProperty == prop::InfoThumbnailGeneration;
}
