/*
 * Implements the value operations that need more than a plain copy of bytes: currency steps,
 * decimals made by the factory, digit texts, owned texts, byte strings, arrays of values and
 * counted references. Each value sits in m_stArea, as raw bytes or as a pointer to something
 * outside it. The plain setters of texts, arrays and references put the new pointer in place first
 * and give up the old one last. Wide texts are converted to a code page on their way into narrow
 * values, with codepage::Western where the caller names none.
 */
#include "values/AnyTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>

#include "base/CodePages.h"
#include "base/RZUnknown.h"
#include "base/StringFunctions.h"
#include "base/UnicodeText.h"
#include "values/Any.h"
#include "values/Conversion.h"
#include "values/Decimal.h"
#include "values/Money.h"

namespace {

constexpr uint32_t dwOptionReserveRoom = 1;

// Null reads as the empty text, so the length and conversion calls can use the result without a
// check.
const wchar_t* pwszOf(const void* pText) {
    return pText ? static_cast<const wchar_t*>(pText) : L"";
}

uint32_t dwWideLength(const void* pText) {
    return static_cast<uint32_t>(std::wcslen(pwszOf(pText)));
}

// The sum is written back even when pstAddMonetaire reports failure, so after Overflow the area
// holds whatever that call left in the copy, not necessarily the old amount.
int nAddCurrency(stValueArea& stArea, const CMoney& clStep) {
    auto clValue = stArea.Load<CMoney>();
    const bool bFits = pstAddMonetaire(&clValue, &clStep) != nullptr;
    stArea.Store(clValue);
    return bFits ? result::Ok : result::Overflow;
}

/// A text with room for `nRoom` characters: the first of `pszText`, then zeros. Null when memory is exhausted.
template <class TChar>
TChar* pszCreateWithRoom(const TChar* pszText, size_t nRoom) {
    // One character more than nRoom is allocated and zeroed, so the text is terminated even when
    // it fills the room. With nRoom 5 and "abc", the block is three letters and three zeros.
    auto* pszNew = static_cast<TChar*>(std::calloc(nRoom + 1, sizeof(TChar)));
    if (pszNew && pszText)
        for (size_t i = 0; i < nRoom && pszText[i]; ++i) pszNew[i] = pszText[i];
    return pszNew;
}

}  // namespace

// Starting from zero lets shorter data fill just the low bytes: on a little-endian machine the
// single byte 1 gives 1. Anything past four bytes is ignored, and size 0 gives 0 without reading
// pData.
void CAny_KLBOOL::SetValue(const void* pData, uint32_t dwSize) {
    int32_t nValue = 0;
    _nFill(&nValue, pData, std::min<size_t>(dwSize, sizeof nValue));
    m_stArea.Store(nValue);
}

// The top bit of the last byte is the sign of a little-endian two's complement number. Zero
// therefore counts as positive.
bool CAny_KLCY::bIsPositive() const {
    return static_cast<int8_t>(m_stArea.abyBytes[sizeof(CMoney) - 1]) >= 0;
}

int CAny_KLCY::nIncremente() {
    return nAddCurrency(m_stArea, gstMillion);
}

// Going down is an addition of a negative step, so both directions report overflow through the
// same check.
int CAny_KLCY::nDecremente() {
    return nAddCurrency(m_stArea, gstMoinsMillion);
}

CAny_KLDECIMAL::CAny_KLDECIMAL(bool bGarde) : CAnyPointer(bGarde) {
    if (!bGarde) _CreateDecimal();
}

// The previous pointer is dropped without a release, so call this only while no decimal is held.
// Without a factory the area stays as it was.
void CAny_KLDECIMAL::_CreateDecimal(const IDecimal* piModel) {
    if (gpiVMFactory) _pExchange(gpiVMFactory->piCreateDecimal(piModel));
}

// Decimals go back to the factory that makes them rather than to delete, and the area is nulled in
// the same step so that no stale pointer stays behind.
void CAny_KLDECIMAL::_DeleteDecimal() {
    if (gpiVMFactory) gpiVMFactory->ReleaseDecimal(_pExchange(nullptr));
}

