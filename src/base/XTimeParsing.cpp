// The date and time texts of the language, whole or partial.
#include <algorithm>
#include <string>
#include <string_view>

#include "base/XTime.h"

namespace {

// A run of characters. Date fields count from the start of the date and time fields from the start
// of the time, so the time must be cut out with `svTimePart` before it is read.
struct stField {
    std::size_t nStart;
    std::size_t nWidth;
};

constexpr stField Year{0, 4};
constexpr stField Month{4, 2};
constexpr stField Day{6, 2};
constexpr std::size_t DateLength = 8;

constexpr stField Hour{0, 2};
constexpr stField Minute{2, 2};
constexpr stField Second{4, 2};
// Hundredths are read through this field too: the missing third digit counts as 0, so "45" gives
// 450 milliseconds.
constexpr stField MilliSecond{6, 3};
constexpr std::size_t MinutesLength = 4;
constexpr std::size_t SecondsLength = 6;
constexpr std::size_t HundredthsLength = 8;
constexpr std::size_t TimeLength = 9;

constexpr std::size_t ShortestDateTime = DateLength + HundredthsLength;
constexpr std::size_t LongestDateTime = DateLength + 1 + TimeLength;

std::string_view svOrEmpty(const char* pszText) {
    // A `string_view` cannot be built from a null pointer, so null is treated as the empty text.
    return pszText ? pszText : "";
}

bool bAllDigits(std::string_view svText) {
    // An empty text passes, which lets partial texts omit whole fields.
    return svText.find_first_not_of("0123456789") == std::string_view::npos;
}

/// Digits that the text lacks count as 0.
int nRead(std::string_view svText, stField stWanted) {
    // The caller must have checked the digits. Padding on the right turns a partial field into the
    // start of its range: a year of "202" reads as 2020.
    int nValue = 0;
    for (std::size_t i = stWanted.nStart; i < stWanted.nStart + stWanted.nWidth; ++i)
        nValue = nValue * 10 + (i < svText.size() ? svText[i] - '0' : 0);
    return nValue;
}

std::string_view svTimePart(std::string_view svText) {
    svText.remove_prefix(std::min(DateLength, svText.size()));
    if (svText.starts_with(' ')) svText.remove_prefix(1);
    return svText;
}

/// A date-time text holds digits alone, save one space between its date and its time.
bool bIsDateTimeText(std::string_view svText) {
    return bAllDigits(svText.substr(0, DateLength)) && bAllDigits(svTimePart(svText));
}

/// Both change nothing unless the part that they read is made of digits.
bool bReadDate(CXTime& clTime, std::string_view svText) {
    if (!bAllDigits(svText.substr(0, DateLength))) return false;
    clTime.SetYear(nRead(svText, Year));
    // Month and day are set only if the text reaches them, so "2024" on the zero value stays at 1
    // January instead of taking month 0.
    if (svText.size() > Month.nStart) clTime.SetMonth(nRead(svText, Month));
    if (svText.size() > Day.nStart) clTime.SetDay(nRead(svText, Day));
    return true;
}

bool bReadTime(CXTime& clTime, std::string_view svText) {
    if (!bAllDigits(svText.substr(0, TimeLength))) return false;
    clTime.SetHour(nRead(svText, Hour));
    clTime.SetMinute(nRead(svText, Minute));
    clTime.SetSecond(nRead(svText, Second));
    clTime.SetMilliSecond(nRead(svText, MilliSecond));
    return true;
}

bool bReadDateTime(CXTime& clTime, std::string_view svDate, std::string_view svTime) {
    if (bReadDate(clTime, svDate) && bReadTime(clTime, svTime)) return true;
    // The date may already be stored when the time proves unreadable, so both are undone.
    clTime.SetTo0();
    return false;
}

/// Turns the beginning of a text into that of the next period: raises the last digit that can rise without its field
/// passing `svLast`, the highest text, and drops those after it. False when none can.
bool bRaise(std::string& strDigits, std::string_view svLast, std::initializer_list<stField> astBoundFields) {
    // `svLast` is indexed by position, so the digits must not outnumber it. With the time limit,
    // "1359" loses its 9 and its 5, and "13" rises to "14". "19" loses its 9 and "1" rises to "2",
    // which reads as 20 hours.
    for (; !strDigits.empty(); strDigits.pop_back()) {
        const std::size_t i = strDigits.size() - 1;
        char cLimit = svLast[i];
        // The limit on a second digit holds only when the first is at its highest: hours stop at
        // 23, but 19 is valid.
        for (const stField& stBound : astBoundFields)
            if (i == stBound.nStart + 1 && strDigits[i - 1] < svLast[i - 1]) cLimit = '9';
        if (strDigits[i] < cLimit) {
            ++strDigits[i];
            return true;
        }
    }
    return false;
}

bool bRaiseTime(std::string& strTime) {
    // Only the hour needs a bound, since the other fields end in 9 whatever their first digit.
    return bRaise(strTime, "235959999", {Hour});
}

bool bRaiseDate(std::string& strDate) {
    const int nDays = CXTime::nGetDayInMonth(strDate.c_str());
    // The last day depends on the month in the text. "20240229" can raise neither day digit, so it
    // becomes "202403", the start of March. An invalid month gives "00", which no day digit can
    // rise under.
    return bRaise(strDate, "999912" + (nDays > 0 ? std::to_string(nDays) : "00"), {Month, Day});
}

}  // namespace

