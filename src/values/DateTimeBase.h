#pragma once

#include <cstdint>

class CDureeBase;
class CKLBINBase;
class CKLDSTRBase;
class CTString;
struct SYSTEMTIME;

namespace calendar {

// Characters of the digit forms, terminator excluded.
inline constexpr int DateLength = 8;       ///< YYYYMMDD
inline constexpr int TimeLength = 9;       ///< HHMMSSmmm
inline constexpr int DateTimeLength = 17;  ///< YYYYMMDDHHMMSSmmm
inline constexpr int MaxDurationLength = 24;

inline constexpr int MsPerSecond = 1000;
inline constexpr int MsPerMinute = 60 * MsPerSecond;
inline constexpr int MsPerHour = 60 * MsPerMinute;
inline constexpr int MsPerDay = 24 * MsPerHour;
}  // namespace calendar

/// The 8-byte date-time of the language, and the calendar arithmetic of its text dates and text times.
///
/// A day number counts days with 1 January 1800 as day 1; a time integer counts hundredths of a second since
/// midnight. Wherever a buffer comes with `nLength`, that is a count of characters: the buffer holds one byte more,
/// for the terminator. Texts are read without any check, a field that is not made of digits reading as 0.
class CDateTimeBase {
public:
    uint8_t m_byJour = 0;
    uint8_t m_byMois = 0;
    uint16_t m_wAnnee = 0;
    uint32_t m_dwMilli = 0;  ///< Since midnight.

    static constexpr const char* ms_pcszFormatDate = "%04d%02d%02d";
    static constexpr const char* ms_pcszFormatHeure = "%02d%02d%02d%03d";
    static constexpr const char* ms_pcszValeurInitDate = "";
    static constexpr const char* ms_pcszValeurInitTime = "0000";

    /// The empty date-time: every field 0.
    void InitDate() { *this = CDateTimeBase(); }
    void InitDate(const SYSTEMTIME* pstTime);
    void InitDateCourante();
    /// Stores the fields without any check.
    void Set(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nMilli);

    int nGetAnnee() const { return m_wAnnee; }
    int nGetMois() const { return m_byMois; }
    int nGetJour() const { return m_byJour; }
    int nGetHeure() const { return static_cast<int>(m_dwMilli / calendar::MsPerHour); }
    int nGetMinute() const { return static_cast<int>(m_dwMilli / calendar::MsPerMinute % 60); }
    int nGetSeconde() const { return static_cast<int>(m_dwMilli / calendar::MsPerSecond % 60); }
    int nGetMilli() const { return static_cast<int>(m_dwMilli % calendar::MsPerSecond); }
    /// 0 is Sunday.
    int nGetJourDeLaSemaine() const;

    // Out of range: false, and the value is unchanged.
    bool bModifieHeure(int nHour);
    bool bModifieMinute(int nMinute);
    bool bModifieSeconde(int nSecond);
    bool bModifieMilli(int nMilli);
    /// Takes the time of day from a text time and leaves the date; false when a field is out of range.
    bool __bSetPartieHeure(const char* pszTime);

    // The day is brought back to the end of the month. Out of range: false, but the field is stored all the same.
    bool bModifieAnnee(int nYear);
    bool bModifieMois(int nMonth);
    bool bModifieJour(int nDay);

    // False, and the date is unchanged, when there is no date to start from or to arrive at.
    bool bDecaleAnnee(int nYears);
    bool bDecaleMois(int nMonths);
    bool bDecaleJour(int nDays);
    /// The time of day is shifted even when the carry into the date fails.
    bool bDecaleMilli(int64_t llMilli);

    int nVersEntier(int32_t* pnDayNumber) const;
    /// Leaves the record's day of the week as it was.
    int nVersSysteme(SYSTEMTIME* pstTime) const;
    int nVersChaine(CKLDSTRBase& clText) const;
    int nVersBinaire(CKLBINBase& clBinary) const;
    void VersChaine(char* pszBuffer, int nLength) const;
    void VersChaine(CTString& clText) const;
    CTString VersChaine() const;
    /// "year-month-day hours:minutes:seconds,milliseconds", without padding.
    CTString VersChaineFormate() const;
    /// The caller frees the text with STR_Delete.
    char* pszCreeChaine() const;
    int nVersDate(char* pszBuffer, int nLength) const;
    int nVersHeure(char* pszBuffer, int nLength) const;
    int nFromString(const char* pszText);
    int nDepuisBinaire(const CKLBINBase& clBinary);

    /// Reads an RFC 822 date as universal time.
    int nVersDate_RFC822(const char* pszText);
    int nVersChaine_RFC822(CTString& clText) const;
    int nVersDate_RFC3339(const char* pszText, bool bApplyZone);
    int nVersChaine_RFC3339(CTString& clText) const;

    static int nCompare(const CDateTimeBase& clA, const CDateTimeBase& clB);
    static int nCompare(const CDateTimeBase& clA, const char* pszText);
    /// a - b.
    static int nCalculeDuree(const CDateTimeBase& clA, const CDateTimeBase& clB, CDureeBase* pclDuration);
    /// a - b, an invalid date counting as day 0; true only when both are valid.
    static bool bCalculeDiffJour(const CDateTimeBase& clA, const CDateTimeBase& clB, int32_t* pnDays);

