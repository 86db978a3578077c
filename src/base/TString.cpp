/*
 * Implements an owned, growable byte string on one C heap block, with a cached length and
 * capacity. Changes that need room go through _SetBufferSize and then set the length, while edits
 * made in place by C-style helpers are followed by __MeasureAgain where they can shorten the text.
 * Searches and field lookups work on a view of the current text and turn what they find into
 * positions, pointers or copies. Methods that may receive a pointer into their own block copy it,
 * keep its offset or build the result apart before that block changes.
 */
#include "base/TString.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "base/CodePages.h"
#include "base/StringFunctions.h"

namespace {

constexpr size_t npos = std::string_view::npos;
// Keeps the length plus its terminator within int32_t, the type in which positions and sizes are
// handed out.
constexpr size_t nMaxLength = INT32_MAX - 1;

const char* pszOrEmpty(const char* psz) {
    return psz ? psz : "";
}

int32_t nPosition(size_t nPos) {
    return nPos != npos ? static_cast<int32_t>(nPos) : -1;
}

enum class eSide { Before, After };
enum class eIfAbsent { TakeAll, TakeNothing };

// Common body of the eight pszSet methods. For "a=b=c" and '=', the first separator gives "a"
// before it and "b=c" after it, the last gives "a=b" and "c". A search for the zero byte finds the
// terminator, which the test of *pFound treats as absent.
const char* pszSetSide(CTString& clTarget, const char* psz, const char* pFound, eSide eKept, eIfAbsent eAbsent) {
    if (pFound && *pFound) {
        clTarget.Set(eKept == eSide::Before ? std::string_view(psz, pFound - psz) : std::string_view(pFound + 1));
        return pFound + 1;
    }
    if (eAbsent == eIfAbsent::TakeAll) {
        clTarget.Set(psz);
        return nullptr;
    }
    clTarget.Set(std::string_view(""));
    return psz;
}

const char* pFirst(const char* psz, char c) {
    return std::strchr(pszOrEmpty(psz), c);
}

const char* pLast(const char* psz, char c) {
    return std::strrchr(pszOrEmpty(psz), c);
}

// Builds the result in a second string, so both patterns may point into clText until the swap, and
// inserted text is not searched again: replacing "aa" by "b" in "aaa" gives "ba". The first round
// also copies the bytes before nStart, since pszRest still stands at the start of the text. A null
// pszNew deletes the occurrences.
template <class Find>
void ReplaceAll(CTString& clText, const char* pszOld, const char* pszNew, int32_t nStart, Find find) {
    if (!pszOld || !*pszOld || nStart < 0 || nStart > clText.nTaille()) return;
    const char* pszRest = clText.pszGet();
    const char* pFound = find(pszRest + nStart, pszOld);
    if (!pFound) return;
    const size_t nOldLength = std::strlen(pszOld);
    CTString clResult;
    for (; pFound; pFound = find(pszRest, pszOld)) {
        clResult.Add(pszRest, static_cast<int32_t>(pFound - pszRest));
        clResult.Add(pszNew);
        pszRest = pFound + nOldLength;
    }
    clResult.Add(pszRest);
    clText.Swap(clResult);
}

// Walks separator by separator until llField reaches 0. With "a;b;" and ";", fields 0 to 2 are
// "a", "b" and an empty one, and field 3 does not exist. The 64-bit index takes signed and
// unsigned callers alike, without a large unsigned number turning negative.
std::optional<std::string_view> FindField(std::string_view svText, int64_t llField, std::string_view svSeparator) {
    if (svText.empty() || llField < 0) return std::nullopt;
    for (;; --llField) {
        // An empty pattern would match at 0 forever and never advance, so it counts as not found.
        const size_t nEnd = svSeparator.empty() ? npos : svText.find(svSeparator);
        if (llField == 0) return svText.substr(0, nEnd);
        if (nEnd == npos) return std::nullopt;
        svText.remove_prefix(nEnd + svSeparator.size());
    }
}

// The start points into the searched text, so the field ends by its length and not by a
// terminator.
bool bGiveField(std::optional<std::string_view> field, const char** ppStart, int32_t* pnLength) {
    if (!field) return false;
    *ppStart = field->data();
    *pnLength = static_cast<int32_t>(field->size());
    return true;
}

bool bGiveField(std::optional<std::string_view> field, CTString* pclOut) {
    if (field) pclOut->Set(*field);
    return field.has_value();
}

}  // namespace

