#pragma once

#include "values/MachineEntries.h"

// What the machine exports for the engine to convert and calculate on values. docs/machine-values.md has the rules.

#pragma GCC visibility push(default)
extern "C" {
FnQueryProxy pQueryProxy;
FnConversion nConversionDepassement;
FnEndConversion FinConversion;

FnArithmetic nAddition, nSoustraction, nMultiplication, nDivision, nModulo;
FnNegation nNegation;
FnResultType wAjoute, wSoustrait, wMultiplie, wDivise, wModulo;
FnComparison nComparaison, nEgalite, nSuperieur, nInferieur, nPresqueEgal, nSoupleEgal, nCommencePar;
FnComparison nETLogique, nOULogique;
FnLogicalNot nNONLogique;

// Questions on type codes.
bool bIsBoolean(int nType);
bool bIsString(int nType);
/// Whether the type has a negation.
bool bNegatif(int nType);
bool bCanCompare(int nTypeA, int nTypeB);
}
#pragma GCC visibility pop
