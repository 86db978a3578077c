/*
 * Forwards arithmetic, comparison and logic on CAny values to entry points kept in global
 * pointers. bInitKLCalcFromVM must bind them first; an operation that finds its entry null returns
 * result::NotAvailable. Arithmetic runs through nArithmetic and nTakeResult, where a null operand
 * makes the result null. Tests run through nTest or nLogicalNot, which answer result::NullOperand
 * instead and can deliver either an int or a CAny.
 */
#include "values/Calculation.h"

#include "base/SharedLibrary.h"
#include "values/Any.h"

// Kept as bare addresses and not called here, yet bInitKLCalcFromVM fails if one of them is
// missing.
void *gpfnBooleen, *gpfnNegatif, *gpfnString, *gpfnCompare;
FnResultType *gpfnGetTypeAjoute, *gpfnGetTypeSoustrait, *gpfnGetTypeMultiplie, *gpfnGetTypeDivise, *gpfnGetTypeModulo;
FnComparison *gpfnComparaison, *gpfnEgalite, *gpfnSuperieur, *gpfnInferieur, *gpfnPresqueEgal, *gpfnSoupleEgal,
    *gpfnCommencePar, *gpfnETLogique, *gpfnOULogique;
FnLogicalNot* gpfnNONLogique;
FnNegation* gpfnNegation;
FnArithmetic *gpfnAddition, *gpfnSoustraction, *gpfnMultiplication, *gpfnDivision, *gpfnModulo;
// The one optional entry. While it is null, nAjouteEx uses gpfnAddition.
FnArithmeticEx* gpfnAdditionEx;
// The machine and its versions are remembered so that bInitKLCalcFromServeur can bind another
// library to the same one.
void* ghCalcVM;
int gnVersionCalcVM;
int gnVersionCompatCalcVM;

namespace {

/// Has `fnCalculate(area, type word)` fill a temporary, since the result may be an operand, then takes that over.
template <class Calculate>
int nTakeResult(CAny* pResult, bool bNull, Calculate fnCalculate) {
    // The calculation writes here, so the operands stay intact until it has finished.
    stValueArea stArea;
    uint16_t wType = type::Empty;
    const int nResult = fnCalculate(&stArea, &wType);
    // A failure leaves pResult untouched, so an in-place operation keeps its old value.
    if (result::bFailed(nResult)) return nResult;
    pResult->__TransfertValeurInterne(wType, &stArea);
    // Marked after the transfer, since the mark belongs to the new value. bNull was worked out
    // before the calculation, while the operands were still unchanged.
    if (bNull) pResult->SetNull();
    return nResult;
}

// The options go between the type word and the final 0, so one body serves both signatures:
// gpfnAddition gets just the 0, gpfnAdditionEx gets dwOptions and then the 0. Null operands are
// still calculated, which gives the null result a proper type.
template <class Entry, class... Options>
int nArithmetic(Entry* pfnEntry, const CAny& clA, const CAny& clB, CAny* pResult, Options... options) {
    if (!pfnEntry) return result::NotAvailable;
    return nTakeResult(pResult, clA.bIsNull() || clB.bIsNull(), [&](void* pArea, uint16_t* pwType) {
        return pfnEntry(&clA.stGetArea(), clA.wGetType(), &clB.stGetArea(), clB.wGetType(), pArea, pwType, options...,
                        0);
    });
}

// eOrder marks an answer that is a number and not a truth value, which decides the type of a CAny
// result.
enum eANSWER { eAsGiven, eNegated, eOrder };

// An int holds an order and a truth value alike, so the kind does not matter here.
void StoreAnswer(int* pnResult, int nAnswer, eANSWER) {
    *pnResult = nAnswer;
}

// An order is stored as I4 and a truth value as Bool; both are read from the same int.
void StoreAnswer(CAny* pResult, int nAnswer, eANSWER eKind) {
    pResult->Set(eKind == eOrder ? type::I4 : type::Bool, &nAnswer);
}

// Nulls are looked for before the entry, so a null operand is reported even when nothing is bound.
// Both early returns leave pResult alone.
template <class Result>
int nTest(FnComparison* pfnEntry, const CAny& clA, const CAny& clB, Result* pResult, eANSWER eKind) {
    if (clA.bIsNull() || clB.bIsNull()) return result::NullOperand;
    if (!pfnEntry) return result::NotAvailable;
    int nAnswer = 0;
    const int nResult =
        pfnEntry(&clA.stGetArea(), clA.wGetTypeWord(), &clB.stGetArea(), clB.wGetTypeWord(), &nAnswer, 0);
    // The answer is stored whatever nResult says, so callers must check the code before using it.
    // If an entry fails without writing nAnswer, the stored answer is 0, or 1 for eNegated.
    StoreAnswer(pResult, eKind == eNegated ? !nAnswer : nAnswer, eKind);
    return nResult;
}

// Follows the order of nTest: null operand first, then a missing entry, then the call, whose
// answer is stored along with any result code.
template <class Result>
int nLogicalNot(const CAny& clA, Result* pResult) {
    if (clA.bIsNull()) return result::NullOperand;
    if (!gpfnNONLogique) return result::NotAvailable;
    int nAnswer = 0;
    const int nResult = gpfnNONLogique(&clA.stGetArea(), clA.wGetTypeWord(), &nAnswer, 0);
    StoreAnswer(pResult, nAnswer, eAsGiven);
    return nResult;
}

}  // namespace

