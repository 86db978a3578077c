// Reads, browses, searches, keys and counts.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"

namespace {

// Fallback of the counting functions below. Zero is a genuine answer for a count, so failure needs
// a value that no count can take: a caller tests for -1, not for 0.
constexpr int64_t llFailed = -1;
// Sizes both the scratch buffer in __bConvert and the result of VConvertM. It must stay at least
// as large as the biggest size the converters ask for, because __bConvert copies that many bytes
// out of the buffer; the next largest is a double, 8 bytes.
constexpr uint32_t dwCurrencySize = 10;

}  // namespace

// Shows the pattern of the plain wrappers: the CContext method is named by member pointer, the
// arguments follow unchanged in that method's order, and the outcome of __bCall becomes the
// integer result, 0 for false. No argument is checked here.
int32_t CComposanteVardex::VLit(Text pszFile, int64_t llRecord, int32_t nOptions) {
    return __bCall(&CContext::bVLit, pszFile, llRecord, nOptions);
}

// The variant is chosen by naming another context method, not by adding a bit to nOptions, so this
// form has no options to pass on.
int32_t CComposanteVardex::VLitBloque(Text pszFile, int64_t llRecord) {
    return __bCall(&CContext::bVLitBloque, pszFile, llRecord);
}

int32_t CComposanteVardex::VLitSansBloquer(Text pszFile, int64_t llRecord) {
    return __bCall(&CContext::bVLitSansBloquer, pszFile, llRecord);
}

int32_t CComposanteVardex::VPremier(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVPremier, pszFile, pszItem, nOptions);
}

// The forms without an item pass a null pszItem and leave the choice of item to the context. The
// added nullptr makes three arguments, which selects the overload above and keeps this from
// calling itself. The other browse functions with two forms work the same way.
int32_t CComposanteVardex::VPremier(Text pszFile, int32_t nOptions) {
    return VPremier(pszFile, nullptr, nOptions);
}

