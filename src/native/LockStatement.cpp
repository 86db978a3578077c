/*
 * Turns a table name or a row query into a locking SQL statement, with the lock mode and the
 * no-wait choice read from a settings file at each call. The shorter overload picks the file by
 * engine and passes it to the longer one, which does the work. Oracle gets clauses around or after
 * the text, while SQL Server gets a hint that ReplaceStrEx inserts before the first "where".
 */
#include "native/LockStatement.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>

#include "base/StringFunctions.h"
#include "base/WinProfile.h"

namespace {

constexpr const char* pszSection = "OPTIONS";
// Room for a value of 64 characters and its terminator.
constexpr uint32_t nModeSize = 65;
constexpr int32_t nDefaultTimeout = 60;
// Growth allowed when the hint is inserted. A 64-character mode makes " (mode) where " 74 bytes
// long in place of 7, so the query grows by 67 at most and stays within the limit.
constexpr int32_t nRowsSlack = 256;

std::string sReadSetting(const std::string& sFile, const char* pszKey, const char* pszDefault) {
    char szValue[nModeSize] = {};
    GetPrivateProfileString(pszSection, pszKey, pszDefault, szValue, sizeof szValue, sFile.c_str());
    return szValue;
}

bool bYes(const std::string& sValue) {
    // Only the first letter counts: "Yes" and "oui" are accepted, "1" and an empty value are not.
    return !sValue.empty() && (sValue[0] == 'Y' || sValue[0] == 'y' || sValue[0] == 'O' || sValue[0] == 'o');
}

int nCompareIgnoringCase(const char* pszA, const char* pszB, int32_t nLength) {
    return STR_nNCompare(pszA, pszB, nLength, strmode::IgnoreCase);
}

}  // namespace

std::string pszGetNomIni(int16_t nEngine) {
    const char* pszName = nEngine == dbms::Oracle      ? "RZORAINS.INI"
                          : nEngine == dbms::SQLServer ? "RZSQSINS.INI"
                                                       : nullptr;
    if (!pszName) return {};
    const passwd* pstUser = getpwuid(getuid());
    // The home directory comes from the user database, not from the HOME variable. It is copied at
    // once because getpwuid returns static storage.
    std::string sPath = pstUser && pstUser->pw_dir ? pstUser->pw_dir : "";
    return sPath + "/" + pszName;
}

bool MyReplaceStrConfirmFunc(void*, int32_t nOccurrence) {
    return nOccurrence == 0;
}

int32_t ReplaceStrEx(std::string* psText, const char* pszSought, const char* pszReplacement,
                     int (*pfnCompare)(const char*, const char*, int32_t),
                     bool (*pfnConfirm)(void* pData, int32_t nOccurrence), void* pConfirmData, int32_t nSizeLimit,
                     int32_t* pnConfirmed) {
    const size_t nSought = strlen(pszSought);
    const size_t nReplacement = strlen(pszReplacement);
    int32_t nReplaced = 0;
    int32_t nConfirmed = 0;
    int32_t nOccurrence = 0;
    // An empty sought text never enters the loop, and the bound keeps each comparison inside the
    // text.
    for (size_t nPos = 0; nSought && nPos + nSought <= psText->size();) {
        if (pfnCompare(psText->c_str() + nPos, pszSought, static_cast<int32_t>(nSought)) != 0) {
            ++nPos;
            continue;
        }
        // Occurrences are numbered from 0 as they are offered, and a refused one is skipped whole.
        if (pfnConfirm && !pfnConfirm(pConfirmData, nOccurrence++)) {
            nPos += nSought;
            continue;
        }
        // Counted before the size test, so a stop at the limit leaves this one higher than
        // nReplaced.
        ++nConfirmed;
        // The limit itself is excluded: 20 bytes with 7 replaced by 17 make 30, which a limit of
        // 30 stops and 31 lets through.
        if (psText->size() - nSought + nReplacement >= static_cast<size_t>(nSizeLimit)) break;
        psText->replace(nPos, nSought, pszReplacement);
        ++nReplaced;
        // Continues after the inserted text, which may contain the sought one, as " (UPDLOCK)
        // where " contains " where ".
        nPos += nReplacement;
    }
    if (pnConfirmed) *pnConfirmed = nConfirmed;
    return nReplaced;
}

std::string LOCK_GetRequeteLock(const char* pszText, bool bLockTable, int16_t nEngine, int32_t* pnTimeout) {
    return LOCK_GetRequeteLock(pszGetNomIni(nEngine), pszText, bLockTable, nEngine, pnTimeout);
}

std::string LOCK_GetRequeteLock(const std::string& sFile, const char* pszText, bool bLockTable, int16_t nEngine,
                                int32_t* pnTimeout) {
    // Set first so that every return path leaves a defined value; the Oracle branch does not
    // change it.
    if (pnTimeout) *pnTimeout = 0;
    const std::string sText = pszText ? pszText : "";
    if (nEngine == dbms::Oracle) {
        const std::string sMode = sReadSetting(sFile, "MODELOCK", "EXCLUSIVE");
        // Table T gives "LOCK TABLE T IN EXCLUSIVE MODE" by default. The mode has no part in the
        // query form.
        std::string sStatement = bLockTable ? "LOCK TABLE " + sText + " IN " + sMode + " MODE" : sText + " FOR UPDATE";
        if (bYes(sReadSetting(sFile, "NOWAIT", ""))) sStatement += " NOWAIT";
        return sStatement;
    }
    if (nEngine != dbms::SQLServer) return {};
    const std::string sMode = sReadSetting(sFile, "MODELOCK", bLockTable ? "TABLOCKX" : "UPDLOCK");
    // A mode that contains a parenthesis is inserted as written; a bare word such as UPDLOCK gets
    // parentheses here.
    const bool bRawMode = sMode.find('(') != std::string::npos;
    std::string sStatement;
    if (bLockTable) {
        sStatement = "select * from " + sText + " " + (bRawMode ? " " + sMode : " (" + sMode + ")");
    } else {
        sStatement = sText;
        const std::string sWhere = bRawMode ? " " + sMode + " where " : " (" + sMode + ") where ";
        // "select * from T where a=1" becomes "select * from T (UPDLOCK) where a=1". Later
        // occurrences, such as one in a subquery, are refused by the confirm function.
        if (ReplaceStrEx(&sStatement, " where ", sWhere.c_str(), &nCompareIgnoringCase, &MyReplaceStrConfirmFunc,
                         nullptr, static_cast<int32_t>(sText.size()) + nRowsSlack, nullptr) == 0)
            sStatement += " " + sMode;
    }
    if (pnTimeout && bYes(sReadSetting(sFile, "NOWAIT", ""))) {
        // Values below 1 become 60, so a result of 0 can only mean that NOWAIT was not set.
        const int32_t nTimeout = GetPrivateProfileInt(pszSection, "TIMEOUT", nDefaultTimeout, sFile.c_str());
        *pnTimeout = nTimeout < 1 ? nDefaultTimeout : nTimeout;
    }
    return sStatement;
}