    // Numbers.
    /// 0 for a month outside 1 to 12.
    static int s_nGetNbJourMois(int nMonth, int nYear);
    /// 0 for an invalid date, as for 31 December 1799.
    static int32_t s_nDateVersEntier(int nDay, int nMonth, int nYear);

    // Text dates.
    static int nDateVersEntier(const char* pszDate, int32_t* pnDayNumber);
    static int nEntierVersDate(char* pszBuffer, int32_t nDayNumber, int nLength);
    static int nDateVersSysteme(const char* pszDate, SYSTEMTIME* pstTime);
    /// Fills the rest of the target with zero bytes.
    static int nChaineVersDate(char* pszTarget, const char* pszText, int nLength);
    static int nCompareDate(const char* pszA, const char* pszB);
    static int InitDateCourante(char* pszBuffer, int nLength);
    static bool bModifieAnnee(char* pszDate, int nYear, int nLength);
    static bool bModifieMois(char* pszDate, int nMonth, int nLength);
    static bool bModifieJour(char* pszDate, int nDay, int nLength);
    static bool bDecaleAnnee(char* pszDate, int nYears, int nLength);
    static bool bDecaleMois(char* pszDate, int nMonths, int nLength);
    static bool bDecaleJour(char* pszDate, int nDays, int nLength);

    // Text times.
    static int nHeureVersEntier(const char* pszTime, int32_t* pnHundredths);
    static int nEntierVersHeure(char* pszBuffer, int32_t nHundredths, int nLength);
    static int nHeureVersSysteme(const char* pszTime, SYSTEMTIME* pstTime);
    /// Pads with "0".
    static int nChaineVersHeure(char* pszTarget, const char* pszText, int nLength);
    static int nCompareHeure(const char* pszA, const char* pszB) { return nCompareDate(pszA, pszB); }
    static int InitHeureCourante(char* pszBuffer, int nLength);
    static bool bModifieHeure(char* pszTime, int nHour, int nLength);
    static bool bModifieMinute(char* pszTime, int nMinute, int nLength);
    static bool bModifieSeconde(char* pszTime, int nSecond, int nLength);
    static bool bModifieMilli(char* pszTime, int nMilli, int nLength);
    /// Wraps round midnight.
    static bool bDecaleMilli(char* pszTime, int64_t llMilli, int nLength);

    // Fields of a digit text.
    /// A field that the text ends in reads as 0 or, with `bScale`, as if completed with zeros.
    static int nGetPropDateTime(const char* pszText, int nPosition, int nWidth, bool bScale);
    static int nGetPropDateTimeANSI(const char* pszText, int nPosition, int nWidth, bool bScale) {
        return nGetPropDateTime(pszText, nPosition, nWidth, bScale);
    }
    /// A field that does not fit in `nLength` is written as zeros.
    static void SetPropDateTime(char* pszBuffer, int nPosition, int nWidth, int nValue, int nLength);

private:
    bool __bSetTimeField(int nValue, int nLimit, int nUnit);
    bool __bSetDayNumber(int64_t llDayNumber);
    void __nRectifieFinMois();
    bool __bCheckDateField(int nValue, int nMax);
};

/// The name under which the date-time travels as a value.
class CDateTime : public CDateTimeBase {
public:
    CDateTime() = default;
    CDateTime(const CDateTimeBase& clOther) : CDateTimeBase(clOther) {}
};

/// The duration of the language: a signed count of milliseconds.
///
/// Its text is an optional "-", the days on as many digits as they need, then HHMMSSmmm (HHMMSScc in hundredths).
class CDureeBase {
public:
    int64_t m_llMilli = 0;

    static constexpr const char* ms_pcszFormatAffichageMillieme = "%lld%02d%02d%02d%03d";
    static constexpr const char* ms_cpszFormatAffichageCentieme = "%lld%02d%02d%02d%02d";

    int nVersChaine(CKLDSTRBase& clText) const;
    int nVersChaineCentieme(CKLDSTRBase& clText) const;
    int nVersBinaire(CKLBINBase& clBinary) const;
    /// The buffer holds calendar::MaxDurationLength characters and a terminator. Gives the length of the text.
    int nEcritChaine(char* pszBuffer, bool bHundredths = false) const;
    /// The caller frees the text with STR_Delete.
    char* pszCreeChaine() const;

    // result::DurationTooShort, and the value is unchanged, when the text does not reach the days.
    int nDepuisChaine(const char* pszText);
    int nDepuisChaineCentieme(const char* pszText);
    int nDepuisBinaire(const CKLBINBase& clBinary);

    static int nCompare(const CDureeBase& clA, const CDureeBase& clB) {
        return (clA.m_llMilli > clB.m_llMilli) - (clA.m_llMilli < clB.m_llMilli);
    }

private:
    int __nRead(const char* pszText, int nFractionDigits);
};

static_assert(sizeof(CDateTime) == 8 && sizeof(CDureeBase) == 8);
