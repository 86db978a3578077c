// The properties of an item's description. The index of a handler counts from 0, and -1 is none.

#include <algorithm>
#include <string>

#include "items/Item.h"
#include "storage/VXError.h"
#include "values/Any.h"

namespace {

// A null text is given as the empty string, so a handler can pass on what a getter returns without
// testing it. The bGive helpers for text, integers and booleans return true, which lets a handler
// be written as a check, then && and the gift.
bool bGiveText(CAny* pValue, const char* pszText) {
    pValue->SetText(pszText ? pszText : "");
    return true;
}

// The cast lets one helper take enums, signed numbers and unsigned counts alike. The value has 32
// signed bits, so a count up to INT32_MAX keeps its number.
template <class T>
bool bGiveInteger(CAny* pValue, T value) {
    pValue->SetI4(static_cast<int32_t>(value));
    return true;
}

bool bGiveBool(CAny* pValue, bool bValue) {
    pValue->SetBool(bValue);
    return true;
}

// Turns a handler's index into the one the validators take, which counts from 1: 0 becomes 1 and 4
// becomes 5. Negative numbers pass unchanged, so -1 stays none and -3 is still there to be
// refused. INT32_MAX passes unchanged too, because adding 1 to it would overflow.
int32_t nFromOne(int32_t nIndex) {
    return nIndex < 0 || nIndex == INT32_MAX ? nIndex : nIndex + 1;
}

// Only tests the index. The validator lowers nComponent back to a count from 0, but that copy is
// dropped, and callers go on with their own nIndex. On a key of 3 components, 2 is tried as 3 and
// accepted, 3 is tried as 4 and refused, and -1 is accepted as the whole key.
bool bValidComponent(const CItem& clItem, int32_t nIndex, CXError* pclError) {
    int32_t nComponent = nFromOne(nIndex);
    return clItem.__bValidKLComponent_Get(&nComponent, pclError);
}

// The key type holds bits that say what to ignore, so the answer is the reverse of the bit: set
// gives false, clear gives true. After the check a negative index can only be -1, which reads the
// key type of the whole item instead of one component's.
bool bGiveSensitivity(const CItem& clItem, uint16_t wIgnoreBit, int32_t nIndex, CAny* pValue, CXError* pclError) {
    return bValidComponent(clItem, nIndex, pclError) &&
           bGiveBool(pValue, !((nIndex < 0 ? clItem.wGetKeyType() : clItem.wGetKeyType(nIndex)) & wIgnoreBit));
}

// Setting a sensitivity to 0 turns the ignore bit on, and any other number turns it off, the
// mirror of bGiveSensitivity. The setter behind pfnSetIgnore returns nothing, so the index has to
// be refused before the call. It then receives the index as the handler has it, from 0, with -1
// for none.
bool bTakeSensitivity(CItem& clItem, void (CItem::*pfnSetIgnore)(bool, int32_t), int32_t nIndex, const CAny* pValue,
                      CXError* pclError) {
    if (nIndex < -1 || nIndex >= UINT16_MAX)
        return bSetErrorForKL_And_RetFALSE(pclError, family::Item, 23, err::PropertyIndexOutOfRange, nIndex,
                                           clItem.pszGetName());
    (clItem.*pfnSetIgnore)(PROP_nGetInteger(pValue) == 0, nIndex);
    return true;
}

// The property belongs to the whole item, so only no index, or the first one, is accepted. The
// caller passes its own site number, which tells a refused read from a refused write.
bool bValidNullIndex(const CItem& clItem, int32_t nIndex, uint32_t nSite, CXError* pclError) {
    return nIndex == -1 || nIndex == 0 ||
           bSetErrorForKL_And_RetFALSE(pclError, family::Item, nSite, err::NullDefaultTakesNoIndex,
                                       clItem.pszGetName());
}

// Reads one side of a thumbnail type. An item without thumbnails, or a position past the last
// type, gives 0 and no error; only a type of another kind is an error.
bool bGiveThumbnailBound(const CItem& clItem, bool bWidth, int32_t nIndex, CAny* pValue, CXError* pclError) {
    // Without an index the first type is meant. Any lower negative becomes a huge unsigned
    // position, -2 being 4294967294, and so falls under the test for past the end.
    const uint32_t nPosition = nIndex == -1 ? 0 : nIndex;
    if (!clItem.bThumbnail() || nPosition >= clItem.nGetNumThumbnailType()) return bGiveInteger(pValue, 0);
    _stTHUMBNAILTYPE stType;
    clItem.GetThumbnailType(nPosition, &stType);
    if (stType.eKind != eTHUMBNAILTYPE::Bounded)
        return bSetErrorForKL_And_RetFALSE(pclError, family::Item, bWidth ? 52 : 53, err::ThumbnailNotSized,
                                           nPosition + 1, clItem.pszGetName());
    return bGiveInteger(pValue, bWidth ? stType.wMaxWidth : stType.wMaxHeight);
}

// Changes one side of a thumbnail type, or adds a type when the position is just past the last.
// With 2 types, positions 0 and 1 are changed, 2 adds a third, and 3 is refused.
bool bTakeThumbnailBound(CItem& clItem, bool bWidth, int32_t nIndex, const CAny* pValue, CXError* pclError) {
    const uint32_t nPosition = nIndex == -1 ? 0 : nIndex;
    const uint32_t nCount = clItem.nGetNumThumbnailType();
    // Read as unsigned, so that one comparison refuses negative bounds as well: -1 becomes
    // 4294967295, which is above UINT16_MAX. The test must come before the cast to 16 bits, which
    // would cut a large bound to a small one.
    const uint32_t nBound = PROP_nGetInteger(pValue);
    if (nPosition > nCount || nBound > UINT16_MAX)
        return bSetErrorForKL_And_RetFALSE(pclError, family::Item, bWidth ? 48 : 50, err::ThumbnailOutOfRange,
                                           nCount + 1, UINT16_MAX);

    const auto wBound = static_cast<uint16_t>(nBound);
    // A new type gets the same bound on both sides, since only one is known yet. Giving a width of
    // 200 adds a type of 200 by 200, and the height can then be set at the same position.
    _stTHUMBNAILTYPE stType{.eKind = eTHUMBNAILTYPE::Bounded, .wMaxWidth = wBound, .wMaxHeight = wBound};
    if (nPosition == nCount) {
        clItem.AddThumbnailType(&stType);
        // Needed for the new type to be seen: bGiveThumbnailBound answers 0 as long as
        // bThumbnail() is false.
        clItem.SetThumbnail(true);
        return true;
    }
    // The stored type replaces the one prepared above, so the test that follows looks at the kind
    // the item really has.
    clItem.GetThumbnailType(nPosition, &stType);
    if (stType.eKind != eTHUMBNAILTYPE::Bounded)
        return bSetErrorForKL_And_RetFALSE(pclError, family::Item, bWidth ? 49 : 51, err::ThumbnailNotSized, nPosition,
                                           clItem.pszGetName());
    bWidth ? clItem.SetThumbnailWidth(nPosition, wBound) : clItem.SetThumbnailHeight(nPosition, wBound);
    return true;
}

}  // namespace