bool CXTime::bSetKLDate(const char* pszText) {
    SetTo0();
    const std::string_view svText = svOrEmpty(pszText);
    return svText.size() == DateLength && bReadDate(*this, svText);
}

bool CXTime::bSetKLTime(const char* pszText) {
    SetTo0();
    std::string_view svText = svOrEmpty(pszText);
    if (svText.size() < MinutesLength) return false;
    // Half of the seconds or of the hundredths is ignored.
    if (svText.size() < HundredthsLength) svText.remove_suffix(svText.size() % 2);
    return bReadTime(*this, svText);
}

bool CXTime::bSetKLDateTime(const char* pszText, int nDst) {
    m_stTime.tm_isdst = nDst;
    SetTo0();
    const std::string_view svText = svOrEmpty(pszText);
    if (svText.size() < ShortestDateTime) return false;
    const std::string_view svTime = svTimePart(svText);
    // With any other length only the first six digits count: "20250131 1333584" reads as 13:33:58
    // with no fraction.
    const bool bHasFraction = svTime.size() == HundredthsLength || svTime.size() == TimeLength;
    return bReadDateTime(*this, svText, bHasFraction ? svTime : svTime.substr(0, SecondsLength));
}

bool CXTime::bSetKLDateTimeMin(const char* pszText, int nDst) {
    m_stTime.tm_isdst = nDst;
    SetTo0();
    const std::string_view svText = svOrEmpty(pszText);
    return bIsDateTimeText(svText) && bReadDateTime(*this, svText, svTimePart(svText));
}

bool CXTime::bSetKLDateTimeMax(const char* pszText, int nDst) {
    SetTo0();
    if (!bIsDateTimeText(svOrEmpty(pszText))) return false;
    const std::string_view svText = svOrEmpty(pszText).substr(0, LongestDateTime);
    std::string strDate(svText.substr(0, DateLength));
    std::string strTime(svTimePart(svText));
    if (strTime.size() > TimeLength || !bAllDigits(strDate) || !bAllDigits(strTime)) return false;
    // If the time rises, the date before it is complete; if it cannot, `bRaise` has emptied it, so
    // a shortened date is never followed by time digits. "2024022923" thus becomes "202403",
    // midnight on 1 March.
    return (bRaiseTime(strTime) || bRaiseDate(strDate)) && bSetKLDateTimeMin((strDate + strTime).c_str(), nDst);
}

bool CXTime::bSetKLTimeMin(const char* pszText, int nDst) {
    // The flag is stored before the text is checked, so it changes even when the call fails.
    m_stTime.tm_isdst = nDst;
    return bReadTime(*this, svOrEmpty(pszText));
}

bool CXTime::bSetKLTimeMax(const char* pszText, int) {
    std::string strTime(svOrEmpty(pszText));
    // The length is checked before raising because the limit text has nine digits. "23" fails, as
    // no later instant lies within the day.
    return strTime.size() <= TimeLength && bAllDigits(strTime) && bRaiseTime(strTime) && bSetKLTimeMin(strTime.c_str());
}

bool CXTime::bBissextile(const char* pszDate) {
    return bBissextile(nRead(svOrEmpty(pszDate), Year));
}

int CXTime::nGetDayInMonth(const char* pszDate) {
    const std::string_view svDate = svOrEmpty(pszDate);
    const int nMonth = nRead(svDate, Month);
    return nGetDayInMonth(nRead(svDate, Year), nMonth == 0 ? 1 : nMonth);
}
