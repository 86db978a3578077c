// The digit forms of dates, times and durations.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/StringFunctions.h"
#include "base/TString.h"
#include "base/WinTime.h"
#include "values/DateTimeBase.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"

using namespace calendar;

namespace {

/// Where a field lies in a text time.
struct stTimeField {
    // Counted from the first digit of the time, so a time inside a date-time must be passed from
    // its hour digits on.
    int nPosition;
    int nWidth;
    // Exclusive: 24 for the hours lets 23 through and refuses 24.
    int nLimit;
};
// The four fields follow each other without separators or gaps, so 235958123 reads as 23, 59, 58
// and 123.
constexpr stTimeField Hours{0, 2, 24};
constexpr stTimeField Minutes{2, 2, 60};
constexpr stTimeField Seconds{4, 2, 60};
constexpr stTimeField Millis{6, 3, 1000};
constexpr int MsPerHundredth = 10;

// The address tells the milliseconds apart, so callers must pass the constants themselves; a copy
// of Millis would lose the scaling that reads a lone 5 as 500.
int nReadField(const char* pszTime, const stTimeField& stField) {
    return CDateTimeBase::nGetPropDateTime(pszTime, stField.nPosition, stField.nWidth, &stField == &Millis);
}

// A value out of range leaves the text as it was. Otherwise the buffer needs room for nLength
// characters and a terminator.
bool bWriteField(char* pszTime, const stTimeField& stField, int nValue, int nLength) {
    if (nValue < 0 || nValue >= stField.nLimit) return false;
    // A field written beyond the end of a short text would stay behind its terminator.
    CDateTimeBase::nChaineVersHeure(pszTime, pszTime, nLength);
    // The padding has already filled the gap: writing minute 30 into "12" with length 6 goes
    // through "120000" to "123000".
    CDateTimeBase::SetPropDateTime(pszTime, stField.nPosition, stField.nWidth, nValue, nLength);
    return true;
}

// Fields that are missing or cut short reach Set as 0, and so do all fields of a null text. The
// time is midnight.
CDateTimeBase clReadDate(const char* pszDate) {
    CDateTimeBase clDate;
    clDate.Set(CDateTimeBase::nGetPropDateTime(pszDate, 0, 4, false),
               CDateTimeBase::nGetPropDateTime(pszDate, 4, 2, false),
               CDateTimeBase::nGetPropDateTime(pszDate, 6, 2, false), 0, 0, 0, 0);
    return clDate;
}

bool bModifyDate(char* pszDate, bool (CDateTimeBase::*pfnModify)(int), int nValue, int nLength) {
    CDateTimeBase clDate = clReadDate(pszDate);
    const bool bDone = (clDate.*pfnModify)(nValue);
    // Written back even when the change was refused, so the text is put into the standard form
    // either way; bShiftDate leaves it untouched instead.
    clDate.nVersDate(pszDate, nLength);
    return bDone;
}

bool bShiftDate(char* pszDate, bool (CDateTimeBase::*pfnShift)(int), int nCount, int nLength) {
    CDateTimeBase clDate = clReadDate(pszDate);
    // Leaving before the write keeps the caller's text when the shift is refused.
    if (!(clDate.*pfnShift)(nCount)) return false;
    clDate.nVersDate(pszDate, nLength);
    return true;
}

/// Room for the characters, never more than the form has, and a terminator.
size_t nRoomFor(int nLength, int nFormLength) {
    // The clamp comes before the addition: with a form of 8, lengths -1, 4 and 20 give 1, 5 and 9.
    return std::clamp(nLength, 0, nFormLength) + 1;
}

// Fills exactly nLength characters and adds a terminator, so the target needs nLength + 1 bytes. A
// null text counts as empty. "12" padded with '0' to 6 becomes "120000".
void CopyPadded(char* pszTarget, const char* pszText, size_t nLength, char cPad) {
    pszText = pszText ? pszText : "";
    const size_t nCopied = strnlen(pszText, nLength);
    // Target and text may be the same buffer, as in bWriteField, which rules out memcpy.
    std::memmove(pszTarget, pszText, nCopied);
    std::memset(pszTarget + nCopied, cPad, nLength - nCopied);
    pszTarget[nLength] = '\0';
}

/// Up to the first character that is no digit; wraps.
uint64_t ullReadDigits(std::string_view svText) {
    uint64_t ullValue = 0;
    // The view is a copy, so shortening it does not affect the caller. "12a4" gives 12, and a text
    // without a leading digit gives 0.
    for (; !svText.empty() && bEstUnChiffre(svText[0]); svText.remove_prefix(1))
        ullValue = ullValue * 10 + nGetChiffre(svText[0]);
    return ullValue;
}

}  // namespace