// Moving and reading are one request to the context. This is not VPremier followed by VLit, so a
// change made to either of those wrappers does not reach this one.
int32_t CComposanteVardex::VLitPremier(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVLitPremier, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VLitPremier(Text pszFile, int32_t nOptions) {
    return VLitPremier(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VDernier(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVDernier, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VDernier(Text pszFile, int32_t nOptions) {
    return VDernier(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VLitDernier(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVLitDernier, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VLitDernier(Text pszFile, int32_t nOptions) {
    return VLitDernier(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VSuivant(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVSuivant, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VSuivant(Text pszFile, int32_t nOptions) {
    return VSuivant(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VLitSuivant(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVLitSuivant, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VLitSuivant(Text pszFile, int32_t nOptions) {
    return VLitSuivant(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VPrecedent(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVPrecedent, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VPrecedent(Text pszFile, int32_t nOptions) {
    return VPrecedent(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VLitPrecedent(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVLitPrecedent, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VLitPrecedent(Text pszFile, int32_t nOptions) {
    return VLitPrecedent(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VChangeCle(Text pszFile, Text pszItem, int32_t nOptions) {
    return __bCall(&CContext::bVChangeCle, pszFile, pszItem, nOptions);
}

int32_t CComposanteVardex::VChangeCle(Text pszFile, int32_t nOptions) {
    return VChangeCle(pszFile, nullptr, nOptions);
}

int32_t CComposanteVardex::VLitPremierBloque(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitPremierBloque, pszFile, pszItem);
}

int32_t CComposanteVardex::VLitPremierSansBloquer(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitPremierSansBloquer, pszFile, pszItem);
}

int32_t CComposanteVardex::VLitDernierBloque(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitDernierBloque, pszFile, pszItem);
}

int32_t CComposanteVardex::VLitDernierSansBloquer(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitDernierSansBloquer, pszFile, pszItem);
}

int32_t CComposanteVardex::VLitSuivantBloque(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitSuivantBloque, pszFile, pszItem);
}

int32_t CComposanteVardex::VLitSuivantSansBloquer(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitSuivantSansBloquer, pszFile, pszItem);
}

int32_t CComposanteVardex::VLitPrecedentBloque(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitPrecedentBloque, pszFile, pszItem);
}

int32_t CComposanteVardex::VLitPrecedentSansBloquer(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVLitPrecedentSansBloquer, pszFile, pszItem);
}

// llCount is passed on as given, zero and negative values included; its meaning is settled by the
// context.
int32_t CComposanteVardex::VAvance(Text pszFile, Text pszItem, int64_t llCount, int32_t nOptions) {
    return __bCall(&CContext::bVAvance, pszFile, pszItem, llCount, nOptions);
}

// Here too the nullptr steers the overload: with it the call has four arguments, file, item, count
// and options, where this form has three.
int32_t CComposanteVardex::VAvance(Text pszFile, int64_t llCount, int32_t nOptions) {
    return VAvance(pszFile, nullptr, llCount, nOptions);
}

int32_t CComposanteVardex::VRecule(Text pszFile, Text pszItem, int64_t llCount, int32_t nOptions) {
    return __bCall(&CContext::bVRecule, pszFile, pszItem, llCount, nOptions);
}

int32_t CComposanteVardex::VRecule(Text pszFile, int64_t llCount, int32_t nOptions) {
    return VRecule(pszFile, nullptr, llCount, nOptions);
}

// The lambda captures the parameters by reference, which holds because __bRun hands back the
// lambda's outcome and so has run it before this function returns.
int32_t CComposanteVardex::VRecherche(Text pszFile, Text pszItem, const CAny* pclValue) {
    return __bRun([&](CContext& clContext) { return clContext.bVRecherche(pszFile, pszItem, pclValue); });
}

// The form with options goes to a separate context method, bVRechercheEx. Leaving nOptions out is
// therefore a different request from passing 0, and the two paths must be kept in step by hand.
int32_t CComposanteVardex::VRecherche(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions) {
    return __bRun([&](CContext& clContext) { return clContext.bVRechercheEx(pszFile, pszItem, pclValue, nOptions); });
}

// Searches on a key of several parts: __bBuildKey packs stValues into one CAny, then the
// single-value overload does the search. The && stops at a failed build, so no search starts with
// a half-made key and the result is 0. Passing &clKey, a pointer, selects the const CAny*
// overload, not this one again. The other STTabAny overloads follow the same two steps.
int32_t CComposanteVardex::VRecherche(Text pszFile, Text pszItem, STTabAny stValues) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VRecherche(pszFile, pszItem, &clKey);
}

int32_t CComposanteVardex::VRecherche(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions) {
    // Lives on this frame until the search has returned, so the pointer handed down stays valid
    // throughout the call.
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VRecherche(pszFile, pszItem, &clKey, nOptions);
}

int32_t CComposanteVardex::VLitRecherche(Text pszFile, Text pszItem, const CAny* pclValue) {
    return __bRun([&](CContext& clContext) { return clContext.bVLitRecherche(pszFile, pszItem, pclValue); });
}

int32_t CComposanteVardex::VLitRecherche(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions) {
    return __bRun(
        [&](CContext& clContext) { return clContext.bVLitRechercheEx(pszFile, pszItem, pclValue, nOptions); });
}

int32_t CComposanteVardex::VLitRecherche(Text pszFile, Text pszItem, STTabAny stValues) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VLitRecherche(pszFile, pszItem, &clKey);
}

int32_t CComposanteVardex::VLitRecherche(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VLitRecherche(pszFile, pszItem, &clKey, nOptions);
}

// Unlike VRecherche, this search has one context method, which receives nOptions in every case;
// the array form below passes the same options along after building its key.
int32_t CComposanteVardex::VRecherchePremier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions) {
    return __bRun(
        [&](CContext& clContext) { return clContext.bVRecherchePremier(pszFile, pszItem, pclValue, nOptions); });
}

int32_t CComposanteVardex::VRecherchePremier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VRecherchePremier(pszFile, pszItem, &clKey, nOptions);
}

int32_t CComposanteVardex::VLitRecherchePremier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions) {
    return __bRun(
        [&](CContext& clContext) { return clContext.bVLitRecherchePremier(pszFile, pszItem, pclValue, nOptions); });
}

int32_t CComposanteVardex::VLitRecherchePremier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VLitRecherchePremier(pszFile, pszItem, &clKey, nOptions);
}

int32_t CComposanteVardex::VRechercheDernier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions) {
    return __bRun(
        [&](CContext& clContext) { return clContext.bVRechercheDernier(pszFile, pszItem, pclValue, nOptions); });
}

int32_t CComposanteVardex::VRechercheDernier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VRechercheDernier(pszFile, pszItem, &clKey, nOptions);
}

int32_t CComposanteVardex::VLitRechercheDernier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions) {
    return __bRun(
        [&](CContext& clContext) { return clContext.bVLitRechercheDernier(pszFile, pszItem, pclValue, nOptions); });
}

int32_t CComposanteVardex::VLitRechercheDernier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions) {
    CAny clKey;
    return __bBuildKey(&clKey, pszFile, pszItem, stValues) && VLitRechercheDernier(pszFile, pszItem, &clKey, nOptions);
}

// Takes one ready-made value. For a composite key the caller has to supply the finished key
// itself, for instance the bytes from VConstruitValCle.
int32_t CComposanteVardex::VRechercheBloque(Text pszFile, Text pszItem, const CAny* pclValue) {
    return __bRun([&](CContext& clContext) { return clContext.bVRechercheBloque(pszFile, pszItem, pclValue); });
}

int32_t CComposanteVardex::VLitRechercheBloque(Text pszFile, Text pszItem, const CAny* pclValue) {
    return __bRun([&](CContext& clContext) { return clContext.bVLitRechercheBloque(pszFile, pszItem, pclValue); });
}

int32_t CComposanteVardex::VLitRechercheSansBloquer(Text pszFile, Text pszItem, const CAny* pclValue) {
    return __bRun([&](CContext& clContext) { return clContext.bVLitRechercheSansBloquer(pszFile, pszItem, pclValue); });
}

int32_t CComposanteVardex::VAnnuleRecherche(Text pszFile, Text pszItem) {
    return __bCall(&CContext::bVAnnuleRecherche, pszFile, pszItem);
}

// Shared body of the VConvert functions: the context writes the raw bytes of the value into a
// local buffer, and the first dwSize of them become the result string. TValue and TArgument are
// deduced separately, so an int32_t argument also fits a context method whose parameter has
// another arithmetic type. If the conversion fails, the && skips the assignment and psResult is
// left alone.
template <class TValue, class TArgument>
bool CComposanteVardex::__bConvert(CKLDSTR* psResult, uint32_t dwSize, bool (CContext::*pfnConvert)(void*, TValue),
                                   TArgument value) {
    // Not initialised, so a context method that reports success must have written at least dwSize
    // bytes. The length is given to nAssign explicitly because binary data may contain zero bytes.
    uint8_t abyBytes[dwCurrencySize];
    return __bCall(pfnConvert, abyBytes, value) && !result::bFailed(psResult->nAssign(abyBytes, dwSize));
}

// The size passed here fixes the length of the result: 2 bytes, although the argument has 32 bits.
// Two bytes distinguish only 65,536 values, so 70000 cannot come through whole.
int32_t CComposanteVardex::VConvertE(CKLDSTR* psResult, int32_t nValue) {
    return __bConvert(psResult, sizeof(int16_t), &CContext::bVConvertE, nValue);
}

int32_t CComposanteVardex::VConvertU(CKLDSTR* psResult, int32_t nValue) {
    return __bConvert(psResult, sizeof(uint16_t), &CContext::bVConvertU, nValue);
}

int32_t CComposanteVardex::VConvertC(CKLDSTR* psResult, int32_t nValue) {
    return __bConvert(psResult, sizeof(uint8_t), &CContext::bVConvertC, nValue);
}

int32_t CComposanteVardex::VConvertL(CKLDSTR* psResult, int32_t nValue) {
    return __bConvert(psResult, sizeof(int32_t), &CContext::bVConvertL, nValue);
}

int32_t CComposanteVardex::VConvertV(CKLDSTR* psResult, int32_t nValue) {
    return __bConvert(psResult, sizeof(int8_t), &CContext::bVConvertV, nValue);
}

int32_t CComposanteVardex::VConvertR(CKLDSTR* psResult, float fValue) {
    return __bConvert(psResult, sizeof(float), &CContext::bVConvertR, fValue);
}

int32_t CComposanteVardex::VConvertD(CKLDSTR* psResult, double dValue) {
    return __bConvert(psResult, sizeof(double), &CContext::bVConvertD, dValue);
}

// The context method takes a pointer here, so the address of the parameter is passed; it is valid
// only until this function returns.
int32_t CComposanteVardex::VConvertP(CKLDSTR* psResult, double dValue) {
    return __bConvert(psResult, sizeof(double), &CContext::bVConvertP, &dValue);
}

int32_t CComposanteVardex::VConvertM(CKLDSTR* psResult, CMoney clValue) {
    return __bConvert(psResult, dwCurrencySize, &CContext::bVConvertM, &clValue);
}

// Builds a key from the extra arguments of the language call. The 3 is the position of the first
// of them, after file and item; it counts the parameters of the public functions, not nFlags,
// which is added here.
CKLBIN CComposanteVardex::__klbinVConstruitValCle(Text pszFile, Text pszItem, int32_t nFlags) {
    CAny clKey;
    const bool bBuilt = __bRunWithArguments(3, [&](CContext& clContext, uint32_t nValues, CAny** ppclValues) {
        // With no extra arguments the context is not asked and the step counts as a success, so
        // the result is made from the data of the untouched clKey.
        return nValues == 0 || clContext.bVConstruitValCleEx(&clKey, pszFile, pszItem, nValues, ppclValues, nFlags);
    });
    if (!bBuilt) return {};
    // A view into clKey's own storage, so clKey must neither change nor go away before the result
    // is made. The length goes along because a key may contain zero bytes.
    const std::string_view svKey = clKey.svGetUtilData();
    return CKLBIN(svKey.data(), static_cast<uint32_t>(svKey.size()));
}

CKLBIN CComposanteVardex::VConstruitValCle(Text pszFile, Text pszItem) {
    return __klbinVConstruitValCle(pszFile, pszItem, 0);
}

// Differs from VConstruitValCle only in the flag, 1 in place of 0.
CKLBIN CComposanteVardex::VConstruitValCleANSI(Text pszFile, Text pszItem) {
    return __klbinVConstruitValCle(pszFile, pszItem, 1);
}

// The temporary CGauge lives until the whole return expression has been evaluated, so it outlasts
// the call that uses it.
int32_t CComposanteVardex::VMigreCleComposeeReliee(Text pszFile, Text pszItem, Text pszLinkedFile, Text pszLinkedItem,
                                                   Window hGauge) {
    return __bCall(&CContext::bVMigreCleComposeeReliee, pszFile, pszItem, pszLinkedFile, pszLinkedItem, CGauge(hGauge));
}

int32_t CComposanteVardex::VInfoGene(Text pszFile) {
    return __bCall(&CContext::bVInfoGene, pszFile);
}

// The result has 64 bits, like the record numbers. Check for -1 before adding counts together, or
// a failure lowers the sum by one.
int64_t CComposanteVardex::VNbEnr(Text pszFile, int32_t nStates) {
    return __CallForValue(llFailed, &CContext::bVNbEnr, pszFile, nStates);
}

int64_t CComposanteVardex::VNbEnr_55(Text pszFile) {
    return __CallForValue(llFailed, &CContext::bVNbEnr_55, pszFile);
}

int64_t CComposanteVardex::VNbSup_55(Text pszFile) {
    return __CallForValue(llFailed, &CContext::bVNbSup_55, pszFile);
}

int64_t CComposanteVardex::VNumEnr(Text pszFile) {
    return __CallForValue(llFailed, &CContext::bVNumEnr, pszFile);
}

// The fallback is 0 here, as this is a yes or no answer: a failed call reads as no.
int32_t CComposanteVardex::VDejaBloque() {
    return __CallForValue(0, &CContext::bVDejaBloque);
}

int32_t CComposanteVardex::VDoublon() {
    return __CallForValue(0, &CContext::bVDoublon);
}