// The machine's subscripts count from 1, as they do on the item of an opened file.

bool CItem::bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pValue, CXError* pclError) const {
    // A program's subscript becomes the handler's index: 3 becomes 2, while 0 and 1 both become 0.
    // A negative one is left alone, so -1 still means none. bSetProperty does the same, which
    // keeps reads and writes on the same element.
    if (nIndex > 0) --nIndex;
    return PROP_bGetProperty(this, nIndex, eVXOBJECTTYPE::ItemDescription, nProperty, pValue, pclError);
}

bool CItem::bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pValue, CXError* pclError) {
    if (nIndex > 0) --nIndex;
    return PROP_bSetProperty(this, nIndex, eVXOBJECTTYPE::ItemDescription, nProperty, pValue, pclError);
}

// Answers for a property that cannot be read: it leaves the value alone and fails with the item's
// name. bSetPropInvalid is its counterpart for writing.
bool CItem::bGetPropInvalid(int32_t, CAny*, CXError* pclError) const {
    return bSetErrorForKL_And_RetFALSE(pclError, family::Item, 13, err::ItemPropertyNotReadable, pszGetName());
}

bool CItem::bGetPropName(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, pszGetName());
}

bool CItem::bGetPropType(int32_t, CAny* pValue, CXError*) const {
    return bGiveInteger(pValue, eGetItemType());
}

