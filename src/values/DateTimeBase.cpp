// The calendar arithmetic of date-times.

#include "values/DateTimeBase.h"

#include <algorithm>
#include <compare>
#include <tuple>

#include "base/WinTime.h"
#include "values/TypeCodes.h"

using namespace calendar;

namespace {

constexpr int MaxYear = 9999;
constexpr int LastJulianYear = 1582;
/// Days from the start of the Gregorian year 1 to day number 0.
constexpr int DaysBeforeEpoch = 657'071;
constexpr uint8_t ms_pbyNbJoursMois[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool bInRange(int64_t llValue, int nLow, int nHigh) {
    return llValue >= nLow && llValue <= nHigh;
}

constexpr int __nBissextile(int nYear) {
    return nYear % 4 == 0 && (nYear <= LastJulianYear || nYear % 100 != 0 || nYear % 400 == 0);
}

/// Centuries lose their leap day only after 1582, and the reform skips no day: every date has a number of its own.
constexpr int nFirstDayOfYear(int nYear) {
    const int nElapsed = nYear - 1;
    const int nCenturies = std::max(nElapsed, LastJulianYear) / 100;
    return 365 * nElapsed + nElapsed / 4 - nCenturies + nCenturies / 4 + 1 - DaysBeforeEpoch;
}

bool bIsDate(int nDay, int nMonth, int nYear) {
    return bInRange(nYear, 1, MaxYear) && bInRange(nDay, 1, CDateTimeBase::s_nGetNbJourMois(nMonth, nYear));
}

}  // namespace

int CDateTimeBase::s_nGetNbJourMois(int nMonth, int nYear) {
    if (!bInRange(nMonth, 1, 12)) return 0;
    return ms_pbyNbJoursMois[nMonth - 1] + (nMonth == 2 ? __nBissextile(nYear) : 0);
}

int32_t CDateTimeBase::s_nDateVersEntier(int nDay, int nMonth, int nYear) {
    if (!bIsDate(nDay, nMonth, nYear)) return 0;
    int nDayNumber = nFirstDayOfYear(nYear) + nDay - 1;
    for (int nEarlier = 1; nEarlier < nMonth; ++nEarlier) nDayNumber += s_nGetNbJourMois(nEarlier, nYear);
    return nDayNumber;
}

bool CDateTimeBase::__bSetDayNumber(int64_t llDayNumber) {
    if (!bInRange(llDayNumber, nFirstDayOfYear(1), nFirstDayOfYear(MaxYear + 1) - 1)) return false;
    const auto nDayNumber = static_cast<int>(llDayNumber);
    int nYear = (nDayNumber - nFirstDayOfYear(1)) / 365 + 1;
    while (nFirstDayOfYear(nYear) > nDayNumber) --nYear;

    int nRest = nDayNumber - nFirstDayOfYear(nYear);
    int nMonth = 1;
    for (; nRest >= s_nGetNbJourMois(nMonth, nYear); ++nMonth) nRest -= s_nGetNbJourMois(nMonth, nYear);
    m_wAnnee = static_cast<uint16_t>(nYear);
    m_byMois = static_cast<uint8_t>(nMonth);
    m_byJour = static_cast<uint8_t>(nRest + 1);
    return true;
}

int CDateTimeBase::nVersEntier(int32_t* pnDayNumber) const {
    *pnDayNumber = s_nDateVersEntier(m_byJour, m_byMois, m_wAnnee);
    return bIsDate(m_byJour, m_byMois, m_wAnnee) ? result::Ok : result::InvalidDate;
}

int CDateTimeBase::nGetJourDeLaSemaine() const {
    const int nDays = s_nDateVersEntier(m_byJour, m_byMois, m_wAnnee) + DaysBeforeEpoch;
    return (nDays % 7 + 7) % 7;
}

void CDateTimeBase::InitDate(const SYSTEMTIME* pstTime) {
    InitDate();
    bModifieAnnee(pstTime->wYear);
    bModifieMois(pstTime->wMonth);
    bModifieJour(pstTime->wDay);
    bModifieHeure(pstTime->wHour);
    bModifieMinute(pstTime->wMinute);
    bModifieSeconde(pstTime->wSecond);
    bModifieMilli(pstTime->wMilliseconds);
}

void CDateTimeBase::InitDateCourante() {
    SYSTEMTIME stNow{};
    GetLocalTime(&stNow);
    InitDate(&stNow);
}

int CDateTimeBase::nVersSysteme(SYSTEMTIME* pstTime) const {
    pstTime->wYear = m_wAnnee;
    pstTime->wMonth = m_byMois;
    pstTime->wDay = m_byJour;
    pstTime->wHour = static_cast<uint16_t>(nGetHeure());
    pstTime->wMinute = static_cast<uint16_t>(nGetMinute());
    pstTime->wSecond = static_cast<uint16_t>(nGetSeconde());
    pstTime->wMilliseconds = static_cast<uint16_t>(nGetMilli());
    return result::Ok;
}

void CDateTimeBase::Set(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nMilli) {
    m_wAnnee = static_cast<uint16_t>(nYear);
    m_byMois = static_cast<uint8_t>(nMonth);
    m_byJour = static_cast<uint8_t>(nDay);
    m_dwMilli = static_cast<uint32_t>(((int64_t{nHour} * 60 + nMinute) * 60 + nSecond) * MsPerSecond + nMilli);
}

bool CDateTimeBase::__bSetTimeField(int nValue, int nLimit, int nUnit) {
    if (!bInRange(nValue, 0, nLimit - 1)) return false;
    // Whole days in an unchecked value count as hours, and go with them.
    const uint32_t dwUnits = m_dwMilli / nUnit;
    m_dwMilli += (nValue - (nUnit == MsPerHour ? dwUnits : dwUnits % nLimit)) * nUnit;
    return true;
}

bool CDateTimeBase::bModifieHeure(int nHour) {
    return __bSetTimeField(nHour, 24, MsPerHour);
}

bool CDateTimeBase::bModifieMinute(int nMinute) {
    return __bSetTimeField(nMinute, 60, MsPerMinute);
}

bool CDateTimeBase::bModifieSeconde(int nSecond) {
    return __bSetTimeField(nSecond, 60, MsPerSecond);
}

bool CDateTimeBase::bModifieMilli(int nMilli) {
    return __bSetTimeField(nMilli, MsPerSecond, 1);
}

void CDateTimeBase::__nRectifieFinMois() {
    const int nLastDay = s_nGetNbJourMois(m_byMois, m_wAnnee);
    if (m_wAnnee != 0 && nLastDay != 0 && m_byJour > nLastDay) m_byJour = static_cast<uint8_t>(nLastDay);
}

bool CDateTimeBase::__bCheckDateField(int nValue, int nMax) {
    if (!bInRange(nValue, 1, nMax)) return false;
    __nRectifieFinMois();
    return true;
}

bool CDateTimeBase::bModifieAnnee(int nYear) {
    m_wAnnee = static_cast<uint16_t>(nYear);
    return __bCheckDateField(nYear, MaxYear);
}

bool CDateTimeBase::bModifieMois(int nMonth) {
    m_byMois = static_cast<uint8_t>(nMonth);
    return __bCheckDateField(nMonth, 12);
}

bool CDateTimeBase::bModifieJour(int nDay) {
    m_byJour = static_cast<uint8_t>(nDay);
    return __bCheckDateField(nDay, 31);
}

bool CDateTimeBase::bDecaleAnnee(int nYears) {
    return bInRange(m_wAnnee, 1, MaxYear) && bInRange(int64_t{m_wAnnee} + nYears, 1, MaxYear) &&
           bModifieAnnee(m_wAnnee + nYears);
}

bool CDateTimeBase::bDecaleMois(int nMonths) {
    if (!bInRange(m_byMois, 1, 12)) return false;
    // Counted from a year back, so that the month index is never negative.
    const int nMonthIndex = 12 + m_byMois - 1 + nMonths % 12;
    CDateTimeBase clShifted = *this;
    clShifted.m_byMois = static_cast<uint8_t>(nMonthIndex % 12 + 1);
    if (!clShifted.bDecaleAnnee(nMonths / 12 + nMonthIndex / 12 - 1)) return false;
    *this = clShifted;
    return true;
}

bool CDateTimeBase::bDecaleJour(int nDays) {
    int32_t nDayNumber = 0;
    return nVersEntier(&nDayNumber) == result::Ok && __bSetDayNumber(int64_t{nDayNumber} + nDays);
}

bool CDateTimeBase::bDecaleMilli(int64_t llMilli) {
    const int64_t llTime = MsPerDay + llMilli % MsPerDay + m_dwMilli;
    const int64_t llDays = llMilli / MsPerDay + llTime / MsPerDay - 1;
    m_dwMilli = static_cast<uint32_t>(llTime % MsPerDay);
    return llDays == 0 || (bInRange(llDays, INT32_MIN, INT32_MAX) && bDecaleJour(static_cast<int>(llDays)));
}

int CDateTimeBase::nCompare(const CDateTimeBase& clA, const CDateTimeBase& clB) {
    const auto eOrder = std::tie(clA.m_wAnnee, clA.m_byMois, clA.m_byJour, clA.m_dwMilli) <=>
                        std::tie(clB.m_wAnnee, clB.m_byMois, clB.m_byJour, clB.m_dwMilli);
    return std::is_gt(eOrder) - std::is_lt(eOrder);
}

bool CDateTimeBase::bCalculeDiffJour(const CDateTimeBase& clA, const CDateTimeBase& clB, int32_t* pnDays) {
    int32_t nDayA = 0;
    int32_t nDayB = 0;
    const bool bValidA = clA.nVersEntier(&nDayA) == result::Ok;
    const bool bValidB = clB.nVersEntier(&nDayB) == result::Ok;
    *pnDays = nDayA - nDayB;
    return bValidA && bValidB;
}

int CDateTimeBase::nCalculeDuree(const CDateTimeBase& clA, const CDateTimeBase& clB, CDureeBase* pclDuration) {
    int32_t nDays = 0;
    if (!bCalculeDiffJour(clA, clB, &nDays)) return result::InvalidDate;
    pclDuration->m_llMilli = int64_t{nDays} * MsPerDay + clA.m_dwMilli - clB.m_dwMilli;
    return result::Ok;
}