// ---- Storage

void CTString::_SetBufferSize(size_t nLength) {
    // Without a block, even a length of 0 allocates one, so callers can write through m_pszText
    // afterwards.
    if (m_pszText && nLength <= m_nCapacity) return;
    if (nLength > nMaxLength) throw CXExceptionMemory();
    // Growing by half keeps repeated appends cheap: from 100, a request for 101 gives 150, and one
    // for 400 gives 400. The check above keeps the lower bound of the clamp within the upper one.
    const size_t nCapacity = std::clamp(size_t{m_nCapacity} + m_nCapacity / 2, nLength, nMaxLength);
    m_pszText = static_cast<char*>(XXMALLOC_pResize_(m_pszText, nCapacity + 1));
    // A first block arrives without a terminator; here m_nLength is still the old length.
    m_pszText[m_nLength] = '\0';
    m_nCapacity = static_cast<uint32_t>(nCapacity);
}

// Keeps the block for reuse. Without a block, the length passed must be 0.
void CTString::__SetLength(size_t nLength) {
    m_nLength = static_cast<uint32_t>(nLength);
    if (m_pszText) m_pszText[nLength] = '\0';
}

// Restores the rule that the length stops at the first zero byte, after code that edits the buffer
// without knowing m_nLength.
void CTString::__MeasureAgain() {
    m_nLength = static_cast<uint32_t>(std::strlen(pszGet()));
}

// Uses std::less_equal because plain comparison of pointers into different blocks has no specified
// result. The terminator's place counts as held, null does not.
bool CTString::__bHolds(const char* p) const {
    return m_pszText && std::less_equal<>()(m_pszText, p) && std::less_equal<>()(p, m_pszText + m_nCapacity);
}

void CTString::Vide() noexcept {
    STR_Delete(pszDetach());
}

char* CTString::pszDetach() noexcept {
    m_nLength = m_nCapacity = 0;
    return std::exchange(m_pszText, nullptr);
}

// Passing the string's own block measures it again without freeing it. The true size of an adopted
// block is unknown, so the capacity is taken as its length and the next growth resizes it.
void CTString::SetBuffer(char* psz) {
    if (psz != m_pszText) Vide();
    m_pszText = psz;
    __MeasureAgain();
    m_nCapacity = m_nLength;
}

void CTString::SetChar(int32_t nPos, char c) {
    if (!m_pszText) return;
    m_pszText[nPos] = c;
    // Writing a zero cuts the text there. If the text fills its capacity, a byte put over the
    // terminator is overwritten by a new one, so this method never lengthens the text beyond its
    // block.
    if (!c || nPos == nTaille()) {
        // Writing over the terminator uncovers what follows, which need not be terminated.
        __SetLength(strnlen(m_pszText, m_nCapacity));
    }
}

// ---- Setting

CTString& CTString::operator=(const CTString& clOther) {
    if (this != &clOther) Set(clOther.svGet());
    return *this;
}

CTString& CTString::operator=(CTString&& clOther) noexcept {
    // The temporary takes the new text and leaves with the old one, which it frees. Assigning a
    // string to itself this way keeps its text.
    CTString(std::move(clOther)).Swap(*this);
    return *this;
}

CTString& CTString::operator=(std::nullptr_t) {
    Vide();
    return *this;
}

CTString& CTString::operator=(const char* psz) {
    Set(psz);
    return *this;
}

CTString& CTString::operator=(char c) {
    Set(c);
    return *this;
}

CTString& CTString::operator=(const wchar_t* psz) {
    SetUNICODE(psz);
    return *this;
}

void CTString::Set(const char* psz) {
    if (psz != m_pszText) Set(std::string_view(pszOrEmpty(psz)));
}

void CTString::Set(std::string_view svText) {
    SetFromBinary(svText.data(), svText.size());
}

void CTString::Set(const char* pszA, const char* pszB, const char* pszC) {
    // The joined text is complete before SetBuffer frees the old one, so the parts may point into
    // this string.
    SetBuffer(STR_xpszConcat(pszA, pszB, pszC));
}

// The source needs no terminator within dwMaxLength bytes. A length of -1 from the constructor
// arrives as the largest uint32_t and so means the whole text.
void CTString::Set(const char* psz, uint32_t dwMaxLength) {
    SetFromBinary(psz, psz ? strnlen(psz, dwMaxLength) : 0);
}

