// An item value as the machine reads and writes it, and its properties.

#include <algorithm>
#include <cstring>

#include "access/DataAccess.h"
#include "clientcache/SnapShotVXClient.h"
#include "context/Context.h"
#include "host/NiveauPile.h"
#include "items/ItemDataMemo.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

namespace {

// Serves the machine's reads and writes of item values and properties, either through plain
// buffers and CAny values or through its stack. Each entry point first checks the access, which
// also turns the machine's index, counted from 1, into one counted from 0. Reads then take the
// record from _xpclGetRecordForMachine, and the value methods usually end in _bSucceed, which
// clears an error left from before. Refusals are returned as false with the error filled in, and
// property failures are also recorded in the context.
uint16_t wSizeWord(const CItem& clItem) {
    // A decimal packs its two figures into one word: precision 18 and scale 4 give 18 * 256 + 4 =
    // 4612. Other types give their item size, cut to 16 bits.
    return static_cast<uint16_t>(clItem.wGetKLType() == type::Decimal ? clItem.nGetPrecision() << 8 | clItem.nGetScale()
                                                                      : clItem.nGetItemSize());
}

// Only literal items have their blanks trimmed or padded on reading; None leaves the value as
// stored.
eVSPACEMANAGMENT eSpaceOnRead(const CItemData& clItem) {
    return clItem.bLiteral_() ? clItem.eGetSpace() : eVSPACEMANAGMENT::None;
}

// An index of -1 means that none was given. With a count of 3, the values -1, 1, 2 and 3 fit,
// while 0 and 4 do not. The sign is tested before the cast, which would turn a negative index into
// a huge one.
bool bIndexFits(int32_t nIndex, uint32_t nCount) {
    return nIndex == -1 || (nIndex >= 1 && static_cast<uint32_t>(nIndex) <= nCount);
}

}  // namespace

// The index is changed only when all checks pass: 3 becomes 2, and -1 becomes 0. Availability has
// to be tested first, since the later messages read names through the access.
bool CItemData::_bCheckValueAccess(int32_t* pnIndex, bool bWrite, CXError* pclError) const {
    if (!bStillAvailable()) return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 19, err::ItemUnavailable);
    const int32_t nIndex = *pnIndex;
    const auto pszTable = [this] { return m_pclFinalAccess->pszGetName(); };
    // Leaving the index out is accepted only for an item of dimension 1, where there is no doubt
    // about the element meant.
    if (nIndex == -1 && nGetDimension_() != 1)
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 20, err::ItemIndexMissing, pszTable(),
                                           pszGetName_());
    if (!bIndexFits(nIndex, nGetDimension_()))
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 21, err::ItemIndexOutOfRange, nIndex, pszTable(),
                                           pszGetName_(), nIndex);
    if (bWrite && bComposed_())
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 22, err::CompositeKeyNotWritable, pszTable(),
                                           pszGetName_());
    // A hidden item is reported as unknown, in the same way as a name that does not exist.
    if (!m_bVisible)
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 23, err::ItemUnknown, pszGetName_(), pszTable());
    *pnIndex = nIndex == -1 ? 0 : nIndex - 1;
    return true;
}

bool CItemData::__bCheckPropertyAccess(int32_t* pnIndex, int32_t nProperty, CXError* pclError) const {
    if (!bStillAvailable()) return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 24, err::ItemUnavailable);
    const int32_t nIndex = *pnIndex;
    const char* pszTable = m_pclFinalAccess->pszGetName();
    // For a thumbnail property of a binary memo the index designates a thumbnail, so the item's
    // bounds do not apply. For a composite key it designates a component, and their number is the
    // limit.
    if (!(bMemoBinary_() && PROP_bIndexIsThumbnail(nProperty)) &&
        !bIndexFits(nIndex, bComposed_() ? m_pclItem->nGetNumComponents() : nGetDimension_()))
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 25, err::ItemIndexOutOfRange, nIndex, pszTable,
                                           pszGetName_(), nIndex);
    if (!m_bVisible)
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 26, err::ItemUnknown, pszGetName_(), pszTable);
    // Unlike the check for values, this one leaves -1 as it is, so the property code can still
    // tell the whole item from its first element, which arrives as 0.
    if (nIndex > 0) --*pnIndex;
    return true;
}

// On a server snapshot of a query, a current record without a number is read at this moment. The
// type of access has to be tested before the cast, and the record is asked for again because the
// read may have put another in its place.
CRecord* CItemData::_xpclGetRecordForMachine() const {
    CRecord* pclRecord = m_pclAccess->pclGetCurrentRecord();
    if (!pclRecord || pclRecord->llGetRecNum() != recnum::None || !m_pclAccess->vbQuery() ||
        m_pclAccess->eGetAccessType() != eDATAACCESSTYPE::ServerSnapShot)
        return pclRecord;
    static_cast<CSnapShotVXClient*>(m_pclAccess)->xAutoRead();
    return m_pclAccess->pclGetCurrentRecord();
}

