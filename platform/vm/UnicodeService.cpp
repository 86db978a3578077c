/*
 * Gives the engine its order of texts and its removal of case and accents, both taken from ICU.
 * One service object lives as long as the program; the collators that it hands out belong to the
 * caller, who ends them with Release. Comparison stops at a zero unit, whereas folding goes
 * through the full length that it is given and works on single UTF-16 units.
 */
#include "UnicodeService.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>

#include <algorithm>

#include "Failure.h"

namespace vm {

namespace {

const UChar* pUnits(const uint16_t* pText) {
    return reinterpret_cast<const UChar*>(pText);
}

// The limit is the size of a field, and a shorter text ends at its first zero: "ab" in a field of
// six units has length 2.
int32_t nTextLength(const uint16_t* pText, int32_t nLimit) {
    return static_cast<int32_t>(std::find(pText, pText + nLimit, 0) - pText);
}

bool bIsAccent(UChar cUnit) {
    return u_charType(cUnit) == U_NON_SPACING_MARK;
}

/// The letter that carries the accents; any other character is left whole.
UChar cWithoutAccents(UChar cUnit) {
    UErrorCode eStatus = U_ZERO_ERROR;
    UChar acParts[8];
    const int32_t nParts = unorm2_getDecomposition(unorm2_getNFDInstance(&eStatus), cUnit, acParts, 8, &eStatus);
    // "é" decomposes into "e" and a combining accent, so "e" is returned. A Korean syllable
    // decomposes into letters, not marks, and stays whole, as does a unit without decomposition or
    // one for which ICU reports an error.
    return U_SUCCESS(eStatus) && nParts > 1 && bIsAccent(acParts[1]) ? acParts[0] : cUnit;
}

class CCollator final : public ICollator {
public:
    explicit CCollator(UCollator* pCollator) : m_pCollator(pCollator) {}

    int32_t nCompare(const uint16_t* pFirst, int32_t nFirst, const uint16_t* pSecond, int32_t nSecond) override {
        return ucol_strcoll(m_pCollator.getAlias(), pUnits(pFirst), nTextLength(pFirst, nFirst), pUnits(pSecond),
                            nTextLength(pSecond, nSecond));
    }
    // The object must come from new, as in piGetCollator, and may not be used afterwards.
    void Release() override { delete this; }

private:
    icu::LocalUCollatorPointer m_pCollator;
};

class CUnicodeService final : public IUnicodeManager {
public:
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return 0; }
    uint32_t dwGetUnicodeSetting() override { return U_ICU_VERSION_MAJOR_NUM; }

    ICollator* piGetCollator(const char* pszLocale, CXError* pclError, int32_t, bool bIgnoreCase) override {
        // The empty locale is the root order, never the host's: index files depend on it.
        std::string sLocale = pszLocale ? pszLocale : "";
        // Turns a tab-separated locale such as "fr\tFR" into "fr_FR", the form that ICU reads.
        std::ranges::replace(sLocale, '\t', '_');
        UErrorCode eStatus = U_ZERO_ERROR;
        UCollator* const pCollator = ucol_open(sLocale.c_str(), &eStatus);
        if (U_FAILURE(eStatus)) {
            bFail(pclError, "No order of texts is known for the locale <" + sLocale + ">.");
            return nullptr;
        }
        // Secondary strength ignores case but still tells "e" from "é"; tertiary strength tells
        // both apart.
        ucol_setStrength(pCollator, bIgnoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
        return new CCollator(pCollator);
    }

    // Writes at most one unit per source unit, so a target as long as the source is enough. With
    // both options, "é" gives "E" whether it comes as one unit or as "e" followed by a combining
    // accent, which is dropped. A target that is too small cuts the text without an error.
    int32_t nFold(uint16_t* pTarget, int32_t nTargetSize, const uint16_t* pSource, int32_t nLength, bool bCase,
                  bool bAccents) override {
        int32_t nWritten = 0;
        for (int32_t i = 0; i < nLength && nWritten < nTargetSize; ++i) {
            UChar cUnit = pSource[i];
            if (bAccents && bIsAccent(cUnit)) continue;
            if (bAccents) cUnit = cWithoutAccents(cUnit);
            pTarget[nWritten++] = bCase ? static_cast<uint16_t>(u_toupper(cUnit)) : cUnit;
        }
        return nWritten;
    }
};

}  // namespace

IUnicodeManager& iUnicodeService() {
    static CUnicodeService s_clService;
    return s_clService;
}

}  // namespace vm
