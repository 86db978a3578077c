/*
 * Parses the users file into a map from name to digest, and writes lines in the form that it
 * parses. Loading reads the whole file into memory, then takes it line by line; a failed read or a
 * bad line throws, so no partly filled set is returned. Look-ups then read only the map.
 */
#include "platform/server/Users.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "base/SHA160.h"
#include "base/Scope.h"

namespace {

int nHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<CUsers::Digest> oParseHex(const std::string& sText) {
    // The exact length keeps i + 1 in range below and refuses trailing text, a second tab
    // included.
    if (sText.size() != 2 * CSHA160::DigestSize) return std::nullopt;
    CUsers::Digest abyDigest;
    for (size_t i = 0; i < sText.size(); i += 2) {
        const int nHigh = nHexValue(sText[i]);
        const int nLow = nHexValue(sText[i + 1]);
        if (nHigh < 0 || nLow < 0) return std::nullopt;
        // For example, 'a' and '7' give 10 << 4 | 7 = 167, the byte 0xA7.
        abyDigest.push_back(static_cast<uint8_t>(nHigh << 4 | nLow));
    }
    return abyDigest;
}

/// The whole file, once it is known to be its owner's alone: a login proves the digest that it holds for the user.
std::string sReadPrivate(const std::string& sPath) {
    const auto xFail = [&](int nError) {
        throw std::runtime_error("cannot read the users file " + sPath + ": " + std::strerror(nError));
    };
    const int hFile = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (hFile < 0) xFail(errno);
    const ScopeExit clClose([&] { close(hFile); });
    struct stat stFile {};
    // The mode is taken from the open descriptor, so it belongs to the very file that is read,
    // even if the path is renamed meanwhile.
    if (fstat(hFile, &stFile) != 0) xFail(errno);
    // One bit for the group or others is enough to refuse the file: 0640 leaves 0040 and throws,
    // 0600 leaves 0.
    if ((stFile.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char szMode[8];
        std::snprintf(szMode, sizeof szMode, "%04o", static_cast<unsigned>(stFile.st_mode & 07777));
        throw std::runtime_error("the users file " + sPath + " may be read by others (mode " + szMode +
                                 "): let only its owner read it, with chmod 600 " + sPath);
    }
    std::string sContent;
    char achBuffer[4096];
    for (;;) {
        const ssize_t nRead = read(hFile, achBuffer, sizeof achBuffer);
        if (nRead == 0) return sContent;
        if (nRead > 0)
            sContent.append(achBuffer, static_cast<size_t>(nRead));
        else if (errno != EINTR)
            xFail(errno);
    }
}

}  // namespace

CUsers CUsers::xLoad(const std::string& sPath) {
    std::istringstream clFile(sReadPrivate(sPath));
    CUsers clUsers;
    std::string sLine;
    // Skipped lines count too, so the number in an error matches the file.
    for (int nLine = 1; std::getline(clFile, sLine); ++nLine) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.empty() || sLine[0] == '#') continue;
        const size_t nTab = sLine.find('\t');
        const std::optional<Digest> oDigest =
            nTab == std::string::npos ? std::nullopt : oParseHex(sLine.substr(nTab + 1));
        // A tab at 0 means an empty name; a missing tab leaves no digest.
        if (nTab == 0 || !oDigest)
            throw std::runtime_error(sPath + ":" + std::to_string(nLine) +
                                     ": expected a name, a tab and 40 hex digits");
        // A name given twice keeps its last digest.
        clUsers.m_mapUsers[sLine.substr(0, nTab)] = *oDigest;
    }
    return clUsers;
}

std::optional<CUsers::Digest> CUsers::oGetPasswordHash(const std::string& sUser) const {
    const auto itUser = m_mapUsers.find(sUser);
    if (itUser == m_mapUsers.end()) return std::nullopt;
    return itUser->second;
}

// Adds no line end and does not check the name: nWriteUserEntry refuses a tab, a line end or a
// leading # before it calls this.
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