// Returns true so that it can close an && chain. There it runs only after the stack has accepted
// the value, and so never wipes out the error of a failed call.
bool CItemData::_bSucceed(CXError* pclError) {
    if (pclError && pclError->bIsError()) pclError->RAZ();
    return true;
}

// A missing value, or one with any flag set, is replaced by an empty text. The replacement is a
// single object shared by all callers, so it must stay unchanged.
const CAny* CItemData::_pclWithoutNull(const CAny* pclValue) {
    static const CAny clEmptyText = [] {
        CAny clText;
        clText.__SetType(type::Text);
        return clText;
    }();
    return pclValue && pclValue->wGetFlags() == 0 ? pclValue : &clEmptyText;
}

uint32_t CItemData::nGetLogicalSize(int32_t nIndex, CXError* pclError) const {
    return __bCheckPropertyAccess(&nIndex, prop::Size, pclError) ? m_pclItem->nGetLogicalSize(nIndex) : 0;
}

bool CItemData::bGetValue(void* pBuffer, uint32_t* pnSize, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, false, pclError)) return false;
    vxGetValue(pBuffer, copyflag::Ansi, pnSize, _xpclGetRecordForMachine(), nIndex);
    if (const eVSPACEMANAGMENT eSpace = eSpaceOnRead(*this); eSpace != eVSPACEMANAGMENT::None) {
        auto* pszText = static_cast<char*>(pBuffer);
        size_t nLength = nGetDataSize(pszText, -1);
        // The end is written before the blanks are handled, so the buffer needs room for one byte
        // after the data. Trimming then walks back from there: AB followed by two blanks goes from
        // length 4 to 2.
        pszText[nLength] = '\0';
        if (eSpace != eVSPACEMANAGMENT::Trim)
            STR_Complete(pszText, m_pclItem->nGetItemSize(), ' ');
        else
            while (nLength > 0 && pszText[nLength - 1] == ' ') pszText[--nLength] = '\0';
    }
    return _bSucceed(pclError);
}

bool CItemData::bGetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, false, pclError)) return false;
    vxGetValue(pclValue, _xpclGetRecordForMachine(), nIndex, copyflag::Unicode);
    // A null reaches the machine as an ordinary value; whether the item is null is asked through
    // prop::Null.
    pclValue->SetNull(false);
    const eVSPACEMANAGMENT eSpace = eSpaceOnRead(*this);
    // Trimming and padding work on the string inside the value, so they are left out when the cast
    // to text fails.
    if (eSpace != eVSPACEMANAGMENT::None && !result::bFailed(pclValue->nCastTo(type::AnsiString))) {
        if (eSpace == eVSPACEMANAGMENT::Trim)
            pclValue->clGetDSTR().SansEspace();
        else
            pclValue->clGetDSTR().nComplete(m_pclItem->nGetUsefulSize(), ' ');
    }
    return _bSucceed(pclError);
}

bool CItemData::bSetValue(const void* pValue, int32_t nSize, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, true, pclError)) return false;
    // A negative size means that the caller gave none, and the size is then left to xSetValue.
    if (nSize < 0)
        xSetValue(valueflag::Ansi, pValue, nIndex);
    else
        xSetValueSize(valueflag::Ansi, pValue, nSize, nIndex);
    return _bSucceed(pclError);
}

bool CItemData::bSetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, true, pclError)) return false;
    // Writing a null value stores an empty text. Making the item null is the work of __bSetNull.
    vxSetValue(nullptr, _pclWithoutNull(pclValue), nIndex);
    return _bSucceed(pclError);
}

bool CItemData::bKL_GetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, false, pclError)) return false;
    const CRecord* pclRecord = _xpclGetRecordForMachine();
    // Composite and calculated values are obtained through a CAny rather than straight from the
    // item's place in the record.
    if (bComposed_() || m_piCalculated) {
        CAny clValue;
        vxGetValue(&clValue, pclRecord, nIndex, copyflag::Unicode);
        if (!bComposed_()) return piStack->bSetValue(&clValue, pclError) && _bSucceed(pclError);
        // A composite key that does not come back as plain binary is pushed as an empty buffer.
        // The view points into clValue, which therefore has to outlive the push.
        const std::string_view svKey =
            clValue.wGetTypeWord() == type::Binary ? clValue.svGetUtilData() : std::string_view();
        CAny clBuffer;
        clBuffer.Set(type::Buffer, svKey.data(), static_cast<uint32_t>(svKey.size()));
        return piStack->bSetRawValue(&clBuffer.stGetArea(), type::Buffer, 0, 0, pclError) && _bSucceed(pclError);
    }
    const eVSPACEMANAGMENT eSpace = eSpaceOnRead(*this);
    // The raw bytes are not touched here; the stack is told what to do with the blanks. Unicode is
    // tested first, so such an item gets no blank handling.
    const uint32_t dwFlags = bUnicode_()                        ? rawvalue::Utf16
                             : eSpace == eVSPACEMANAGMENT::None ? 0
                             : eSpace == eVSPACEMANAGMENT::Trim ? rawvalue::TrimBlanks
                                                                : rawvalue::PadWithBlanks;
    return piStack->bSetRawValue(vxpGetValue(pclRecord, nIndex), nGetKLType(), dwFlags, wSizeWord(*m_pclItem),
                                 pclError) &&
           _bSucceed(pclError);
}