// Binding stops at the first required entry that is missing. Entries bound up to then stay bound,
// while the handle and versions keep their earlier values. An unsuitable version is refused before
// anything is bound.
bool bInitKLCalcFromVM(void* hVM, int nVersion, int nVersionCompat) {
    if (!bServesMachineEntries(nVersion, nVersionCompat)) return false;
    // The auto reference keeps each pointer's own type, so one lambda binds both the bare
    // addresses and the typed functions.
    const auto bBind = [hVM](const char* pszName, auto*& pfnEntry) {
        return bBindLibraryEntry(hVM, pszName, pfnEntry);
    };
    if (!(bBind("bIsBoolean", gpfnBooleen) && bBind("bNegatif", gpfnNegatif) && bBind("bIsString", gpfnString) &&
          bBind("bCanCompare", gpfnCompare) && bBind("wAjoute", gpfnGetTypeAjoute) &&
          bBind("wSoustrait", gpfnGetTypeSoustrait) && bBind("wMultiplie", gpfnGetTypeMultiplie) &&
          bBind("wDivise", gpfnGetTypeDivise) && bBind("wModulo", gpfnGetTypeModulo) &&
          bBind("nComparaison", gpfnComparaison) && bBind("nEgalite", gpfnEgalite) &&
          bBind("nSuperieur", gpfnSuperieur) && bBind("nInferieur", gpfnInferieur) &&
          bBind("nPresqueEgal", gpfnPresqueEgal) && bBind("nSoupleEgal", gpfnSoupleEgal) &&
          bBind("nCommencePar", gpfnCommencePar) && bBind("nETLogique", gpfnETLogique) &&
          bBind("nOULogique", gpfnOULogique) && bBind("nNONLogique", gpfnNONLogique) &&
          bBind("nNegation", gpfnNegation) && bBind("nAddition", gpfnAddition)))
        return false;
    // The result is ignored on purpose, because addition also works without this entry.
    bBind("nAdditionEx", gpfnAdditionEx);
    if (!(bBind("nSoustraction", gpfnSoustraction) && bBind("nMultiplication", gpfnMultiplication) &&
          bBind("nDivision", gpfnDivision) && bBind("nModulo", gpfnModulo)))
        return false;
    // Recorded last, so these describe a machine whose required entries were all found.
    ghCalcVM = hVM;
    gnVersionCalcVM = nVersion;
    gnVersionCompatCalcVM = nVersionCompat;
    return true;
}

// A library without this entry needs no binding and counts as success; false means that it has one
// and refused. Call bInitKLCalcFromVM first, since its recorded handle and versions are what is
// passed on.
bool bInitKLCalcFromServeur(void* hLibrary) {
    FnBindMachine* pfnBind = nullptr;
    return !bBindLibraryEntry(hLibrary, "bInitKLCalcFromVM", pfnBind) ||
           pfnBind(ghCalcVM, gnVersionCalcVM, gnVersionCompatCalcVM);
}

int nPositif(const CAny& clA, CAny* pResult) {
    // Emptying the result would destroy the operand when both are the same value.
    if (pResult == &clA) return result::Ok;
    pResult->Vide();
    clA.Duplique(pResult);
    return result::Ok;
}

// pResult may be clA itself, since the negated value is built aside and moved in at the end.
int nNegatif(const CAny& clA, CAny* pResult) {
    if (!gpfnNegation) return result::NotAvailable;
    return nTakeResult(pResult, clA.bIsNull(), [&](void* pArea, uint16_t* pwType) {
        return gpfnNegation(&clA.stGetArea(), clA.wGetType(), pArea, pwType, 0);
    });
}

