/*
 * Carries the properties of a link description between CAny values and the link's own getters and
 * setters. bGetProperty and bSetProperty hand a request to the property table, which picks one of
 * the handlers below by property number and calls it back on the same link. A reading handler
 * passes the getter's result to a bGive overload, which always returns true. A writing handler
 * converts the value with a PROP_ helper and returns what the setter returns, so the read-only and
 * range checks stay in the setters.
 */
#include <cstring>
#include <string_view>

#include "items/Link.h"
#include "items/PropertyTable.h"
#include "storage/VXError.h"
#include "values/Any.h"

// Reads only the three types tested here. Any other type, a text included, counts as 0 and raises
// no error, so the text "5" reaches a setter as 0.
int32_t PROP_nGetInteger(const CAny* pValue) {
    const uint16_t wType = pValue->wGetType();
    return wType == type::Bool || wType == type::UI4 || wType == type::I4 ? pValue->Get<int32_t>() : 0;
}

// Never returns null: a conversion that fails, or that succeeds with a null pointer, gives the
// empty text.
const char* PROP_pszGetText(const CAny* pValue) {
    const char* pszText = nullptr;
    return pValue->nGetPCXSTR(&pszText) == result::Ok && pszText ? pszText : "";
}

// Looks for a zero character inside the raw data, where a reader of zero-terminated text would
// stop early. Types other than the two texts give false.
bool PROP_bTextHoldsZero(const CAny* pValue) {
    const std::string_view svData = pValue->svGetUtilData();
    switch (pValue->wGetType()) {
    case type::AnsiString: return svData.find('\0') != std::string_view::npos;
    case type::UnicodeString:
        // Goes by whole characters, because a single zero byte proves nothing: with two-byte
        // characters "AB" is 41 00 42 00, which holds zero bytes but no zero character. Bytes left
        // over at the end are ignored.
        for (size_t i = 0; i + sizeof(wchar_t) <= svData.size(); i += sizeof(wchar_t)) {
            wchar_t wc = 0;
            // Copied out because the view promises no alignment for wchar_t.
            std::memcpy(&wc, svData.data() + i, sizeof wc);
            if (wc == 0) return true;
        }
        return false;
    default: return false;
    }
}

namespace {

bool bGive(CAny* pValue, const char* pszText) {
    pValue->SetText(pszText);
    return true;
}

bool bGive(CAny* pValue, int32_t nValue) {
    pValue->SetI4(nValue);
    return true;
}

// The cast selects the int32_t overload, so the rule is given as its number and the call does not
// come back here.
bool bGive(CAny* pValue, _eVINTEGRITYRULE eRule) {
    return bGive(pValue, static_cast<int32_t>(eRule));
}

// Casts without a range check, and a value of an unread type becomes rule 0. Refusing a bad number
// is left to the setter that receives it.
_eVINTEGRITYRULE eGetRule(const CAny* pValue) {
    return static_cast<_eVINTEGRITYRULE>(PROP_nGetInteger(pValue));
}

}  // namespace

// The index is dropped and -1 passed instead, as the link handlers ignore it.
bool CLink::bGetProperty(int32_t, int32_t nProperty, CAny* pValue, CXError* pclError) const {
    return PROP_bGetProperty(this, -1, eVXOBJECTTYPE::LinkDescription, nProperty, pValue, pclError);
}

// The LinkDescription kind selects the column that holds the writers. Under the Link kind, every
// write would end in bSetPropInvalid.
bool CLink::bSetProperty(int32_t, int32_t nProperty, const CAny* pValue, CXError* pclError) {
    return PROP_bSetProperty(this, -1, eVXOBJECTTYPE::LinkDescription, nProperty, pValue, pclError);
}

// Stands in the table for each number that has no link property, so an unknown property fails with
// an error that names the link.
bool CLink::bGetPropInvalid(int32_t, CAny*, CXError* pclError) const {
    return bSetErrorForKL_And_RetFALSE(pclError, family::Link, 1, err::LinkPropertyNotReadable, pzGetName());
}

// Also serves known properties whose writing is refused, which for an opened link is all of them.
bool CLink::bSetPropInvalid(int32_t, const CAny*, CXError* pclError) {
    return bSetErrorForKL_And_RetFALSE(pclError, family::Link, 2, err::LinkPropertyNotWritable, pzGetName());
}

bool CLink::bGetPropName(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, pzGetName());
}

bool CLink::bSetPropName(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetName(PROP_pszGetText(pValue), pclError);
}

// The properties say source and linked where the class says primary and foreign; the handlers
// below keep that pairing throughout.
bool CLink::bGetPropSourceFile(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, pzGetTablePrimary());
}

bool CLink::bSetPropSourceFile(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetTablePrimary(PROP_pszGetText(pValue), pclError);
}

bool CLink::bGetPropLinkedFile(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, pzGetTableForeign());
}

bool CLink::bSetPropLinkedFile(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetTableForeign(PROP_pszGetText(pValue), pclError);
}

bool CLink::bGetPropSourceKey(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, pzGetItemPrimary());
}

bool CLink::bSetPropSourceKey(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetItemPrimary(PROP_pszGetText(pValue), pclError);
}

bool CLink::bGetPropLinkedKey(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, pzGetItemForeign());
}

bool CLink::bSetPropLinkedKey(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetItemForeign(PROP_pszGetText(pValue), pclError);
}

bool CLink::bGetPropMinSourceCardinality(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, nGetPrimaryMin());
}

bool CLink::bSetPropMinSourceCardinality(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetPrimaryCardinalityMin(PROP_nGetInteger(pValue), pclError);
}

bool CLink::bGetPropMaxSourceCardinality(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, nGetPrimaryMax());
}

bool CLink::bSetPropMaxSourceCardinality(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetPrimaryCardinalityMax(PROP_nGetInteger(pValue), pclError);
}

bool CLink::bGetPropMinLinkedCardinality(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, nGetForeignMin());
}

bool CLink::bSetPropMinLinkedCardinality(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetForeignCardinalityMin(PROP_nGetInteger(pValue), pclError);
}

bool CLink::bGetPropMaxLinkedCardinality(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, nGetForeignMax());
}

bool CLink::bSetPropMaxLinkedCardinality(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetForeignCardinalityMax(PROP_nGetInteger(pValue), pclError);
}

// The getter gives an _eVINTEGRITYRULE, not the eRULE that the link stores. The writer takes the
// same enumeration, so reading and writing use one numbering.
bool CLink::bGetPropModificationRule(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, eGetModificationRule());
}

bool CLink::bSetPropModificationRule(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetModificationRule(eGetRule(pValue), pclError);
}

bool CLink::bGetPropDeletionRule(int32_t, CAny* pValue, CXError*) const {
    return bGive(pValue, eGetDeletionRule());
}

bool CLink::bSetPropDeletionRule(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetDeletionRule(eGetRule(pValue), pclError);
}
