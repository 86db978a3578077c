#pragma once

#include "base/TString.h"
#include "host/ParametreExecution.h"

/// The ".QX" file beside a program. Until Initialise, every read answers 0 and every write false.
class CParametreExecution final : public IParametreExecution {
public:
    /// `pszProgramPath` is a full path.
    void Initialise(const char* pszProgramPath);

    int32_t nGetVersion() override { return 4; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return 0; }

    const char* pszGetNomApplication() override { return m_clApplicationName.pszGet(); }
    const char* pszGetNomStandardApplication() override { return m_clStandardName.pszGet(); }
    const char* pszGetNomPhysiqueComplet() override { return m_clPath.pszGet(); }
    const char* pszGetCleCryptage() override { return pszGetCle(); }
    const char* pszGetCle() const { return m_clKey.pszGet(); }
    bool bDisponible() override;

    int32_t nLitChaineSection(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                              int32_t nSize) override;
    int32_t nLitEntierSection(const char* pszSection, const char* pszKey, int32_t nDefault) override;
    int32_t nLitChaineSectionML(const char* pszSection, const char* pszKey, const char* pszSection2,
                                const char* pszKey2, const char* pszDefault, char* pszOut, int32_t nSize) override;
    int32_t nLitEntierSectionML(const char* pszSection, const char* pszKey, const char* pszSection2,
                                const char* pszKey2, int32_t nDefault) override;
    bool bEcritChaineSection(const char* pszSection, const char* pszKey, const char* pszValue) override;
    bool bEcritEntierSection(const char* pszSection, const char* pszKey, int32_t nValue) override;

    int32_t nLitChaine(const char* pszKey, const char* pszDefault, char* pszOut, int32_t nSize) override {
        return nLitChaineSection("", pszKey, pszDefault, pszOut, nSize);
    }
    int32_t nLitEntier(const char* pszKey, int32_t nDefault) override {
        return nLitEntierSection("", pszKey, nDefault);
    }
    int32_t nLitChaineML(const char* pszKey, const char* pszKey2, const char* pszDefault, char* pszOut,
                         int32_t nSize) override {
        return nLitChaineSectionML("", pszKey, "", pszKey2, pszDefault, pszOut, nSize);
    }
    int32_t nLitEntierML(const char* pszKey, const char* pszKey2, int32_t nDefault) override {
        return nLitEntierSectionML("", pszKey, "", pszKey2, nDefault);
    }
    bool bEcritChaine(const char* pszKey, const char* pszValue) override {
        return bEcritChaineSection("", pszKey, pszValue);
    }
    bool bEcritEntier(const char* pszKey, int32_t nValue) override { return bEcritEntierSection("", pszKey, nValue); }

private:
    CTString m_clPath;
    CTString m_clStandardName;
    CTString m_clApplicationName;
    CTString m_clKey;
};