bool CItem::bGetPropDimension(int32_t, CAny* pValue, CXError*) const {
    return bGiveInteger(pValue, m_nDimension);
}

bool CItem::bGetPropSize(int32_t, CAny* pValue, CXError*) const {
    return bGiveInteger(pValue, nGetLogicalSize(0));
}

bool CItem::bGetPropDefaultValue(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    // The validator wants an index from 1 and writes back one from 0, so nElement is ready for
    // pclDefaultValue afterwards. Without an index, an item of one element uses element 0, and an
    // array is refused.
    int32_t nElement = nFromOne(nIndex);
    if (!__bValidKLIndex_Allowed(&nElement, false, pclError)) return false;
    const CAny* pclDefault = pclDefaultValue(nElement);
    // An element without a default is not an error; it reads as empty text.
    if (!pclDefault) return bGiveText(pValue, "");
    *pValue = *pclDefault;
    // The flags are cleared on the program's copy only; the item's own default is const here and
    // keeps its own.
    pValue->ClearFlags();
    return true;
}

// The index is checked, but the answer is the key type of the item, the same for each valid
// component.
bool CItem::bGetPropKeyType(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bValidComponent(*this, nIndex, pclError) && bGiveInteger(pValue, eGetKeyType());
}

// Gives an empty text for an item that is no key. Otherwise a stored XBase expression comes first,
// and failing that the expression is rebuilt from the component names, joined by the same plus
// sign that bSetKeyExpression splits on.
bool CItem::bGetPropKeyExpression(int32_t, CAny* pValue, CXError*) const {
    if (!bIsKey()) return bGiveText(pValue, "");
    if (!m_sXBaseKeyExpression.bIsAbsentOrEmpty()) return bGiveText(pValue, pszGetXBaseKeyExpression());
    std::string strExpression;
    for (int32_t i = 0; i < static_cast<int32_t>(nGetNumComponents()); ++i) {
        if (i > 0) strExpression += '+';
        // A component without a name adds nothing, but its plus sign is already there, so the
        // place still shows: A, none and C give A++C.
        if (const char* pszComponent = pszGetComponent(i)) strExpression += pszComponent;
    }
    return bGiveText(pValue, strExpression.c_str());
}

bool CItem::bGetPropAccentSensitive(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bGiveSensitivity(*this, keyword::IgnoreAccents, nIndex, pValue, pclError);
}

bool CItem::bGetPropCaseSensitive(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bGiveSensitivity(*this, keyword::IgnoreCase, nIndex, pValue, pclError);
}

bool CItem::bGetPropPunctuationSensitive(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bGiveSensitivity(*this, keyword::IgnorePunctuation, nIndex, pValue, pclError);
}

bool CItem::bGetPropPhysicalIndex(int32_t, CAny* pValue, CXError*) const {
    // The physical index is kept from 0 and shown from 1.
    return bGiveInteger(pValue, m_nPhysicalIndice + 1);
}

bool CItem::bGetPropNumComponent(int32_t, CAny* pValue, CXError*) const {
    return bGiveInteger(pValue, nGetNumComponents());
}

bool CItem::bGetPropMemo(int32_t, CAny* pValue, CXError*) const {
    return bGiveBool(pValue, bMemo_());
}

bool CItem::bGetPropLiteral(int32_t, CAny* pValue, CXError*) const {
    return bGiveBool(pValue, bLiteral_() || bMemoText_() || m_eStorageType == eVXTYPES::Char);
}