void CTString::Set(char c) {
    Set(&c, 1);
}

void CTString::SetFromBinary(const char* pBytes, size_t nSize) {
    if (!pBytes || nSize == 0) return __SetLength(0);
    // Bytes of the string itself fit already, so they stay where they are.
    _SetBufferSize(nSize);
    std::memmove(m_pszText, pBytes, nSize);
    m_pszText[nSize] = '\0';
    // The length stops at an embedded zero though the bytes behind it stay: the 5 bytes "ab",
    // zero, "cd" give a length of 2, and cGetChar(3) still reads 'c'.
    __MeasureAgain();
}

void CTString::SetWide(const wchar_t* psz, uint32_t nCodePage) {
    const int nSize = WideCharToMultiByteLossy(nCodePage, psz, -1, nullptr, 0);
    // The size includes the terminator, so 1 is an empty text and 0 a failed conversion.
    if (nSize <= 1) return __SetLength(0);
    _SetBufferSize(nSize - 1);
    // A failure of the second conversion returns 0, and the maximum turns the resulting -1 into an
    // empty text.
    __SetLength(std::max(WideCharToMultiByteLossy(nCodePage, psz, -1, m_pszText, nSize) - 1, 0));
}

void CTString::SetUNICODE(const wchar_t* psz) {
    SetWide(psz, codepage::Western);
}

const char* CTString::pszSetDebutPremier(const char* psz, char c) {
    return pszSetSide(*this, psz, pFirst(psz, c), eSide::Before, eIfAbsent::TakeAll);
}

const char* CTString::pszSetDebutPremierExistant(const char* psz, char c) {
    return pszSetSide(*this, psz, pFirst(psz, c), eSide::Before, eIfAbsent::TakeNothing);
}

const char* CTString::pszSetDebutDernier(const char* psz, char c) {
    return pszSetSide(*this, psz, pLast(psz, c), eSide::Before, eIfAbsent::TakeAll);
}

const char* CTString::pszSetDebutDernierExistant(const char* psz, char c) {
    return pszSetSide(*this, psz, pLast(psz, c), eSide::Before, eIfAbsent::TakeNothing);
}

const char* CTString::pszSetFinPremier(const char* psz, char c) {
    return pszSetSide(*this, psz, pFirst(psz, c), eSide::After, eIfAbsent::TakeAll);
}

const char* CTString::pszSetFinPremierExistant(const char* psz, char c) {
    return pszSetSide(*this, psz, pFirst(psz, c), eSide::After, eIfAbsent::TakeNothing);
}

const char* CTString::pszSetFinDernier(const char* psz, char c) {
    return pszSetSide(*this, psz, pLast(psz, c), eSide::After, eIfAbsent::TakeAll);
}

const char* CTString::pszSetFinDernierExistant(const char* psz, char c) {
    return pszSetSide(*this, psz, pLast(psz, c), eSide::After, eIfAbsent::TakeNothing);
}

// ---- Appending and inserting

void CTString::Add(const char* psz) {
    if (!psz) return;
    const size_t nLength = std::strlen(psz);
    // Must come before the cast, which would make a longer length negative.
    if (nLength > nMaxLength) throw CXExceptionMemory();
    Add(psz, static_cast<int32_t>(nLength));
}

void CTString::Add(const char* pBytes, int32_t nCount) {
    if (!pBytes || nCount < 1) return;
    // A counted terminator is left out: 3 bytes "ab" and zero append 2.
    if (!pBytes[nCount - 1] && --nCount == 0) return;
    // Growing may move the block and leave pBytes dangling, so a source inside the string is
    // remembered by its offset.
    const ptrdiff_t nOwnOffset = __bHolds(pBytes) ? pBytes - m_pszText : -1;
    _SetBufferSize(size_t{m_nLength} + nCount);
    char* pEnd = m_pszText + m_nLength;
    std::memmove(pEnd, nOwnOffset >= 0 ? m_pszText + nOwnOffset : pBytes, nCount);
    pEnd[nCount] = '\0';
    // Counts up to the first zero among the new bytes, which keeps the length right when they
    // embed one.
    m_nLength += static_cast<uint32_t>(std::strlen(pEnd));
}

void CTString::Add(char c) {
    // A zero byte would end the text where it already ends.
    if (!c) return;
    _SetBufferSize(size_t{m_nLength} + 1);
    m_pszText[m_nLength] = c;
    __SetLength(m_nLength + 1);
}

