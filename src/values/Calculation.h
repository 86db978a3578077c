#pragma once

#include <string_view>

#include "values/MachineEntries.h"

class CAny;

// The language's operators on values, by the machine's rules. Each gives a `result::` code, result::NotAvailable while
// no machine is bound. A result may be one of the operands.

// Arithmetic: the result is null when an operand is, and untouched on failure.

int nPositif(const CAny& clA, CAny* pResult);
int nNegatif(const CAny& clA, CAny* pResult);
int nAjoute(const CAny& clA, const CAny& clB, CAny* pResult);
int nAjouteEx(const CAny& clA, const CAny& clB, CAny* pResult, uint32_t dwOptions);
int nSoustrait(const CAny& clA, const CAny& clB, CAny* pResult);
int nMultiplie(const CAny& clA, const CAny& clB, CAny* pResult);
int nDivise(const CAny& clA, const CAny& clB, CAny* pResult);
int nModulo(const CAny& clA, const CAny& clB, CAny* pResult);
int nIncrementeNumerique(CAny* pValue, const CAny& clStep);
int nDecrementeNumerique(CAny* pValue, const CAny& clStep);

// Comparison and logic: a null operand gives result::NullOperand and leaves the result untouched. After a failure of
// the machine the result may have been written, and means nothing. A CAny result is a boolean (nCompare: a type::I4).

int nCompare(const CAny& clA, const CAny& clB, int* pnResult);
int nCompare(const CAny& clA, const CAny& clB, CAny* pResult);
int nEgalite(const CAny& clA, const CAny& clB, int* pnResult);
int nEgalite(const CAny& clA, const CAny& clB, CAny* pResult);
int nDifferent(const CAny& clA, const CAny& clB, int* pnResult);
int nDifferent(const CAny& clA, const CAny& clB, CAny* pResult);
int nSuperieur(const CAny& clA, const CAny& clB, int* pnResult);
int nSuperieur(const CAny& clA, const CAny& clB, CAny* pResult);
int nSupEgal(const CAny& clA, const CAny& clB, int* pnResult);
int nSupEgal(const CAny& clA, const CAny& clB, CAny* pResult);
int nInferieur(const CAny& clA, const CAny& clB, int* pnResult);
int nInferieur(const CAny& clA, const CAny& clB, CAny* pResult);
int nInfEgal(const CAny& clA, const CAny& clB, int* pnResult);
int nInfEgal(const CAny& clA, const CAny& clB, CAny* pResult);
int nPresqueEgal(const CAny& clA, const CAny& clB, int* pnResult);
int nPresqueEgal(const CAny& clA, const CAny& clB, CAny* pResult);
int nSoupleEgal(const CAny& clA, const CAny& clB, int* pnResult);
int nSoupleEgal(const CAny& clA, const CAny& clB, CAny* pResult);
int nCommencePar(const CAny& clA, const CAny& clB, int* pnResult);
int nCommencePar(const CAny& clA, const CAny& clB, CAny* pResult);
int nAnd(const CAny& clA, const CAny& clB, int* pnResult);
int nAnd(const CAny& clA, const CAny& clB, CAny* pResult);
int nOr(const CAny& clA, const CAny& clB, int* pnResult);
int nOr(const CAny& clA, const CAny& clB, CAny* pResult);
int nNot(const CAny& clA, int* pnResult);
int nNot(const CAny& clA, CAny* pResult);

/// Whether two 4-byte reals are no more than a millionth apart.
constexpr bool EGALITE_R4(float fA, float fB) {
    const long double ldDifference = static_cast<long double>(fA) - fB;
    return ldDifference >= -1e-6 && ldDifference <= 1e-6;
}

/// Whether the character is one that ends the format of a number.
constexpr bool IsType(char c) {
    return std::string_view("DEFOXdefox").find(c) != std::string_view::npos;
}

// The machine's entries. Bound once at load, and read without a lock.

extern void *gpfnBooleen, *gpfnNegatif, *gpfnString, *gpfnCompare;
extern FnResultType *gpfnGetTypeAjoute, *gpfnGetTypeSoustrait, *gpfnGetTypeMultiplie, *gpfnGetTypeDivise,
    *gpfnGetTypeModulo;
extern FnComparison *gpfnComparaison, *gpfnEgalite, *gpfnSuperieur, *gpfnInferieur, *gpfnPresqueEgal, *gpfnSoupleEgal,
    *gpfnCommencePar, *gpfnETLogique, *gpfnOULogique;
extern FnLogicalNot* gpfnNONLogique;
extern FnNegation* gpfnNegation;
extern FnArithmetic *gpfnAddition, *gpfnSoustraction, *gpfnMultiplication, *gpfnDivision, *gpfnModulo;
extern FnArithmeticEx* gpfnAdditionEx;
extern void* ghCalcVM;
extern int gnVersionCalcVM;
extern int gnVersionCompatCalcVM;

extern "C" {
/// Binds the entries of the library `hVM`. False for another version or a missing entry.
[[gnu::visibility("default")]] bool bInitKLCalcFromVM(void* hVM, int nVersion, int nVersionCompat);
/// Passes the binding on to another library; true when that one takes none.
[[gnu::visibility("default")]] bool bInitKLCalcFromServeur(void* hLibrary);
}