bool CItem::bGetPropComposedKey(int32_t, CAny* pValue, CXError*) const {
    return bGiveBool(pValue, bIsComposedKey());
}

// No index means the first component. As -1 also passes the check on an item without components,
// the empty table is tested before anything is fetched from it.
bool CItem::bGetPropComponent(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bValidComponent(*this, nIndex, pclError) &&
           bGiveText(pValue, m_tabComponents.empty() ? "" : pszGetComponent(std::max(nIndex, 0)));
}

bool CItem::bGetPropNumerical(int32_t, CAny* pValue, CXError*) const {
    return bGiveBool(pValue, bNumerical());
}

bool CItem::bGetPropBinary(int32_t, CAny* pValue, CXError*) const {
    return bGiveBool(pValue, bBinary_() || bMemoBinary_());
}

bool CItem::bGetPropCaption(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, pszGetCaption());
}

// The order is asked with the handler's own index, so -1 reaches eGetOrderType unchanged.
bool CItem::bGetPropOrderType(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bValidComponent(*this, nIndex, pclError) && bGiveInteger(pValue, eGetOrderType(nIndex));
}

bool CItem::bGetPropInitialItem(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, pszGetNameInSource());
}

bool CItem::bGetPropInitialFile(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, pszGetSourceName());
}

bool CItem::bGetPropExtendedInfo(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, pszGetExtendedInfo());
}

bool CItem::bGetPropNullDefaultValue(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bValidNullIndex(*this, nIndex, 45, pclError) && bGiveBool(pValue, m_bNullDefaultValue);
}

bool CItem::bGetPropNbThumbnail(int32_t, CAny* pValue, CXError*) const {
    return bGiveInteger(pValue, nGetNumThumbnailType());
}

bool CItem::bGetPropMaxThumbnailWidth(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bGiveThumbnailBound(*this, true, nIndex, pValue, pclError);
}

bool CItem::bGetPropMaxThumbnailHeight(int32_t nIndex, CAny* pValue, CXError* pclError) const {
    return bGiveThumbnailBound(*this, false, nIndex, pValue, pclError);
}

// A description gives an empty binary value here, whatever the index, so the type is right even
// without an image.
bool CItem::bGetPropThumbnail(int32_t, CAny* pValue, CXError*) const {
    pValue->SetBinary("", 0);
    return true;
}

bool CItem::bGetPropVisibleEndUser(int32_t, CAny* pValue, CXError*) const {
    return bGiveBool(pValue, bGetVisibleEndUser());
}

bool CItem::bGetPropInfoThumbnailGeneration(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, "");
}

bool CItem::bGetPropIntegerPart(int32_t, CAny* pValue, CXError*) const {
    return bGiveInteger(pValue, m_nIntegerPart);
}

bool CItem::bGetPropDecimalPart(int32_t, CAny* pValue, CXError*) const {
    return bGiveInteger(pValue, m_nDecimalPart);
}

bool CItem::bGetPropLocale(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, pszGetUnicodeLocale());
}

bool CItem::bGetPropDescribedLocale(int32_t, CAny* pValue, CXError*) const {
    return bGiveText(pValue, pszGetDescribedUnicodeLocale_());
}

bool CItem::bGetPropKeySize(int32_t, CAny* pValue, CXError*) const {
    // A read-only item gives its size in characters rather than bytes: halved for Unicode, then
    // one less for text. A read-only Unicode text key of 42 bytes gives 21, then 20. An item that
    // can still be changed gives nGetKeySize() as it is.
    uint32_t nSize = nGetKeySize();
    if (m_bReadOnly && bUnicode_()) nSize /= 2;
    if (m_bReadOnly && (bLiteralAll_() || bMemoText_())) --nSize;
    return bGiveInteger(pValue, nSize);
}

bool CItem::bSetPropInvalid(int32_t, const CAny*, CXError* pclError) {
    return bSetErrorForKL_And_RetFALSE(pclError, family::Item, 12, err::ItemPropertyNotWritable, pszGetName());
}

bool CItem::bSetPropName(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetName(PROP_pszGetText(pValue), pclError);
}