int CDateTimeBase::nGetPropDateTime(const char* pszText, int nPosition, int nWidth, bool bScale) {
    if (pszText == nullptr || nPosition < 0 || nWidth <= 0) return 0;
    // The search stops at the end of the field, so nothing behind it is read. For a text that ends
    // before the field the difference is zero or negative, and the next line leaves before a
    // pointer past the text is formed.
    const int nAvailable = static_cast<int>(strnlen(pszText, nPosition + nWidth)) - nPosition;
    // A field that is cut short counts as absent unless it is scaled: the month of "20245" is 0,
    // not 5.
    if (nAvailable <= 0 || (nAvailable < nWidth && !bScale)) return 0;
    uint64_t ullValue = ullReadDigits({pszText + nPosition, static_cast<size_t>(nAvailable)});
    // The missing places of a fraction are trailing zeros: "25" in a field of 3 becomes 250.
    for (int nDigits = nAvailable; nDigits < nWidth; ++nDigits) ullValue *= 10;
    return static_cast<int>(ullValue);
}

// Writes right to left with leading zeros and drops digits beyond the width: 12345 in a field of 4
// leaves 2345. Negative values are written as 0.
void CDateTimeBase::SetPropDateTime(char* pszBuffer, int nPosition, int nWidth, int nValue, int nLength) {
    // A field that crosses nLength becomes zeros. Writing the low digits of 123 into the two
    // places left would give 23, which reads back as 230 milliseconds.
    unsigned nDigits = nPosition + nWidth <= nLength ? std::max(nValue, 0) : 0;
    for (int nAt = std::min(nPosition + nWidth, nLength) - 1; nAt >= nPosition; --nAt, nDigits /= 10)
        pszBuffer[nAt] = static_cast<char>('0' + nDigits % 10);
    // The terminator goes to nLength, not behind the field, so the caller must already have filled
    // the characters in between.
    pszBuffer[nLength] = '\0';
}

// Date-times.

int CDateTimeBase::nVersDate(char* pszBuffer, int nLength) const {
    // The form is built in a larger scratch text and then copied with the room that nLength
    // grants, so the caller's buffer never has to hold more than it asked for.
    char szText[2 * DateLength];
    std::snprintf(szText, sizeof szText, ms_pcszFormatDate, nGetAnnee(), nGetMois(), nGetJour());
    STR_nCopy(pszBuffer, nRoomFor(nLength, DateLength), szText);
    return result::Ok;
}

int CDateTimeBase::nVersHeure(char* pszBuffer, int nLength) const {
    char szText[2 * TimeLength];
    std::snprintf(szText, sizeof szText, ms_pcszFormatHeure, nGetHeure(), nGetMinute(), nGetSeconde(), nGetMilli());
    STR_nCopy(pszBuffer, nRoomFor(nLength, TimeLength), szText);
    return result::Ok;
}

void CDateTimeBase::VersChaine(char* pszBuffer, int nLength) const {
    nVersDate(pszBuffer, nLength);
    // The time starts on the terminator that nVersDate left, so the date has to be written first;
    // in the other order that terminator would cut the time off.
    if (nLength > DateLength) nVersHeure(pszBuffer + DateLength, nLength - DateLength);
}

CTString CDateTimeBase::VersChaine() const {
    char szText[DateTimeLength + 1];
    VersChaine(szText, DateTimeLength);
    return szText;
}

void CDateTimeBase::VersChaine(CTString& clText) const {
    clText = VersChaine();
}

int CDateTimeBase::nVersChaine(CKLDSTRBase& clText) const {
    char szText[DateTimeLength + 1];
    VersChaine(szText, DateTimeLength);
    // The length is passed without the terminator, which is not part of the value.
    return clText.nAssign(szText, DateTimeLength);
}

// The binary form is the same digit characters, not a packed number; nDepuisBinaire reads them
// back as text.
int CDateTimeBase::nVersBinaire(CKLBINBase& clBinary) const {
    char szText[DateTimeLength + 1];
    VersChaine(szText, DateTimeLength);
    return clBinary.nAssign(szText, DateTimeLength);
}