int CAny_KLDECIMAL::nGetDataSize(uint32_t* pdwSize) const {
    return _nGive(pdwSize, decimal::PsbSize);
}

// The buffer needs room for decimal::PsbSize bytes, the size that nGetDataSize reports.
int CAny_KLDECIMAL::nFillDataBuffer(void* pBuffer) const {
    _pHeld()->GetPSB(pBuffer);
    return result::Ok;
}

// The value goes into the decimal already held and the pointer in the area does not change, so a
// decimal must exist before this call.
void CAny_KLDECIMAL::SetValue(const void* piDecimal) {
    _pHeld()->Set(static_cast<const IDecimal*>(piDecimal));
}

// The size is not looked at: pData has to hold a complete PSB form.
void CAny_KLDECIMAL::SetValue(const void* pData, uint32_t) {
    _pHeld()->SetPSB(pData);
}

bool CAny_KLDECIMAL::bIsPositive() const {
    return !_pHeld()->bNegatif();
}

// The text is built in a fresh area that then replaces the old one whole, so nothing of a longer
// earlier text remains and pszText may point into the old area. With eight digits, "2024010112" is
// cut to "20240101". Null gives the fresh area as it is.
template <uint32_t dwDigits>
void CAnyDigits<dwDigits>::SetValue(const void* pszText) {
    stValueArea stNew;
    if (pszText) std::memcpy(stNew.abyBytes, pszText, strnlen(static_cast<const char*>(pszText), dwDigits));
    this->m_stArea = stNew;
}

// The terminator goes in first, at index dwSize, so the buffer needs one byte more than
// nGetUtilDataSize reports. The derived class decides that size: a time holding "1230" writes the
// zero at index 4 and then copies four bytes.
template <uint32_t dwDigits>
int CAnyDigits<dwDigits>::nFillUtilDataBuffer(void* pBuffer) const {
    uint32_t dwSize = 0;
    this->nGetUtilDataSize(&dwSize);
    static_cast<char*>(pBuffer)[dwSize] = '\0';
    return this->_nFill(pBuffer, &this->m_stArea, dwSize);
}

// The buffer is zeroed and one character longer than the conversion may fill, so SetValue gets a
// terminated text in every case. Null or empty input skips the conversion and clears the value.
template <uint32_t dwDigits>
void CAnyDigits<dwDigits>::SetValueFromUNICODE(const void* pwszText) {
    char szText[dwDigits + 1] = {};
    const auto nLength = static_cast<int>(wcsnlen(pwszOf(pwszText), dwDigits));
    if (nLength > 0) WideCharToMultiByteLossy(codepage::Western, pwszOf(pwszText), nLength, szText, dwDigits);
    SetValue(szText);
}

// The header declares these two as extern templates, so this is where their code is generated.
template class CAnyDigits<8>;
template class CAnyDigits<9>;

void CAny_KLCAR::SetValueFromUNICODE(const void* pwszText) {
    SetValueFromUNICODE_CP(codepage::Western, pwszText);
}

// Just the first character is used. For null or empty text that is the terminator itself. A
// character that does not convert to exactly one byte becomes a question mark.
void CAny_KLCAR::SetValueFromUNICODE_CP(int nCodePage, const void* pwszText) {
    char c = 0;
    if (WideCharToMultiByteLossy(nCodePage, pwszOf(pwszText), 1, &c, 1) != 1) c = '?';
    SetValue(&c);
}

// A null pointer is replaced by the shared ChaineVide, so readers need no null check. It is viewed
// in the width of TChar and must therefore begin with a whole zero wchar_t.
template <class TChar>
const TChar* CAnyText<TChar>::__pszGetString() const {
    return this->_pHeld() ? this->_pHeld() : reinterpret_cast<const TChar*>(CAny_Intern::ChaineVide);
}

template <class TChar>
void CAnyText<TChar>::__CreateStr(const TChar* pszText) {
    __CreateStr(pszText, pszText ? static_cast<uint32_t>(std::char_traits<TChar>::length(pszText)) : 0);
}