void CTString::Insert(const char* psz) {
    Remplace(0, 0, psz);
}

void CTString::Insert(char c) {
    const char szText[] = {c, '\0'};
    Insert(szText);
}

CTString CTString::operator+(const char* psz) const {
    CTString clResult;
    clResult.Set(pszGet(), psz, nullptr);
    return clResult;
}

// ---- Extracting

CTString CTString::clMilieu(int32_t nPos) const {
    return clMilieu(nPos, nTaille());
}

CTString CTString::clMilieu(int32_t nPos, int32_t nCount) const {
    // A position equal to the length is valid and gives an empty string; substr cuts a count that
    // runs past the end.
    return __bIsPosition(nPos) && nCount > 0 ? CTString(svGet().substr(nPos, nCount)) : CTString();
}

CTString CTString::clDroite(int32_t nCount) const {
    // For "abcde", 2 starts at 5 - 2 = 3 and gives "de". A count of 9 gives the whole text, a
    // negative one nothing.
    return clMilieu(nTaille() - std::clamp(nCount, 0, nTaille()));
}

CTString CTString::clContientUniquement(const char* pszSet) const {
    return CTString(svGet().substr(0, std::strspn(pszGet(), pszOrEmpty(pszSet))));
}

CTString CTString::clExclu(const char* pszSet) const {
    return CTString(svGet().substr(0, std::strcspn(pszGet(), pszOrEmpty(pszSet))));
}

// ---- Searching

int32_t CTString::nPos(char c, int32_t nStart) const {
    return __bIsPosition(nStart) ? nPosition(svGet().find(c, nStart)) : -1;
}

int32_t CTString::nPos(const char* pszPattern, int32_t nStart) const {
    // An empty string has no match, not even for an empty pattern. In other texts an empty pattern
    // is found at nStart.
    return !bEstVide() && __bIsPosition(nStart) ? nPosition(svGet().find(pszOrEmpty(pszPattern), nStart)) : -1;
}

int32_t CTString::nRPos(char c) const {
    return nPosition(svGet().rfind(c));
}

int32_t CTString::nRPos(const char* pszPattern) const {
    return !bEstVide() ? nPosition(svGet().rfind(pszOrEmpty(pszPattern))) : -1;
}

int32_t CTString::nUpPos(const char* pszPattern, int32_t nStart) const {
    // The emptiness test also covers a null m_pszText, which the pointer arithmetic below could
    // not use.
    if (bEstVide() || !__bIsPosition(nStart)) return -1;
    const char* pFound = STR_strnistrA(m_pszText + nStart, pszOrEmpty(pszPattern), m_nLength - nStart);
    return pFound ? static_cast<int32_t>(pFound - m_pszText) : -1;
}

int32_t CTString::nPosParmi(const char* pszSet) const {
    return nPosition(svGet().find_first_of(pszOrEmpty(pszSet)));
}

int32_t CTString::nNbOcc(const char* pszPattern) const {
    const std::string_view svPattern = pszOrEmpty(pszPattern);
    // An empty pattern matches without advancing and would keep the loop running forever.
    if (svPattern.empty()) return 0;
    int32_t nCount = 0;
    for (size_t nAt = 0; (nAt = svGet().find(svPattern, nAt)) != npos; nAt += svPattern.size()) ++nCount;
    return nCount;
}

// ---- Comparing

bool CTString::bEstEgal(const char* psz) const {
    return std::strcmp(pszGet(), pszOrEmpty(psz)) == 0;
}

bool CTString::bEstEgalI(const char* psz) const {
    return STR_nCompare(pszGet(), pszOrEmpty(psz), strmode::IgnoreCaseAndAccents) == 0;
}

bool CTString::bCommencePar(const char* psz) const {
    return svGet().starts_with(pszOrEmpty(psz));
}

bool CTString::bCommenceParI(const char* psz) const {
    return STR_bDebut(pszOrEmpty(psz), pszGet());
}

bool CTString::bTermineParI(const char* psz) const {
    const size_t nLength = std::strlen(pszOrEmpty(psz));
    // The length test comes first, or the start of the tail would lie before the text.
    return nLength <= m_nLength && STR_bDebut(pszOrEmpty(psz), pszGet() + m_nLength - nLength);
}

// ---- Editing