char* CDateTimeBase::pszCreeChaine() const {
    char* pszText = STR_pszCreate(size_t{DateTimeLength});
    // The creation can give null, which is then handed to the caller instead of a text.
    if (pszText != nullptr) VersChaine(pszText, DateTimeLength);
    return pszText;
}

CTString CDateTimeBase::VersChaineFormate() const {
    // The numbers are not padded, so 30 milliseconds print as ",30" and not ",030". This text is
    // for display: it does not sort by time, and nFromString expects the digit form.
    return CTStringFormat("%d-%d-%d %d:%d:%d,%d", nGetAnnee(), nGetMois(), nGetJour(), nGetHeure(), nGetMinute(),
                          nGetSeconde(), nGetMilli());
}

// Replaces the time and passes the present date on. Fields out of range still go to Set; the
// answer merely reports them, and nFromString ignores it.
bool CDateTimeBase::__bSetPartieHeure(const char* pszTime) {
    const int nHour = nReadField(pszTime, Hours);
    const int nMinute = nReadField(pszTime, Minutes);
    const int nSecond = nReadField(pszTime, Seconds);
    Set(m_wAnnee, m_byMois, m_byJour, nHour, nMinute, nSecond, nReadField(pszTime, Millis));
    // The milliseconds need no check, since three digits cannot exceed 999, and no field can be
    // negative because a sign is not a digit.
    return nHour < Hours.nLimit && nMinute < Minutes.nLimit && nSecond < Seconds.nLimit;
}

int CDateTimeBase::nFromString(const char* pszText) {
    *this = clReadDate(pszText);
    // Looking one character past the date is enough to know that a time follows. Without one, the
    // midnight set by clReadDate stands. A short time is accepted: its missing fields are 0.
    if (pszText != nullptr && strnlen(pszText, DateLength + 1) > DateLength) __bSetPartieHeure(pszText + DateLength);
    return result::Ok;
}

int CDateTimeBase::nDepuisBinaire(const CKLBINBase& clBinary) {
    // The bytes carry no terminator of their own, so they are copied into a string that adds one.
    return nFromString(std::string(clBinary.svGetBytes().substr(0, DateTimeLength)).c_str());
}

// Fixed-width digits from year down to millisecond make the order of the characters the order in
// time. A bare date is a shorter text, so midnight of 20240305 compares greater than "20240305".
int CDateTimeBase::nCompare(const CDateTimeBase& clA, const char* pszText) {
    char szText[DateTimeLength + 1];
    clA.VersChaine(szText, DateTimeLength);
    return nCompareDate(szText, pszText);
}

// Text dates.

int CDateTimeBase::nDateVersEntier(const char* pszDate, int32_t* pnDayNumber) {
    return clReadDate(pszDate).nVersEntier(pnDayNumber);
}

int CDateTimeBase::nEntierVersDate(char* pszBuffer, int32_t nDayNumber, int nLength) {
    CDateTimeBase clDate;
    // On an invalid day number the buffer is not written.
    return clDate.__bSetDayNumber(nDayNumber) ? clDate.nVersDate(pszBuffer, nLength) : result::InvalidDate;
}

int CDateTimeBase::nDateVersSysteme(const char* pszDate, SYSTEMTIME* pstTime) {
    *pstTime = {};
    // The structure is zeroed beforehand, so any field that nVersSysteme leaves alone reads 0.
    return clReadDate(pszDate).nVersSysteme(pstTime);
}

int CDateTimeBase::nChaineVersDate(char* pszTarget, const char* pszText, int nLength) {
    // Padded with terminators, not with '0' as times are: a short date stays short instead of
    // gaining a month 00. The characters are not checked.
    CopyPadded(pszTarget, pszText, std::clamp(nLength, 0, DateLength), '\0');
    return result::Ok;
}

int CDateTimeBase::nCompareDate(const char* pszA, const char* pszB) {
    const int nOrder = std::strcmp(pszA ? pszA : "", pszB ? pszB : "");
    // strcmp promises only a sign, so it is reduced to -1, 0 or 1. Null compares equal to an empty
    // text.
    return (nOrder > 0) - (nOrder < 0);
}

int CDateTimeBase::InitDateCourante(char* pszBuffer, int nLength) {
    CDateTimeBase clNow;
    clNow.InitDateCourante();
    clNow.nVersDate(pszBuffer, nLength);
    // Answers the number of characters written, not a result code.
    return static_cast<int>(std::strlen(pszBuffer));
}

