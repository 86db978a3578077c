// The host's Unicode service. Texts are UTF-16, lengths count 16-bit units, and any thread may call.
#pragma once

#include <cstdint>

#include "host/StdVersion.h"

class CXError;

/// Orders texts under one locale. Index files keep that order, so it must never change.
class ICollator {
public:
    /// Below, at or above zero. A text ends at its first zero unit, or after its length.
    virtual int32_t nCompare(const uint16_t* pFirst, int32_t nFirst, const uint16_t* pSecond, int32_t nSecond) = 0;
    /// Destroys the collator.
    virtual void Release() = 0;

protected:
    ~ICollator() = default;
};

/// The registry owns it.
class IUnicodeManager : public IStdVersion {
public:
    static constexpr const char* pszServiceName = "UnicodeManager";

    /// `pszLocale` holds fields separated by tabs, and may be null or empty; the engine passes 1 as `nKind`. Null, with
    /// the error filled when one is given, for a locale that the service does not know.
    virtual ICollator* piGetCollator(const char* pszLocale, CXError* pclError, int32_t nKind, bool bIgnoreCase) = 0;

    /// Writes the text in upper case, without accents, or both, cut to `nTargetSize` and with no terminator; returns
    /// the length written. The two areas do not overlap.
    virtual int32_t nFold(uint16_t* pTarget, int32_t nTargetSize, const uint16_t* pSource, int32_t nLength, bool bCase,
                          bool bAccents) = 0;

    /// What a client tells a server about the service.
    virtual uint32_t dwGetUnicodeSetting() = 0;

protected:
    ~IUnicodeManager() = default;
};