// Null, length 0 and a leading zero character all end as a null pointer, so an empty text needs no
// allocation. A count of 5 on a text whose first character is zero also stores null.
template <class TChar>
void CAnyText<TChar>::__CreateStr(const TChar* pszText, uint32_t dwLength) {
    if (!pszText || dwLength == 0 || !*pszText)
        this->_pExchange(nullptr);
    else if constexpr (std::is_same_v<TChar, char>)
        this->_pExchange(STR_pszCreate(size_t{dwLength}, pszText));
    else
        this->_pExchange(STR_pszCreateW(size_t{dwLength}, pszText));
}

// The area is nulled as the pointer is taken, so calling this twice frees null the second time,
// which does nothing.
template <class TChar>
void CAnyText<TChar>::__DeleteStr() {
    std::free(this->_pExchange(nullptr));
}

// The old text is freed last, since the new one may be a piece of it.
template <class TChar>
void CAnyText<TChar>::SetValue(const void* pszText) {
    TChar* pszOld = this->_pHeld();
    __CreateStr(static_cast<const TChar*>(pszText));
    std::free(pszOld);
}

template <class TChar>
void CAnyText<TChar>::SetValue(const void* pszText, uint32_t dwLength) {
    TChar* pszOld = this->_pHeld();
    __CreateStr(static_cast<const TChar*>(pszText), dwLength);
    std::free(pszOld);
}

// With the option set, dwLength is a capacity and not a length, and even an empty text gets a real
// block. Room for 10 with "ab" allocates 11 characters, while the string length still reads 2.
template <class TChar>
void CAnyText<TChar>::SetValueOption(const void* pszText, uint32_t dwLength, uint32_t dwOption) {
    if (!(dwOption & dwOptionReserveRoom)) return SetValue(pszText, dwLength);
    // The new block is filled before the exchange and the old one freed after it, so pszText may
    // lie inside the old text.
    std::free(this->_pExchange(pszCreateWithRoom(static_cast<const TChar*>(pszText), dwLength)));
}

// The buffer receives the address of the text, not its characters. The address is borrowed: it
// goes stale when the value is set again or destroyed.
template <class TChar>
int CAnyText<TChar>::nFillBuffer(void* pBuffer) const {
    const TChar* pszText = __pszGetString();
    return this->_nFill(pBuffer, &pszText, sizeof pszText);
}

// The data forms include the terminator and the Util forms leave it out: "ab" is three characters
// here and two in nGetUtilDataSize.
template <class TChar>
int CAnyText<TChar>::nGetDataSize(uint32_t* pdwSize) const {
    return this->_nGive(pdwSize, (__nGetStringLen() + 1) * sizeof(TChar));
}

template <class TChar>
int CAnyText<TChar>::nFillDataBuffer(void* pBuffer) const {
    return this->_nFill(pBuffer, __pszGetString(), (__nGetStringLen() + 1) * sizeof(TChar));
}

template <class TChar>
int CAnyText<TChar>::nGetUtilDataSize(uint32_t* pdwSize) const {
    return this->_nGive(pdwSize, __nGetStringLen() * sizeof(TChar));
}

// No terminator is written, unlike in CAnyDigits, so the caller has to keep the size.
template <class TChar>
int CAnyText<TChar>::nFillUtilDataBuffer(void* pBuffer) const {
    return this->_nFill(pBuffer, __pszGetString(), __nGetStringLen() * sizeof(TChar));
}

template class CAnyText<char>;
template class CAnyText<wchar_t>;

void CAny_KLCSTR::SetValueFromUNICODE(const void* pwszText) {
    SetValueFromUNICODE_CP(codepage::Western, pwszText);
}

void CAny_KLCSTR::SetValueFromUNICODE(const void* pwszText, uint32_t dwLength) {
    SetValueFromUNICODE_CP(codepage::Western, pwszText, dwLength);
}

void CAny_KLCSTR::SetValueFromUNICODE_CP(int nCodePage, const void* pwszText) {
    SetValueFromUNICODE_CP(nCodePage, pwszText, dwWideLength(pwszText));
}

