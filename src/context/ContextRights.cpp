// The rights of a server's users and groups on its objects, and the properties of those objects. The texts are
// checked here before anything is looked up or sent.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "base/DiskFile.h"
#include "base/StringFunctions.h"
#include "client/Capabilities.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

/// The code of every right, which only the reading of rights accepts.
constexpr char szAllRights[] = "ALL#";
/// The letters of a right's value: allowed, forbidden, inherited.
constexpr char szRightLetters[] = "ONH";
/// The property codes, and those that can be changed.
constexpr const char* apszProperties[] = {"A#", "B#", "C#", "D#", "E#", "F#"};
// Part of apszProperties: B# to E# can be read but are refused by bVModifiePropriete.
constexpr const char* apszWritableProperties[] = {"A#", "F#"};

/// A data file that is not given travels as no text.
const char* pszOrNull(const CTString& sText) {
    // The pointer belongs to sText, so the caller's CTString has to outlive the call that uses it.
    return *sText.pszGet() ? sText.pszGet() : nullptr;
}

// A list needs a closing '#' and must not begin with one: "AB#CD#" passes, while "AB", "#AB#", an
// empty text and null throw.
void xCheckRightsList(const char* pszRights) {
    const size_t nLength = pszRights ? std::strlen(pszRights) : 0;
    if (nLength == 0 || pszRights[0] == '#' || pszRights[nLength - 1] != '#')
        xThrowError(family::Options, 73, err::InvalidOption);
}

// A null code matches nothing. The comparison is exact, so "a#" is not "A#".
bool bIsOneOf(const char* pszCode, std::span<const char* const> apszCodes) {
    return pszCode && std::any_of(apszCodes.begin(), apszCodes.end(),
                                  [&](const char* pszKnown) { return std::strcmp(pszCode, pszKnown) == 0; });
}

}  // namespace

// Common start of the four commands: finds the server, makes sure that a database is known and
// turns the file's name into the one to send. Each command passes its own two site numbers, so an
// error tells which one met it.
CNAVXConnection* CContext::__xpclGetRightsServer(Text pszConnection, _eVOBJECTLEVEL eLevel, Text pszDatabase,
                                                 Text pszFile, uint32_t nFunctionSite, uint32_t nDatabaseSite,
                                                 CTString* psPhysicalFile) {
    CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::Rights, nFunctionSite);
    const CNAVXConnectionDescription& clDescription = *pclConnection->pclGetConnectionDescription();
    const bool bNeedsDatabase = eLevel == _eVOBJECTLEVEL::Database || eLevel == _eVOBJECTLEVEL::File;
    // The Database and File levels need a database, but it may come from the connection: the error
    // is thrown when neither the argument nor the connection's default gives one. Other levels
    // skip the test.
    if (bNeedsDatabase && (!pszDatabase || !*pszDatabase) &&
        (!clDescription.pszGetConnectionDefaultDataBase() || !*clDescription.pszGetConnectionDefaultDataBase()))
        xThrowError(family::Context, nDatabaseSite, err::DatabaseNameMissing, clDescription.pszGetName());
    if (pszFile && *pszFile) {
        // A name known to the table manager is replaced by its physical name; another is sent as
        // given. Without a file the output is not touched, so callers hand in an empty CTString,
        // which pszOrNull later turns into null.
        if (m_clTableManager.bTableNameExists(pszFile)) {
            char szPhysicalName[PathBufferSize];
            m_clTableManager.GetPhysicalNameCS(pszFile, szPhysicalName);
            *psPhysicalFile = szPhysicalName;
        } else {
            *psPhysicalFile = pszFile;
        }
    }
    return pclConnection;
}