bool CDateTimeBase::bModifieAnnee(char* pszDate, int nYear, int nLength) {
    // The member shares its name with this static function; the parameter type of bModifyDate
    // picks the overload that takes a single int.
    return bModifyDate(pszDate, &CDateTimeBase::bModifieAnnee, nYear, nLength);
}

bool CDateTimeBase::bModifieMois(char* pszDate, int nMonth, int nLength) {
    return bModifyDate(pszDate, &CDateTimeBase::bModifieMois, nMonth, nLength);
}

bool CDateTimeBase::bModifieJour(char* pszDate, int nDay, int nLength) {
    return bModifyDate(pszDate, &CDateTimeBase::bModifieJour, nDay, nLength);
}

bool CDateTimeBase::bDecaleAnnee(char* pszDate, int nYears, int nLength) {
    return bShiftDate(pszDate, &CDateTimeBase::bDecaleAnnee, nYears, nLength);
}

bool CDateTimeBase::bDecaleMois(char* pszDate, int nMonths, int nLength) {
    return bShiftDate(pszDate, &CDateTimeBase::bDecaleMois, nMonths, nLength);
}

bool CDateTimeBase::bDecaleJour(char* pszDate, int nDays, int nLength) {
    return bShiftDate(pszDate, &CDateTimeBase::bDecaleJour, nDays, nLength);
}

// Text times.

int CDateTimeBase::nHeureVersEntier(const char* pszTime, int32_t* pnHundredths) {
    CDateTimeBase clTime;
    // Out-of-range fields are not reported here. The division below cuts the last digit: 000001239
    // is 1239 milliseconds and gives 123.
    clTime.__bSetPartieHeure(pszTime);
    *pnHundredths = static_cast<int32_t>(clTime.m_dwMilli / MsPerHundredth);
    return result::Ok;
}

int CDateTimeBase::nEntierVersHeure(char* pszBuffer, int32_t nHundredths, int nLength) {
    // The remainder of a negative number would be negative and turn into a huge unsigned time.
    if (nHundredths < 0) return result::NegativeTime;
    CDateTimeBase clTime;
    // Widened first, because ten times a large 32-bit count overflows. Whole days fall away, so
    // 8640000 hundredths come back to midnight.
    clTime.m_dwMilli = static_cast<uint32_t>(int64_t{nHundredths} * MsPerHundredth % MsPerDay);
    return clTime.nVersHeure(pszBuffer, nLength);
}

int CDateTimeBase::nHeureVersSysteme(const char* pszTime, SYSTEMTIME* pstTime) {
    *pstTime = {};
    // The digits are stored without a range check, and the date fields stay 0.
    pstTime->wHour = static_cast<uint16_t>(nReadField(pszTime, Hours));
    pstTime->wMinute = static_cast<uint16_t>(nReadField(pszTime, Minutes));
    pstTime->wSecond = static_cast<uint16_t>(nReadField(pszTime, Seconds));
    pstTime->wMilliseconds = static_cast<uint16_t>(nReadField(pszTime, Millis));
    return result::Ok;
}

int CDateTimeBase::nChaineVersHeure(char* pszTarget, const char* pszText, int nLength) {
    // Missing places of a time mean zero, so a null text becomes midnight in digits.
    CopyPadded(pszTarget, pszText, std::clamp(nLength, 0, TimeLength), '0');
    return result::Ok;
}

int CDateTimeBase::InitHeureCourante(char* pszBuffer, int nLength) {
    CDateTimeBase clNow;
    clNow.InitDateCourante();
    clNow.nVersHeure(pszBuffer, nLength);
    return static_cast<int>(std::strlen(pszBuffer));
}

bool CDateTimeBase::bModifieHeure(char* pszTime, int nHour, int nLength) {
    return bWriteField(pszTime, Hours, nHour, nLength);
}

bool CDateTimeBase::bModifieMinute(char* pszTime, int nMinute, int nLength) {
    return bWriteField(pszTime, Minutes, nMinute, nLength);
}

bool CDateTimeBase::bModifieSeconde(char* pszTime, int nSecond, int nLength) {
    return bWriteField(pszTime, Seconds, nSecond, nLength);
}

bool CDateTimeBase::bModifieMilli(char* pszTime, int nMilli, int nLength) {
    return bWriteField(pszTime, Millis, nMilli, nLength);
}