// The old text is freed before the conversion, so pwszText must not point into it. The destructor
// later passes the new text to std::free, so pszWSTR2XSTR has to return a block from malloc.
void CAny_KLCSTR::SetValueFromUNICODE_CP(int nCodePage, const void* pwszText, uint32_t dwLength) {
    __DeleteStr();
    if (pwszText && dwLength > 0) _pExchange(pszWSTR2XSTR(pwszOf(pwszText), static_cast<int32_t>(dwLength), nCodePage));
}

void CAny_KLDSTR::SetValueFromUNICODE(const void* pwszText) {
    SetValueFromUNICODE_CP(codepage::Western, pwszText);
}

void CAny_KLDSTR::SetValueFromUNICODE(const void* pwszText, uint32_t dwLength) {
    SetValueFromUNICODE_CP(codepage::Western, pwszText, dwLength);
}

// For null the length is 0 + 1 = 1, and the null check in the counted form still empties the
// value.
void CAny_KLDSTR::SetValueFromUNICODE_CP(int nCodePage, const void* pwszText) {
    SetValueFromUNICODE_CP(nCodePage, pwszText, dwWideLength(pwszText) + 1);
}

// The upper limit keeps dwLength times sizeof(wchar_t) within strmem::MaxSize. Null, zero and too
// long all empty the value.
void CAny_KLDSTR::SetValueFromUNICODE_CP(int nCodePage, const void* pwszText, uint32_t dwLength) {
    if (!pwszText || dwLength == 0 || dwLength > strmem::MaxSize / sizeof(wchar_t)) return Release();
    // This class also serves the wide type code, for which the characters are stored as raw bytes
    // and the code page plays no part.
    if (_wCode() == type::UnicodeString) return SetValue(pwszText, dwLength * sizeof(wchar_t));

    const auto nLength = static_cast<int>(dwLength);
    // The first call has no output and just measures; the second fills a block of exactly that
    // size.
    const int nSize = WideCharToMultiByteLossy(nCodePage, pwszOf(pwszText), nLength, nullptr, 0);
    CKLDSTR clAnsi;
    if (nSize > 0 && clAnsi.nSetLength(nSize) == result::Ok) {
        auto* pszOut = reinterpret_cast<char*>(clAnsi.pbyGetData());
        clAnsi.SetUtilLength(WideCharToMultiByteLossy(nCodePage, pwszOf(pwszText), nLength, pszOut, nSize), true);
    }
    // This runs even when nothing was converted, in which case clAnsi has no text to give.
    _clHeld().Take(clAnsi);
}

// Pointer, count and type word are all read before pDest changes, so a destination that shares
// this storage cannot disturb them. The flags follow Set because they belong to the new value.
void CAny_KLBUFFER::Duplique(CAny* pDest) const {
    const stCountedPointer stHeld = _stHeld();
    const uint16_t wType = m_wType;
    pDest->Set(type::Buffer, stHeld.pData, stHeld.dwCount);
    pDest->SetFlags(wType);
}

// Null elements force the count to 0, which is how the destructor empties the value. The old
// elements are destroyed one by one before their block is freed, since free runs no destructors.
void CAny_KLTABANY::SetValue(const void* pElements, uint32_t dwCount) {
    const stCountedPointer stOld = _stHeld();
    _Hold(pElements, pElements ? dwCount : 0);
    // The same array may come back with another count. It is already stored and must survive.
    if (stOld.pData == pElements) return;
    std::destroy_n(static_cast<CAny*>(stOld.pData), stOld.dwCount);
    std::free(stOld.pData);
}

// The new reference is taken first, since the object may be the one held.
void CAnyUnknown::SetValue(const void* pclObject) {
    CRZUnknown* pclOld = _pExchange(pclObject);
    if (pclObject) _pHeld()->dwAddRef();
    if (pclOld) pclOld->dwRelease();
}

// The reference is added before the old one is released: setting the object already held, at count
// 1, goes to 2 and back to 1 instead of touching 0.
void CAny_KLOBJET_BASE::SetValue(const void* piObject) {
    IKLObjetReference* piOld = _pExchange(piObject);
    if (piObject) _pHeld()->AddRef();
    if (piOld) piOld->Release();
}
