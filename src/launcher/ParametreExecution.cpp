#include "launcher/ParametreExecution.h"

#include <unistd.h>

#include <filesystem>

#include "base/StringFunctions.h"
#include "base/WinProfile.h"

namespace {

/// The default that reveals a missing integer.
constexpr auto AbsentInteger = static_cast<int32_t>(0x8F8F8F8F);

}  // namespace

void CParametreExecution::Initialise(const char* pszProgramPath) {
    std::filesystem::path clProgram(pszProgramPath);
    m_clStandardName = clProgram.stem().c_str();
    m_clApplicationName = m_clStandardName;
    m_clApplicationName.MapStringEx(strmode::IgnoreCase | strmode::IgnoreAccents | strmode::IgnorePunctuation);
    m_clPath = clProgram.replace_extension(".QX").c_str();
}

bool CParametreExecution::bDisponible() {
    return access(m_clPath.pszGet(), F_OK) == 0;
}

int32_t CParametreExecution::nLitChaineSection(const char* pszSection, const char* pszKey, const char* pszDefault,
                                               char* pszOut, int32_t nSize) {
    if (m_clPath.bEstVide() || nSize < 0) return 0;
    return static_cast<int32_t>(nReadProfileSection(pszSection, pszKey, pszDefault, pszOut, nSize, m_clPath.pszGet()));
}

int32_t CParametreExecution::nLitEntierSection(const char* pszSection, const char* pszKey, int32_t nDefault) {
    return m_clPath.bEstVide() ? 0 : GetPrivateProfileInt(pszSection, pszKey, nDefault, m_clPath.pszGet());
}

int32_t CParametreExecution::nLitChaineSectionML(const char* pszSection, const char* pszKey, const char* pszSection2,
                                                 const char* pszKey2, const char* pszDefault, char* pszOut,
                                                 int32_t nSize) {
    const int32_t nLength = nLitChaineSection(pszSection, pszKey, nullptr, pszOut, nSize);
    return nLength > 0 ? nLength : nLitChaineSection(pszSection2, pszKey2, pszDefault, pszOut, nSize);
}

int32_t CParametreExecution::nLitEntierSectionML(const char* pszSection, const char* pszKey, const char* pszSection2,
                                                 const char* pszKey2, int32_t nDefault) {
    const int32_t nValue = nLitEntierSection(pszSection, pszKey, AbsentInteger);
    return nValue != AbsentInteger ? nValue : nLitEntierSection(pszSection2, pszKey2, nDefault);
}

bool CParametreExecution::bEcritChaineSection(const char* pszSection, const char* pszKey, const char* pszValue) {
    return WritePrivateProfileString(pszSection, pszKey, pszValue, m_clPath.pszGet());
}

bool CParametreExecution::bEcritEntierSection(const char* pszSection, const char* pszKey, int32_t nValue) {
    return bEcritChaineSection(pszSection, pszKey, CTStringFormat("%d", nValue).pszGet());
}