bool CContext::bVModifieDroit(Text pszConnection, Text pszUser, _eVOBJECTLEVEL eLevel, Text pszRights, Text pszValues,
                              Text pszDatabase, Text pszFile) {
    return __bRunCommand([&] {
        // Works on a copy, because the tabs are removed: "O\tN\tH" becomes "ONH", one letter for
        // each right. Null becomes an empty text, which the count below refuses.
        std::string strValues = pszValues ? pszValues : "";
        std::erase(strValues, '\t');
        // Has to come first: it rejects null, which strstr and strlen below could not take.
        xCheckRightsList(pszRights);
        if (const char* pszAll = std::strstr(pszRights, szAllRights))
            xThrowError(family::Options, 83, err::InvalidOption, pszAll);
        // Each code ends with '#', so their number is the number of rights, at least 1 after the
        // check above.
        const auto nRights = static_cast<size_t>(std::count(pszRights, pszRights + std::strlen(pszRights), '#'));
        if (strValues.find_first_not_of(szRightLetters) != std::string::npos)
            xThrowError(family::Options, 74, err::InvalidOption);
        // One letter is accepted for any number of rights, otherwise there must be one for each.
        // For "AB#CD#", "O" and "ON" pass, and "ONH" throws.
        if (strValues.size() != 1 && strValues.size() != nRights)
            xThrowError(family::Options, 75, err::RightValueCount);

        CTString sFile;
        CNAVXConnection* pclConnection =
            __xpclGetRightsServer(pszConnection, eLevel, pszDatabase, pszFile, 98, 102, &sFile);
        CSerialiseClientServeur clBody;
        char* pszAnswer = nullptr;
        const uint32_t dwResult = pclConnection->pclGetVXClient()->dwVModifieDroit(
            pclConnection, &pszAnswer, pszUser, static_cast<uint32_t>(eLevel), pszRights, strValues.c_str(),
            pszDatabase ? pszDatabase : "", pszOrNull(sFile), &clBody);
        // The answer is not used. It is released before xdwCheck, which may throw and would leave
        // it behind.
        STR_Delete(pszAnswer);
        pclConnection->xdwCheck(dwResult, &clBody);
    });
}

// Accepts ALL#, which bVModifieDroit refuses: the list is checked for its form alone. dwMode goes
// to the server as given.
bool CContext::bVInfoDroit(char** ppszResult, Text pszConnection, Text pszUser, _eVOBJECTLEVEL eLevel, Text pszRights,
                           uint32_t dwMode, Text pszDatabase, Text pszFile) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        xCheckRightsList(pszRights);
        CTString sFile;
        CNAVXConnection* pclConnection =
            __xpclGetRightsServer(pszConnection, eLevel, pszDatabase, pszFile, 99, 103, &sFile);
        CSerialiseClientServeur clBody;
        // The request is an argument of xdwCheck, so it has run, and clBody has been through it,
        // before the check begins. The client writes the text straight into ppszResult.
        pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwVInfoDroit(
                                    pclConnection, ppszResult, pszUser, static_cast<uint32_t>(eLevel), pszRights,
                                    dwMode, pszDatabase ? pszDatabase : "", pszOrNull(sFile), &clBody),
                                &clBody);
    });
}

bool CContext::bVInfoPropriete(char** ppszResult, Text pszConnection, _eVOBJECTLEVEL eLevel, Text pszProperty,
                               Text pszDatabase, Text pszFile) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        // An unknown code stops the command before a server is looked up.
        if (!bIsOneOf(pszProperty, apszProperties)) xThrowError(family::Options, 81, err::InvalidOption);
        CTString sFile;
        CNAVXConnection* pclConnection =
            __xpclGetRightsServer(pszConnection, eLevel, pszDatabase, pszFile, 104, 100, &sFile);
        CSerialiseClientServeur clBody;
        pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwVInfoPropriete(
                                    pclConnection, ppszResult, static_cast<uint32_t>(eLevel), pszProperty,
                                    pszDatabase ? pszDatabase : "", pszOrNull(sFile), &clBody),
                                &clBody);
    });
}

bool CContext::bVModifiePropriete(Text pszConnection, _eVOBJECTLEVEL eLevel, Text pszProperty, Text pszValue,
                                  Text pszDatabase, Text pszFile) {
    return __bRunCommand([&] {
        // Tests against the shorter list, so B# can be read by bVInfoPropriete but throws here.
        // The value itself is sent without a check.
        if (!bIsOneOf(pszProperty, apszWritableProperties)) xThrowError(family::Options, 82, err::InvalidOption);
        CTString sFile;
        CNAVXConnection* pclConnection =
            __xpclGetRightsServer(pszConnection, eLevel, pszDatabase, pszFile, 111, 101, &sFile);
        CSerialiseClientServeur clBody;
        char* pszAnswer = nullptr;
        const uint32_t dwResult = pclConnection->pclGetVXClient()->dwVModifiePropriete(
            pclConnection, &pszAnswer, static_cast<uint32_t>(eLevel), pszProperty, pszValue,
            pszDatabase ? pszDatabase : "", pszOrNull(sFile), &clBody);
        // As in bVModifieDroit, the unused answer is released before the check that may throw.
        STR_Delete(pszAnswer);
        pclConnection->xdwCheck(dwResult, &clBody);
    });
}
