// The dates of RFC 822 and RFC 3339.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/TString.h"
#include "values/DateTimeBase.h"
#include "values/TypeCodes.h"

namespace {

constexpr std::string_view ms_tabRFC822_Mois[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct stZone {
    std::string_view svName;
    int nHours;  ///< Ahead of universal time.
};
constexpr stZone ms_tabRFC822_ZoneOffset[] = {
    {"UT", 0},   {"GMT", 0},  {"A", -1},   {"B", -2},   {"C", -3},   {"D", -4},   {"E", -5},   {"F", -6},
    {"G", -7},   {"H", -8},   {"I", -9},   {"K", -10},  {"L", -11},  {"M", -12},  {"N", 1},    {"O", 2},
    {"P", 3},    {"Q", 4},    {"R", 5},    {"S", 6},    {"T", 7},    {"U", 8},    {"V", 9},    {"W", 10},
    {"X", 11},   {"Y", 12},   {"Z", 0},    {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7},
    {"MDT", -6}, {"PST", -8}, {"PDT", -7}, {"CET", 1},  {"CEST", 2}, {"MET", 1},  {"MEST", 2}, {"MEDST", 2}};

int64_t llOffset(char cSign, int64_t llHours, int64_t llMinutes) {
    return (cSign == '-' ? -1 : 1) * (llHours * calendar::MsPerHour + llMinutes * calendar::MsPerMinute);
}

int64_t llZoneOffset(const char* pszZone) {
    if (pszZone[0] == '+' || pszZone[0] == '-')
        return llOffset(pszZone[0], CDateTimeBase::nGetPropDateTime(pszZone, 1, 2, false),
                        CDateTimeBase::nGetPropDateTime(pszZone, 3, 2, false));
    for (const stZone& stRow : ms_tabRFC822_ZoneOffset)
        if (stRow.svName == pszZone) return llOffset('+', stRow.nHours, 0);
    return 0;
}

/// Takes the text up to the separator off the front.
std::string_view svTakePiece(std::string_view& svText, char cSeparator) {
    const std::string_view svPiece = svText.substr(0, svText.find(cSeparator));
    svText.remove_prefix(std::min(svPiece.size() + 1, svText.size()));
    return svPiece;
}

int nTakeNumber(std::string_view& svText, char cSeparator) {
    std::string_view svPiece = svTakePiece(svText, cSeparator);
    svPiece.remove_prefix(std::min(svPiece.find_first_not_of(" \t\r\n"), svPiece.size()));
    int nValue = 0;
    std::from_chars(svPiece.data(), svPiece.data() + svPiece.size(), nValue);
    return nValue;
}

}  // namespace

int CDateTimeBase::nVersDate_RFC822(const char* pszText) {
    InitDate();
    if (pszText == nullptr) return result::InvalidDate;
    if (const char* pcComma = std::strchr(pszText, ',')) pszText = pcComma + 1;

    int nDay = 0, nYear = 0, nHour = 0, nMinute = 0, nSecond = 0;
    char szMonth[5];
    char szZone[7];
    if (std::sscanf(pszText, "%9d %4s %9d %02d:%02d:%02d %6s", &nDay, szMonth, &nYear, &nHour, &nMinute, &nSecond,
                    szZone) != 7) {
        nSecond = 0;
        if (std::sscanf(pszText, "%9d %4s %9d %02d:%02d %6s", &nDay, szMonth, &nYear, &nHour, &nMinute, szZone) != 6)
            return result::InvalidDate;
    }

    // The search stops short of December, which therefore also stands for an unknown name.
    const auto* psvMonth = std::find(ms_tabRFC822_Mois, ms_tabRFC822_Mois + 11, szMonth);
    bModifieAnnee(nYear);
    bModifieMois(static_cast<int>(psvMonth - ms_tabRFC822_Mois) + 1);
    bModifieJour(nDay);
    bModifieHeure(nHour);
    bModifieMinute(nMinute);
    bModifieSeconde(nSecond);
    bDecaleMilli(-llZoneOffset(szZone));
    return result::Ok;
}

int CDateTimeBase::nVersChaine_RFC822(CTString& clText) const {
    clText.printf("%d %s %04d %02d:%02d:%02d Z", nGetJour(),
                  ms_tabRFC822_Mois[std::clamp(nGetMois(), 1, 12) - 1].data(), nGetAnnee(), nGetHeure(), nGetMinute(),
                  nGetSeconde());
    return result::Ok;
}

int CDateTimeBase::nVersDate_RFC3339(const char* pszText, bool bApplyZone) {
    InitDate();
    std::string_view svText = pszText ? pszText : "";
    std::string_view svDate = svTakePiece(svText, 'T');
    const std::string_view svTime = svTakePiece(svText, 'T');
    bModifieAnnee(nTakeNumber(svDate, '-'));
    bModifieMois(nTakeNumber(svDate, '-'));
    bModifieJour(nTakeNumber(svDate, '-'));

    std::string_view svClock = svTime.substr(0, svTime.find_first_of(".+-"));
    if (svClock.empty()) return result::Ok;
    bModifieHeure(nTakeNumber(svClock, ':'));
    bModifieMinute(nTakeNumber(svClock, ':'));
    bModifieSeconde(nTakeNumber(svClock, ':'));

    const size_t nSign = svTime.find_first_of("+-");
    if (bApplyZone && nSign != svTime.npos) {
        std::string_view svZone = svTime.substr(nSign + 1);
        const int nHours = nTakeNumber(svZone, ':');
        bDecaleMilli(-llOffset(svTime[nSign], nHours, nTakeNumber(svZone, ':')));
    }
    return result::Ok;
}

int CDateTimeBase::nVersChaine_RFC3339(CTString& clText) const {
    clText.printf("%04d-%02d-%02dT%02d:%02d:%02dZ", nGetAnnee(), nGetMois(), nGetJour(), nGetHeure(), nGetMinute(),
                  nGetSeconde());
    return result::Ok;
}