int nAjoute(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nAjouteEx(clA, clB, pResult, 0);
}

// Without gpfnAdditionEx the options are dropped and a plain addition is done.
int nAjouteEx(const CAny& clA, const CAny& clB, CAny* pResult, uint32_t dwOptions) {
    return gpfnAdditionEx ? nArithmetic(gpfnAdditionEx, clA, clB, pResult, dwOptions)
                          : nArithmetic(gpfnAddition, clA, clB, pResult);
}

int nSoustrait(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nArithmetic(gpfnSoustraction, clA, clB, pResult);
}

int nMultiplie(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nArithmetic(gpfnMultiplication, clA, clB, pResult);
}

int nDivise(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nArithmetic(gpfnDivision, clA, clB, pResult);
}

int nModulo(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nArithmetic(gpfnModulo, clA, clB, pResult);
}

// The value is both operand and result, which the temporary in nTakeResult allows. If the addition
// fails, it keeps its old content.
int nIncrementeNumerique(CAny* pValue, const CAny& clStep) {
    return nAjoute(*pValue, clStep, pValue);
}

int nDecrementeNumerique(CAny* pValue, const CAny& clStep) {
    return nSoustrait(*pValue, clStep, pValue);
}

int nCompare(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnComparaison, clA, clB, pnResult, eOrder);
}
// The order is stored as I4 here, unlike the other tests, which store Bool.
int nCompare(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnComparaison, clA, clB, pResult, eOrder);
}

int nEgalite(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnEgalite, clA, clB, pnResult, eAsGiven);
}
int nEgalite(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnEgalite, clA, clB, pResult, eAsGiven);
}

// There is no entry for inequality: the answer of gpfnEgalite is negated, so equal operands give
// 0.
int nDifferent(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnEgalite, clA, clB, pnResult, eNegated);
}
int nDifferent(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnEgalite, clA, clB, pResult, eNegated);
}

int nSuperieur(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnSuperieur, clA, clB, pnResult, eAsGiven);
}
int nSuperieur(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnSuperieur, clA, clB, pResult, eAsGiven);
}

// Worked out as not less than: for 3 and 3, gpfnInferieur answers 0, which is negated to 1.
int nSupEgal(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnInferieur, clA, clB, pnResult, eNegated);
}
int nSupEgal(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnInferieur, clA, clB, pResult, eNegated);
}

int nInferieur(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnInferieur, clA, clB, pnResult, eAsGiven);
}
int nInferieur(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnInferieur, clA, clB, pResult, eAsGiven);
}

// Worked out as not greater than: for 5 and 3, gpfnSuperieur answers 1, which is negated to 0.
int nInfEgal(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnSuperieur, clA, clB, pnResult, eNegated);
}
int nInfEgal(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnSuperieur, clA, clB, pResult, eNegated);
}

int nPresqueEgal(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnPresqueEgal, clA, clB, pnResult, eAsGiven);
}
int nPresqueEgal(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnPresqueEgal, clA, clB, pResult, eAsGiven);
}

int nSoupleEgal(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnSoupleEgal, clA, clB, pnResult, eAsGiven);
}
int nSoupleEgal(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnSoupleEgal, clA, clB, pResult, eAsGiven);
}

int nCommencePar(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnCommencePar, clA, clB, pnResult, eAsGiven);
}
int nCommencePar(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnCommencePar, clA, clB, pResult, eAsGiven);
}

// A null operand gives NullOperand even when the other one alone would settle the answer. The same
// holds for nOr.
int nAnd(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnETLogique, clA, clB, pnResult, eAsGiven);
}
int nAnd(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnETLogique, clA, clB, pResult, eAsGiven);
}

int nOr(const CAny& clA, const CAny& clB, int* pnResult) {
    return nTest(gpfnOULogique, clA, clB, pnResult, eAsGiven);
}
int nOr(const CAny& clA, const CAny& clB, CAny* pResult) {
    return nTest(gpfnOULogique, clA, clB, pResult, eAsGiven);
}

int nNot(const CAny& clA, int* pnResult) {
    return nLogicalNot(clA, pnResult);
}
// pResult may be clA: the answer waits in a local until the entry has returned.
int nNot(const CAny& clA, CAny* pResult) {
    return nLogicalNot(clA, pResult);
}