bool CItem::bSetPropType(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetType(static_cast<_eVITEMTYPE>(PROP_nGetInteger(pValue)), pclError);
}

bool CItem::bSetPropDimension(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetDimension(PROP_nGetInteger(pValue), pclError);
}

bool CItem::bSetPropSize(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetLogicalSize(PROP_nGetInteger(pValue), pclError);
}

// The index goes out counted from 1, because bSetDefaultValue passes it to
// __bValidKLIndex_Allowed, which lowers it again.
bool CItem::bSetPropDefaultValue(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bSetDefaultValue(pValue, nFromOne(nIndex), pclError);
}

// The cast lets any number through; one that names no key type is refused at the end of
// bSetKeyType.
bool CItem::bSetPropKeyType(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetKeyType(static_cast<_eVKEYTYPE>(PROP_nGetInteger(pValue)), pclError);
}

bool CItem::bSetPropKeyExpression(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetKeyExpression(PROP_pszGetText(pValue), pclError);
}

// The three sensitivity setters differ only in the member they point bTakeSensitivity to.
bool CItem::bSetPropAccentSensitive(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bTakeSensitivity(*this, &CItem::SetIgnoreAccent, nIndex, pValue, pclError);
}

bool CItem::bSetPropCaseSensitive(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bTakeSensitivity(*this, &CItem::SetIgnoreCase, nIndex, pValue, pclError);
}

bool CItem::bSetPropPunctuationSensitive(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bTakeSensitivity(*this, &CItem::SetIgnorePunctuation, nIndex, pValue, pclError);
}

// An empty name is accepted and changes nothing, even without an index. A real name needs one, and
// bSetComponent refuses -1.
bool CItem::bSetPropComponent(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bSetComponent(PROP_pszGetText(pValue), nFromOne(nIndex), pclError);
}

bool CItem::bSetPropOrderType(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bSetOrderType(static_cast<_eVORDER>(PROP_nGetInteger(pValue)), nFromOne(nIndex), pclError);
}

bool CItem::bSetPropExtendedInfo(int32_t, const CAny* pValue, CXError*) {
    try {
        xSetExtendedInfo(PROP_pszGetText(pValue));
    } catch (...) {
        // Without memory, the item keeps the text that it has.
    }
    // The answer is true whether or not the text was taken, and the error object is left
    // untouched.
    return true;
}

bool CItem::bSetPropNullDefaultValue(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    if (!bValidNullIndex(*this, nIndex, 44, pclError)) return false;
    SetNullDefaultValue(PROP_nGetInteger(pValue) != 0);
    return true;
}

bool CItem::bSetPropMaxThumbnailWidth(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bTakeThumbnailBound(*this, true, nIndex, pValue, pclError);
}

bool CItem::bSetPropMaxThumbnailHeight(int32_t nIndex, const CAny* pValue, CXError* pclError) {
    return bTakeThumbnailBound(*this, false, nIndex, pValue, pclError);
}

bool CItem::bSetPropVisibleEndUser(int32_t, const CAny* pValue, CXError*) {
    SetVisibleEndUser(PROP_nGetInteger(pValue) != 0);
    return true;
}

// The digits are not compared with the item's size here. That happens when a decimal is stored,
// where bCastToItem tests the value against both.
bool CItem::bSetPropIntegerPart(int32_t, const CAny* pValue, CXError*) {
    SetIntegerPart(PROP_nGetInteger(pValue));
    return true;
}

bool CItem::bSetPropDecimalPart(int32_t, const CAny* pValue, CXError*) {
    SetDecimalPart(PROP_nGetInteger(pValue));
    return true;
}

bool CItem::bSetPropLocale(int32_t, const CAny* pValue, CXError*) {
    SetUnicodeLocaleTransforme(PROP_pszGetText(pValue));
    return true;
}

bool CItem::bSetPropKeySize(int32_t, const CAny* pValue, CXError* pclError) {
    return bSetKeySize(PROP_nGetInteger(pValue), pclError);
}
