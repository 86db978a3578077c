// Values as texts: building one from its text form, and showing one in a trace.

#include <algorithm>
#include <string>

#include "base/Ansi.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "values/Any.h"

namespace {

struct stTypeName {
    uint16_t wType;
    const char* pszFrench;
    const char* pszEnglish;
};

// Names with accents are converted because wTypeNamed compares in ANSI; the others are plain
// ASCII. A type that is not listed here cannot be asked for by name.
constexpr stTypeName gastTypeNames[] = {
    {type::Bool, "klBooléen"_ansi, "klBoolean"},
    {type::UI1, "klEntierSansSigne_1", "klUnsignedInt_1"},
    {type::UI2, "klEntierSansSigne_2", "klUnsignedInt_2"},
    {type::UI4, "klEntierSansSigne_4", "klUnsignedInt_4"},
    {type::UI8, "klEntierSansSigne_8", "klUnsignedInt_8"},
    {type::I1, "klEntier_1", "klInt_1"},
    {type::I2, "klEntier_2", "klInt_2"},
    {type::I4, "klEntier_4", "klInt_4"},
    {type::I8, "klEntier_8", "klInt_8"},
    {type::Currency, "klMonétaire"_ansi, "klCurrency"},
    {type::R4, "klRéel_4"_ansi, "klReal_4"},
    {type::R8, "klRéel_8"_ansi, "klReal_8"},
    {type::Decimal, "klNumérique"_ansi, "klNumeric"},
    {type::Text, "klChaîne"_ansi, "klString"},
    {type::WideText, "klChaîneUnicode"_ansi, "klUnicodeString"},
    {type::Date, "klDate", "klDate"},
    {type::Time, "klHeure", "klTime"},
    {type::DateTime, "klDateHeure", "klDateTime"},
    {type::Duration, "klDurée"_ansi, "klDuration"},
    {type::Binary, "klChaîneBinaire"_ansi, "klBinaryString"},
};

// The caller tests the result as a condition, so the answer for an unknown name relies on
// type::Empty being zero.
uint16_t wTypeNamed(const char* pszName) {
    for (const auto& [wType, pszFrench, pszEnglish] : gastTypeNames)
        if (STR_nCmpLogiqueAnsiFast(pszName, pszFrench) == 0 || STR_nCmpLogiqueAnsiFast(pszName, pszEnglish) == 0)
            return wType;
    return type::Empty;
}

/// The type of number that a text looks like, or type::Empty.
uint16_t wNumberTypeOf(std::string_view svText) {
    int nPoints = 0;
    int nExponents = 0;
    // This is a guess from the characters: "42" gives I4, "-1.5e3" gives R8 and "1.2.3" gives
    // nothing, but "1-2" also gives I4. The conversion in bReadsAs has the last word.
    for (const char c : svText) {
        if (c == '.')
            ++nPoints;
        else if (c == 'E' || c == 'e')
            ++nExponents;
        else if (c != '+' && c != '-' && !bEstUnChiffre(c))
            return type::Empty;
    }
    if (svText.empty() || nPoints > 1 || nExponents > 1) return type::Empty;
    return nPoints + nExponents > 0 ? type::R8 : type::I4;
}

bool bIsWord(std::string_view svText, std::string_view svUpperCaseWord) {
    // The projection applies to svText alone, so the other word must already be in upper case.
    return std::ranges::equal(svText, svUpperCaseWord, {}, cAsciiUpper);
}

// Overwrites *pValue even on failure, when it is left holding the text; the caller then assigns it
// again.
bool bReadsAs(const std::string& sText, uint16_t wType, CAny* pValue) {
    pValue->SetText(sText.c_str());
    return pValue->nCastTo(wType) == result::Ok;
}

}  // namespace

uint16_t CAny::s_wConstruitValeurCAny(const char* pszText, CAny* pValue) {
    // Working on a copy lets pszText lie in the contents of *pValue, which the attempts below
    // replace. A null text counts as an empty one.
    std::string sText = pszText ? pszText : "";
    // The last comma counts, so "1,5,klReal_8" splits into "1,5" and the type name. With an
    // unknown name the text stays whole.
    if (const size_t nComma = sText.rfind(','); nComma != sText.npos) {
        if (const uint16_t wType = wTypeNamed(sText.c_str() + nComma + 1)) {
            sText.resize(nComma);
            if (bReadsAs(sText, wType, pValue)) return wType;
        }
    }
    if (const uint16_t wType = wNumberTypeOf(sText); wType != type::Empty && bReadsAs(sText, wType, pValue))
        return wType;

    const bool bTrue = bIsWord(sText, "VRAI") || bIsWord(sText, "TRUE");
    if (bTrue || bIsWord(sText, "FAUX") || bIsWord(sText, "FALSE")) {
        pValue->SetBool(bTrue);
        return type::Bool;
    }
    // Quotes keep a number as text: "12" with its quotes fails the tests above and gives the text
    // 12. A lone quote meets both conditions and gives an empty text, since erase accepts an empty
    // string.
    if (sText.starts_with('"') && sText.ends_with('"')) {
        sText.pop_back();
        sText.erase(0, 1);
    }
    pValue->SetText(sText.c_str());
    return type::Text;
}

int nGetString(CTString* pResult, const CAny& clValue, const char* pszPrefix, bool bType) {
    *pResult = pszPrefix ? pszPrefix : "";
    if (clValue.bIsEmpty()) {
        *pResult += "<Empty>";
        return result::Ok;
    }
    if (bType) pResult->AddPrintf("Type=%d, Value=", clValue.wGetType());
    if (clValue.bIsNull()) {
        *pResult += "<NULL>";
        return result::Ok;
    }

    CAny clText;
    clValue.Duplique(&clText);
    const char* pszText = nullptr;
    int nResult = clText.nCastTo(type::Text);
    // An array duplicates as an empty value, and a flag survives the cast, so success alone does
    // not prove a plain text. The type word is checked before the pointer is asked for.
    if (!result::bFailed(nResult))
        nResult = clText.wGetTypeWord() == type::Text ? clText.nGetPCXSTR(&pszText) : result::NotAvailable;
    *pResult += result::bFailed(nResult) ? "<ERROR>" : pszText;
    return nResult;
}

// A null pointer is shown like a null value, but without a type even when bType is set.
int nGetString(CTString* pResult, const CAny* pValue, const char* pszPrefix, bool bType) {
    if (pValue) return nGetString(pResult, *pValue, pszPrefix, bType);
    *pResult = pszPrefix ? pszPrefix : "";
    *pResult += "<NULL>";
    return result::Ok;
}