void CTString::Coupe(int32_t nPos, int32_t nCount) {
    Remplace(nPos, nCount, "");
}

void CTString::Tronque(int32_t nLength) {
    // A length beyond the text or below 0 changes nothing, so this never lengthens the string.
    if (__bIsPosition(nLength)) __SetLength(nLength);
}

void CTString::Complete(int32_t nLength, char cPad) {
    if (nLength <= nTaille()) return Tronque(nLength);
    _SetBufferSize(nLength);
    std::memset(m_pszText + m_nLength, cPad, nLength - m_nLength);
    m_pszText[nLength] = '\0';
    // Padding "abc" to 5 with '*' gives "abc**". Zero padding clears the bytes but leaves the
    // length at 3, as the text ends at its first zero.
    if (cPad) m_nLength = nLength;
}

void CTString::Renverse() {
    std::reverse(m_pszText, m_pszText + m_nLength);
}

void CTString::Remplace(const char* pszOld, const char* pszNew, int32_t nStart) {
    ReplaceAll(*this, pszOld, pszNew, nStart,
               [](const char* psz, const char* pszPattern) { return std::strstr(psz, pszPattern); });
}

void CTString::RemplaceI(const char* pszOld, const char* pszNew, int32_t nStart) {
    ReplaceAll(*this, pszOld, pszNew, nStart, STR_pszUpStrstr);
}

void CTString::Remplace(char cOld, char cNew, int32_t nStart) {
    if (!__bIsPosition(nStart)) return;
    std::replace(m_pszText + nStart, m_pszText + m_nLength, cOld, cNew);
    // Replacing by zero cuts the text at the first byte replaced.
    if (!cNew) __MeasureAgain();
}

void CTString::Remplace(int32_t nPos, int32_t nCount, const char* pszNew) {
    if (!__bIsPosition(nPos) || nCount < 0) return;
    // Moving the tail or the block would spoil a pszNew that lies inside the string, so it is
    // copied first. Otherwise the copy stays empty and allocates nothing.
    const CTString clOwnCopy(__bHolds(pszNew) ? pszNew : nullptr);
    const std::string_view svNew = __bHolds(pszNew) ? clOwnCopy.svGet() : pszOrEmpty(pszNew);
    // Subtracting first avoids the overflow that nPos + nCount could cause with a huge count.
    const size_t nRemoved = std::min(nCount, nTaille() - nPos);
    if (nRemoved == 0 && svNew.empty()) return;
    const size_t nLength = m_nLength - nRemoved + svNew.size();
    _SetBufferSize(nLength);
    char* pAt = m_pszText + nPos;
    // The tail moves before the new bytes go in, as they may overwrite it. Replacing 3 bytes at 2
    // of "abcdef" by "XY" moves 6 - 2 - 3 = 1 byte from 5 to 4, for "abXYf" with length 5.
    std::memmove(pAt + svNew.size(), pAt + nRemoved, m_nLength - nPos - nRemoved);
    svNew.copy(pAt, svNew.size());
    __SetLength(nLength);
}

void CTString::Insecable() {
    constexpr char cNonBreakingSpace = '\xA0';
    Remplace(cNonBreakingSpace, ' ');
}

// ---- Fields

bool CTString::bExtraitChainePos(int32_t nField, const char* pszSeparator, const char** ppStart,
                                 int32_t* pnLength) const {
    return bGiveField(FindField(svGet(), nField, pszOrEmpty(pszSeparator)), ppStart, pnLength);
}

bool CTString::bExtraitChainePos(uint32_t dwField, char cSeparator, const char** ppStart, int32_t* pnLength) const {
    // A zero separator is never found inside the text, which makes the whole text field 0.
    return bGiveField(FindField(svGet(), dwField, {&cSeparator, 1}), ppStart, pnLength);
}

bool CTString::bExtraitChaine(int32_t nField, const char* pszSeparator, CTString* pclOut) const {
    // The output may be this very string: the field is part of its block, so setting it needs no
    // growth and moves the bytes down.
    return bGiveField(FindField(svGet(), nField, pszOrEmpty(pszSeparator)), pclOut);
}

bool CTString::bExtraitChaine(uint32_t dwField, char cSeparator, CTString* pclOut) const {
    return bGiveField(FindField(svGet(), dwField, {&cSeparator, 1}), pclOut);
}

