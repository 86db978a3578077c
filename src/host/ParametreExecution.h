#pragma once

#include <cstdint>

#include "host/StdVersion.h"

/// The execution parameters of a program: an INI file beside it. The operations without a section use the section
/// whose name is empty. A text read returns the length that it copied, cut to fit `nSize` with its terminator.
class IParametreExecution : public IStdVersion {
public:
    /// The standard name in upper case, without accents, punctuation or spaces.
    virtual const char* pszGetNomApplication() = 0;
    /// The path of the file.
    virtual const char* pszGetNomPhysiqueComplet() = 0;
    /// Whether the file exists.
    virtual bool bDisponible() = 0;

    virtual int32_t nLitChaine(const char* pszKey, const char* pszDefault, char* pszOut, int32_t nSize) = 0;
    virtual int32_t nLitChaineSection(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                                      int32_t nSize) = 0;
    virtual int32_t nLitEntier(const char* pszKey, int32_t nDefault) = 0;
    virtual int32_t nLitEntierSection(const char* pszSection, const char* pszKey, int32_t nDefault) = 0;
    virtual const char* pszGetCleCryptage() = 0;

    // The second key is read when the first is missing or, for a text, empty.
    virtual int32_t nLitChaineML(const char* pszKey, const char* pszKey2, const char* pszDefault, char* pszOut,
                                 int32_t nSize) = 0;
    virtual int32_t nLitChaineSectionML(const char* pszSection, const char* pszKey, const char* pszSection2,
                                        const char* pszKey2, const char* pszDefault, char* pszOut, int32_t nSize) = 0;
    virtual int32_t nLitEntierML(const char* pszKey, const char* pszKey2, int32_t nDefault) = 0;
    virtual int32_t nLitEntierSectionML(const char* pszSection, const char* pszKey, const char* pszSection2,
                                        const char* pszKey2, int32_t nDefault) = 0;

    /// The program's file name without directory or extension.
    virtual const char* pszGetNomStandardApplication() = 0;

    virtual bool bEcritChaine(const char* pszKey, const char* pszValue) = 0;
    virtual bool bEcritChaineSection(const char* pszSection, const char* pszKey, const char* pszValue) = 0;
    virtual bool bEcritEntier(const char* pszKey, int32_t nValue) = 0;
    virtual bool bEcritEntierSection(const char* pszSection, const char* pszKey, int32_t nValue) = 0;

protected:
    ~IParametreExecution() = default;
};