bool CItemData::bKL_SetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, true, pclError)) return false;
    CRecord* pclRecord = m_pclAccess->pclGetCurrentRecord();
    const auto abyPlace = pclRecord->xabyGetItemPlace(pclGetItem(), nIndex);
    // The key is dropped before the new bytes arrive, so that even a read from the stack that
    // fails halfway leaves no key of the old value. The item is marked as defined only after
    // success.
    pclRecord->vxUndefineKeyValue(pclGetItem());
    // Without a stack, the place of the element is filled with zeros.
    if (!piStack)
        std::memset(abyPlace.data(), 0, abyPlace.size());
    else if (!piStack->bGetRawValue(abyPlace.data(), nGetKLType(),
                                    rawvalue::Store | (bUnicode_() ? rawvalue::Utf16 : 0), wSizeWord(*m_pclItem),
                                    pclError))
        return false;
    pclRecord->vItemValueDefined(pclGetItem(), true, -1);
    return true;
}

// Hands back the result it was given, so callers can return it directly. Without a pclError, a
// failure leaves the context as it was.
bool CItemData::__bReportProperty(bool bSuccess, const CXError* pclError) const {
    if (!bSuccess && pclError && m_pclAccess) m_pclAccess->pclGetContext()->SetCurrentError(*pclError);
    return bSuccess;
}

void CItemData::__xGetThumbnailProperty(int32_t nElement, int32_t nProperty, CAny* pclValue) {
    constexpr int nThumbnailOption = 5;
    const int nKind = nProperty == prop::NbThumbnail ? thumb::Count
                      : nProperty == prop::Thumbnail ? thumb::Image
                                                     : thumb::Generation;
    // The tests allow the casts below: only a binary memo item is treated as CItemDataMemo, and
    // only a binary memo as CMemoVXBinary. The header is asked for with its thumbnails, and no
    // memo is created for a mere question.
    if (bMemoBinary_() && m_pclItem->bThumbnail()) {
        CMemo* pclMemo = static_cast<CItemDataMemo*>(this)->xpclGetMemo(nullptr, true, false, 1, true);
        if (pclMemo && pclMemo->bIsBinary() &&
            static_cast<CMemoVXBinary*>(pclMemo)->bGetThumb(pclGetItem(), nKind, nElement == -1 ? 0 : nElement,
                                                            pclValue, 0, 0, nThumbnailOption))
            return;
    }
    // When there is no thumbnail to ask, the caller still gets a value of the expected type: 0,
    // empty binary or empty text.
    if (nKind == thumb::Count)
        pclValue->SetI4(0);
    else if (nKind == thumb::Image)
        pclValue->SetBinary("", 0);
    else
        pclValue->SetText("");
}

bool CItemData::bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError) {
    if (!__bCheckPropertyAccess(&nIndex, nProperty, pclError)) return __bReportProperty(false, pclError);
    switch (nProperty) {
    case prop::Null:
        // A query result can be null even where the item does not allow it. Without null support
        // in the access, the answer is false even if the value is undefined.
        pclValue->SetBool(m_pclAccess->bNullSupported() && (m_pclAccess->vbQuery() || m_pclItem->bNullAllowed()) &&
                          !bItemValueDefined(nullptr));
        return true;
    case prop::NbThumbnail:
    case prop::Thumbnail:
    case prop::InfoThumbnailGeneration: __xGetThumbnailProperty(nIndex, nProperty, pclValue); return true;
    default:
        return __bReportProperty(
            PROP_bGetProperty(pclGetItem(), nIndex, eVXOBJECTTYPE::Item, nProperty, pclValue, pclError), pclError);
    }
}

bool CItemData::__bSetNull(const CAny* pclValue, CXError* pclError) {
    if (!m_pclAccess->bNullSupported())
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 37, err::NullNotSupported,
                                           m_pclAccess->pszGetName());
    if (!m_pclItem->bNullAllowed())
        return bSetErrorForKL_And_RetFALSE(pclError, family::ItemData, 38, err::NullNotAllowed, pszGetName_());
    // The property is the opposite of the defined state: setting it to 1 makes the item undefined,
    // and 0 makes it defined.
    _SetDefined(m_pclAccess->pclGetCurrentRecord(), PROP_nGetInteger(pclValue) == 0);
    return true;
}

bool CItemData::bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pclValue, CXError* pclError) {
    // The check must come first in the chain, because it also adjusts nIndex for the call that
    // follows.
    const bool bSuccess = __bCheckPropertyAccess(&nIndex, nProperty, pclError) &&
                          (nProperty == prop::Null ? __bSetNull(pclValue, pclError)
                                                   : PROP_bSetProperty(pclGetItem(), nIndex, eVXOBJECTTYPE::Item,
                                                                       nProperty, pclValue, pclError));
    return __bReportProperty(bSuccess, pclError);
}