bool CTString::bExtraitPosTailleChaine(int32_t nField, const char* pszSeparator, int* pnPos, int32_t* pnLength) const {
    const char* pStart = nullptr;
    // Success implies a non-empty text, so pStart lies inside m_pszText and the subtraction is
    // valid.
    if (!bExtraitChainePos(nField, pszSeparator, &pStart, pnLength)) return false;
    *pnPos = static_cast<int>(pStart - m_pszText);
    return true;
}

bool CTString::bExtraitEtRemplaceChaine(int32_t nField, const char* pszSeparator, const char* pszNew) {
    int nStart = 0;
    int32_t nLength = 0;
    if (!bExtraitPosTailleChaine(nField, pszSeparator, &nStart, &nLength)) return false;
    // Works by position because the replacement may move the block. An empty field has length 0,
    // so the new text is inserted: field 1 of "a;;c" becomes "a;X;c".
    Remplace(nStart, nLength, pszNew);
    return true;
}

// A run of delimiters separates once, and leading ones are skipped: with the set " ,", the text "
// a, b" has tokens "a" and "b". A run of length 0 means the text is used up; a negative token
// number never enters the loop.
bool CTString::bExtraitChaineTok(int32_t nToken, const char* pszDelimiters, CTString* pclOut) const {
    pszDelimiters = pszOrEmpty(pszDelimiters);
    for (const char* pszRest = pszGet(); nToken >= 0; --nToken) {
        pszRest += std::strspn(pszRest, pszDelimiters);
        const size_t nLength = std::strcspn(pszRest, pszDelimiters);
        if (nLength == 0) break;
        if (nToken == 0) return bGiveField(std::string_view(pszRest, nLength), pclOut);
        pszRest += nLength;
    }
    return false;
}

// ---- Case, accents, blanks

void CTString::Majuscule() {
    MapStringEx(strmode::IgnoreCase);
}

void CTString::Minuscule() {
    // MapStringEx maps to upper case, so this calls the lower-case mapping directly. It replaces
    // byte for byte and leaves the length as it is.
    if (m_pszText) STR_ToLower(m_pszText);
}

void CTString::SansAccent() {
    MapStringEx(strmode::IgnoreAccents);
}

void CTString::MapStringEx(uint32_t dwMode) {
    if (!m_pszText) return;
    // Maps in place, with room for the whole text and its terminator. Dropped bytes shorten the
    // text, hence the new measurement, and a mode that STR_nMapStringEx does not accept empties
    // it.
    STR_nMapStringEx(dwMode, m_pszText, size_t{m_nLength} + 1, m_pszText, nTaille(), true);
    __MeasureAgain();
}

void CTString::SansEspace() {
    STR_SuppressRightCar(m_pszText, ' ');
    __MeasureAgain();
}

void CTString::Trim() {
    STR_SuppressSideSpaces(m_pszText);
    __MeasureAgain();
}

void CTString::Trim(char c) {
    STR_SuppressSideCar(m_pszText, c);
    __MeasureAgain();
}

void CTString::LTrim(char c) {
    STR_SuppressLeftCar(m_pszText, c);
    __MeasureAgain();
}

// ---- Conversion

int64_t CTString::nVal(int nBase, int nStart, int nCount) const {
    if (!__bIsPosition(nStart)) return 0;
    uint64_t ullValue = 0;
    for (const char c : svGet().substr(nStart, nCount < 0 ? npos : nCount)) {
        const int nDigit = nDigitValue(c);
        if (nDigit < 0 || nDigit >= nBase) break;
        // Unsigned arithmetic wraps by definition where signed overflow would be undefined:
        // "18446744073709551615" in base 10 comes back as -1. "12ab" gives 12 in base 10 and 4779
        // in base 16.
        ullValue = ullValue * nBase + nDigit;
    }
    return static_cast<int64_t>(ullValue);
}

bool CTString::bGetWide(wchar_t* pszOut, int* pnCount) const {
    const int nNeeded = MultiByteToWideChar(codepage::Western, 0, pszGet(), -1, nullptr, 0);
    // A null pszOut asks for the size alone, and *pnCount is then not read: "abc" reports 4 and
    // returns false.
    const bool bFits = pszOut && nNeeded > 0 && *pnCount >= nNeeded;
    *pnCount = bFits ? MultiByteToWideChar(codepage::Western, 0, pszGet(), -1, pszOut, nNeeded) : nNeeded;
    return bFits;
}
