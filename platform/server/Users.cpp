#include "platform/server/Users.h"

#include <fstream>
#include <stdexcept>

#include "base/SHA160.h"

namespace {

int nHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<CUsers::Digest> oParseHex(const std::string& sText) {
    if (sText.size() != 2 * CSHA160::DigestSize) return std::nullopt;
    CUsers::Digest abyDigest;
    for (size_t i = 0; i < sText.size(); i += 2) {
        const int nHigh = nHexValue(sText[i]);
        const int nLow = nHexValue(sText[i + 1]);
        if (nHigh < 0 || nLow < 0) return std::nullopt;
        abyDigest.push_back(static_cast<uint8_t>(nHigh << 4 | nLow));
    }
    return abyDigest;
}

}  // namespace

CUsers CUsers::xLoad(const std::string& sPath) {
    std::ifstream clFile(sPath);
    if (!clFile) throw std::runtime_error("cannot read the users file " + sPath);
    CUsers clUsers;
    std::string sLine;
    for (int nLine = 1; std::getline(clFile, sLine); ++nLine) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.empty() || sLine[0] == '#') continue;
        const size_t nTab = sLine.find('\t');
        const std::optional<Digest> oDigest =
            nTab == std::string::npos ? std::nullopt : oParseHex(sLine.substr(nTab + 1));
        if (nTab == 0 || !oDigest)
            throw std::runtime_error(sPath + ":" + std::to_string(nLine) +
                                     ": expected a name, a tab and 40 hex digits");
        clUsers.m_mapUsers[sLine.substr(0, nTab)] = *oDigest;
    }
    return clUsers;
}

std::optional<CUsers::Digest> CUsers::oGetPasswordHash(const std::string& sUser) const {
    const auto itUser = m_mapUsers.find(sUser);
    if (itUser == m_mapUsers.end()) return std::nullopt;
    return itUser->second;
}

std::string CUsers::sLineFor(const std::string& sUser, const std::string& sPassword) {
    CSHA160 clDigest;
    clDigest.AddData(reinterpret_cast<const uint8_t*>(sPassword.data()), static_cast<uint32_t>(sPassword.size()));
    uint8_t abyDigest[CSHA160::DigestSize];
    clDigest.FinalDigest(abyDigest);
    static constexpr char szDigits[] = "0123456789abcdef";
    std::string sLine = sUser + '\t';
    for (const uint8_t by : abyDigest) {
        sLine += szDigits[by >> 4];
        sLine += szDigits[by & 0xF];
    }
    return sLine;
}
