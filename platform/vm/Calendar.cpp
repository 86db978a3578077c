#include "Calendar.h"

#include <algorithm>

#include "Number.h"
#include "Text.h"

using namespace calendar;

namespace vm {
namespace {

/// A text date or time may end in bytes 0xFF, which make it the upper bound of those that begin like it.
constexpr std::string_view DigitsOrBound = "0123456789\xFF";

int nStoreDurationText(const std::string& sText, void* pResult) {
    const bool bNegative = sText.starts_with('-');
    const std::string_view svDigits = std::string_view(sText).substr(bNegative || sText.starts_with('+'));
    if (svDigits.find_first_not_of(Digits) != svDigits.npos) return result::IncompatibleTypes;
    CDureeBase clDuration;
    if (!sText.empty()) {
        if (const int nResult = clDuration.nDepuisChaine(sText.c_str())) return nResult;
        // The reading wraps, by a multiple of 2^64 ms: far more than the time of day could account for.
        const double dDays = CNumber::s_clParse(svDigits.substr(0, svDigits.size() - TimeLength))->dGetReal();
        const double dRead = static_cast<double>(clDuration.m_llMilli) * (bNegative ? -1 : 1);
        if (dDays * MsPerDay - dRead > 0x1p63) {
            Store<int64_t>(pResult, bNegative ? INT64_MIN : INT64_MAX);
            return result::Overflow;
        }
    }
    Store(pResult, clDuration);
    return result::Ok;
}

/// A count of `nUnit` milliseconds since midnight.
int nStoreTimeOfDay(const CNumber& clCount, int nUnit, void* pResult) {
    int64_t llCount = 0;
    const int nResult = clCount.nStore(type::I8, &llCount);
    const int64_t llKept = std::clamp<int64_t>(llCount, 0, MsPerDay / nUnit - 1);
    CDateTimeBase clTime;
    clTime.m_dwMilli = static_cast<uint32_t>(llKept * nUnit);
    StoreDateTime(clTime, type::Time, pResult);
    return llKept == llCount ? nResult : result::Overflow;
}

}  // namespace

std::string sCalendarText(stOperand stValue) {
    char szText[MaxDurationLength + 1] = {};
    if (stValue.wType == type::Duration)
        stValue.Load<CDureeBase>().nEcritChaine(szText);
    else if (stValue.wType == type::DateTime)
        stValue.Load<CDateTimeBase>().VersChaine(szText, DateTimeLength);
    else
        std::memcpy(szText, stValue.pArea, klTabSizeType[stValue.wType]);
    return szText;
}

int nStoreCalendarText(std::string_view svText, uint16_t wType, void* pResult) {
    const std::string sText(svTrim(svText));
    if (wType == type::Duration) return nStoreDurationText(sText, pResult);
    if (sText.find_first_not_of(wType == type::DateTime ? Digits : DigitsOrBound) != sText.npos)
        return result::IncompatibleTypes;

    if (wType == type::Date)
        return CDateTimeBase::nChaineVersDate(static_cast<char*>(pResult), sText.c_str(), DateLength);
    if (wType == type::Time)
        return CDateTimeBase::nChaineVersHeure(static_cast<char*>(pResult), sText.c_str(), TimeLength);
    CDateTimeBase clValue;
    clValue.nFromString(sText.c_str());
    Store(pResult, clValue);
    return result::Ok;
}

CDateTimeBase clDateTimeOf(stOperand stValue) {
    CDateTimeBase clValue;
    if (stValue.wType == type::DateTime)
        clValue = stValue.Load<CDateTimeBase>();
    else if (stValue.wType == type::Date)
        clValue.nFromString(sCalendarText(stValue).c_str());
    else if (stValue.wType == type::Time)
        clValue.__bSetPartieHeure(sCalendarText(stValue).c_str());
    return clValue;
}

void StoreDateTime(const CDateTimeBase& clValue, uint16_t wType, void* pResult) {
    auto* pszResult = static_cast<char*>(pResult);
    if (wType == type::DateTime)
        Store(pResult, clValue);
    else if (wType == type::Time)
        clValue.nVersHeure(pszResult, TimeLength);
    else if (clValue.nGetAnnee() == 0 && clValue.nGetMois() == 0 && clValue.nGetJour() == 0)
        CDateTimeBase::nChaineVersDate(pszResult, CDateTimeBase::ms_pcszValeurInitDate, DateLength);
    else
        clValue.nVersDate(pszResult, DateLength);
}

int nConvertCalendar(stOperand stSource, uint16_t wType, void* pResult) {
    const uint16_t wSource = stSource.wType;
    const bool bFromCount = bIsNumber(wSource) || wSource == type::Duration;
    const bool bToCount = bIsNumber(wType) || wType == type::Duration;
    if (bFromCount && bToCount) return CNumber::s_clOf(stSource).nStore(wType, pResult);
    if (bFromCount && wType == type::Time)
        return nStoreTimeOfDay(CNumber::s_clOf(stSource), wSource == type::Duration ? 1 : MsPerHour, pResult);
    if (wSource == type::Time && wType == type::Duration)
        return CNumber(__int128_t{clDateTimeOf(stSource).m_dwMilli}).nStore(wType, pResult);
    if (wSource == wType && wType != type::DateTime) return nStoreCalendarText(sCalendarText(stSource), wType, pResult);
    if (bFromCount || bToCount || (wSource != type::DateTime && wType != type::DateTime))
        return result::IncompatibleTypes;
    StoreDateTime(clDateTimeOf(stSource), wType, pResult);
    return result::Ok;
}

}  // namespace vm
