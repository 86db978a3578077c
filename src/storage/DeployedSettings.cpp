/*
 * Turns the numbered entries of one parameter section into two lists of structures, one for
 * connections and one for files. A count key says how many numbers to try, and each number from 1
 * is joined to key names to fetch the fields of one entry. Both readers share the helpers for
 * counts and texts and keep nothing between calls.
 */
#include "storage/DeployedSettings.h"

#include <algorithm>

#include "host/ParametreExecution.h"
#include "storage/Options.h"

namespace {

constexpr const char* pszSection = "CONNECT";
constexpr int32_t nMostEntries = 10000;

int32_t nReadCount(IParametreExecution& iParameters, const char* pszKey) {
    // The cap bounds the loops whatever the parameters say: 50000 becomes 10000, and a count of 0
    // or less gives an empty list.
    return std::min(iParameters.nLitEntierSection(pszSection, pszKey, 0), nMostEntries);
}

std::string sReadText(IParametreExecution& iParameters, const std::string& sKey) {
    char szValue[4096] = "";
    iParameters.nLitChaineSection(pszSection, sKey.c_str(), "", szValue, sizeof szValue);
    return szValue;
}

eACCESS eStreamAccess(int32_t nAccess) {
    switch (static_cast<_eVACCESS>(nAccess)) {
    case _eVACCESS::Read: return eACCESS::Read;
    case _eVACCESS::ReadWrite: return eACCESS::ReadWrite;
    default: return eACCESS::None;
    }
}

}  // namespace

std::vector<stDeployedConnection> astReadDeployedConnections(IParametreExecution& iParameters) {
    std::vector<stDeployedConnection> astConnections;
    for (int32_t i = 1, nCount = nReadCount(iParameters, "NBCX"); i <= nCount; ++i) {
        const std::string sNumber = std::to_string(i);
        const auto sRead = [&](const char* pszKey) { return sReadText(iParameters, pszKey + sNumber); };
        const std::string sName = sRead("NOM_");
        // A gap does not end the loop: with a count of 3 and no second name, entries 1 and 3 are
        // still returned.
        if (sName.empty()) continue;
        // Port "4900" after address "srv" gives "srv:4900"; without a port the source is plain
        // "srv".
        const std::string sPort = sRead("PORT_");
        astConnections.push_back(
            {sName, sRead("BASE_"), sRead("ADRESSE_") + (sPort.empty() ? "" : ":") + sPort, sRead("DATABASE_"),
             sRead("LOGIN_"), sRead("PWD_"), sRead("INFOEXT_"),
             eStreamAccess(iParameters.nLitEntierSection(pszSection, ("ACCES_" + sNumber).c_str(), 0))});
    }
    return astConnections;
}

std::vector<stDeployedFile> astReadDeployedFiles(IParametreExecution& iParameters) {
    std::vector<stDeployedFile> astFiles;
    for (int32_t i = 1, nCount = nReadCount(iParameters, "NBFILE"); i <= nCount; ++i) {
        const auto sRead = [&](const char* pszKey) {
            return sReadText(iParameters, "FILE_" + std::to_string(i) + pszKey);
        };
        if (const std::string sName = sRead("_NAME"); !sName.empty())
            astFiles.push_back({sName, sRead("_CNX"), sRead("_PATH"), sRead("_FIC"), sRead("_PWD")});
    }
    return astFiles;
}