bool CDateTimeBase::bDecaleMilli(char* pszTime, int64_t llMilli, int nLength) {
    CDateTimeBase clTime;
    // A time with a field out of range is refused before anything is written.
    if (!clTime.__bSetPartieHeure(pszTime)) return false;
    clTime.bDecaleMilli(llMilli);
    // Only the time of day goes back into the text; the day of clTime is dropped. The first write
    // pads a short text, so the later ones find every place filled.
    return bModifieHeure(pszTime, clTime.nGetHeure(), nLength) &&
           bModifieMinute(pszTime, clTime.nGetMinute(), nLength) &&
           bModifieSeconde(pszTime, clTime.nGetSeconde(), nLength) &&
           bModifieMilli(pszTime, clTime.nGetMilli(), nLength);
}

// Durations.

int CDureeBase::nEcritChaine(char* pszBuffer, bool bHundredths) const {
    const bool bNegative = m_llMilli < 0;
    if (bNegative) *pszBuffer++ = '-';
    CDateTimeBase clTime;
    // The remainder is taken before the sign is removed, because the most negative 64-bit value
    // has no positive counterpart. For -90061001 this leaves 3661001, which is 01:01:01.001, next
    // to 1 day.
    clTime.m_dwMilli = static_cast<uint32_t>(std::llabs(m_llMilli % MsPerDay));
    // The count includes the sign, and callers use it as the text length. The buffer needs
    // MaxDurationLength + 1 bytes, since a sign moves the start by one. Hundredths are cut, not
    // rounded: 239 milliseconds print as 23.
    return bNegative + std::snprintf(pszBuffer, MaxDurationLength,
                                     bHundredths ? ms_cpszFormatAffichageCentieme : ms_pcszFormatAffichageMillieme,
                                     std::llabs(m_llMilli / MsPerDay), clTime.nGetHeure(), clTime.nGetMinute(),
                                     clTime.nGetSeconde(), clTime.nGetMilli() / (bHundredths ? MsPerHundredth : 1));
}

int CDureeBase::nVersChaine(CKLDSTRBase& clText) const {
    char szText[MaxDurationLength + 1];
    return clText.nAssign(szText, nEcritChaine(szText));
}

int CDureeBase::nVersChaineCentieme(CKLDSTRBase& clText) const {
    char szText[MaxDurationLength + 1];
    return clText.nAssign(szText, nEcritChaine(szText, true));
}

int CDureeBase::nVersBinaire(CKLBINBase& clBinary) const {
    char szText[MaxDurationLength + 1];
    return clBinary.nAssign(szText, nEcritChaine(szText));
}

char* CDureeBase::pszCreeChaine() const {
    char szText[MaxDurationLength + 1];
    nEcritChaine(szText);
    return STR_pszCreate(szText);
}

// Reads from the right, because the number of day digits varies: the time has a fixed length and
// everything before it is days. "-1010101001" is minus 1 day and 01:01:01.001.
int CDureeBase::__nRead(const char* pszText, int nFractionDigits) {
    std::string_view svText = pszText ? pszText : "";
    const bool bNegative = svText.starts_with('-');
    if (bNegative || svText.starts_with('+')) svText.remove_prefix(1);
    const size_t nTimeLength = Millis.nPosition + nFractionDigits;
    // At least one day digit is required, so a bare time is refused and the old value stays.
    if (svText.size() <= nTimeLength) return result::DurationTooShort;

    const size_t nDaysLength = svText.size() - nTimeLength;
    CDateTimeBase clTime;
    // The view reaches to the end of the text, so this pointer is properly terminated. Two
    // fraction digits are scaled: 25 becomes 250 milliseconds.
    clTime.__bSetPartieHeure(svText.data() + nDaysLength);
    const uint64_t ullMilli = ullReadDigits(svText.substr(0, nDaysLength)) * MsPerDay + clTime.m_dwMilli;
    // Negated while unsigned, where wrapping is defined, so the magnitude 2^63 also converts.
    m_llMilli = static_cast<int64_t>(bNegative ? -ullMilli : ullMilli);
    return result::Ok;
}

int CDureeBase::nDepuisChaine(const char* pszText) {
    return __nRead(pszText, 3);
}

int CDureeBase::nDepuisChaineCentieme(const char* pszText) {
    // The digit count must match the form written: "101010125" is 1 day and 01:01:01.25 here, but
    // nDepuisChaine refuses it as too short.
    return __nRead(pszText, 2);
}

int CDureeBase::nDepuisBinaire(const CKLBINBase& clBinary) {
    return nDepuisChaine(std::string(clBinary.svGetBytes().substr(0, MaxDurationLength)).c_str());
}
