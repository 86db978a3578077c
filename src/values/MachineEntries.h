#pragma once

#include <cstdint>

class IDecimal;

// The types of the functions that the machine exports, with C linkage, to convert and calculate on values. A machine
// declares its own with them: `extern "C" FnArithmetic nAddition;`.
//
// Values are passed as the address of a stValueArea. Operands stay unchanged, and a result owns what it points to. The
// int returned is a `result::` code. The last argument of a calculation is always 0. Any thread calls, without a lock.

/// "nConversionDepassement": from a type code to a type word, into a zeroed area.
using FnConversion = int(const void* pSource, int nSourceType, void* pResult, int nResultType);
/// "nConversionDepassementEx", optional. The options are always 1.
using FnConversionEx = int(const void* pSource, int nSourceType, void* pResult, int nResultType, int nOptions);
/// "FinConversion": releases what a successful conversion made.
using FnEndConversion = int(void* pResult, int nResultType);

/// "nAddition", "nSoustraction", "nMultiplication", "nDivision", "nModulo": on type codes, also of null operands. The
/// engine takes the result over: a text must come from malloc, and a decimal from the factory.
using FnArithmetic = int(const void* pA, int nTypeA, const void* pB, int nTypeB, void* pResult, uint16_t* pwResultType,
                         int);
/// "nAdditionEx", optional.
using FnArithmeticEx = int(const void* pA, int nTypeA, const void* pB, int nTypeB, void* pResult,
                           uint16_t* pwResultType, uint32_t dwOptions, int);
/// "nNegation".
using FnNegation = int(const void* pA, int nTypeA, void* pResult, uint16_t* pwResultType, int);
/// "nComparaison" (-1, 0 or 1), and the truth values of "nEgalite", "nSuperieur", "nInferieur", "nPresqueEgal",
/// "nSoupleEgal", "nCommencePar", "nETLogique" and "nOULogique": on whole type words, never of a null operand.
using FnComparison = int(const void* pA, int wTypeA, const void* pB, int wTypeB, int* pnResult, int);
/// "nNONLogique".
using FnLogicalNot = int(const void* pA, int wTypeA, int* pnResult, int);
/// "wAjoute", "wSoustrait", "wMultiplie", "wDivise", "wModulo": the type code of the result, from two type codes.
using FnResultType = uint16_t(int nTypeA, int nTypeB);

// "bIsBoolean", "bNegatif", "bIsString" and "bCanCompare" must exist as well. The engine never calls them.

/// "pQueryProxy".
using FnQueryProxy = void*(int nIdentifier);

/// Makes the decimals that values hold.
class IDecimalFactory {
public:
    /// What the machine's "pQueryProxy" is asked for it.
    static constexpr int ms_nProxy = 102;

    /// A copy of the model, or zero for a null one.
    virtual IDecimal* piCreateDecimal(const IDecimal* piModel) = 0;
    /// Accepts null.
    virtual void ReleaseDecimal(IDecimal* piDecimal) = 0;

protected:
    ~IDecimalFactory() = default;
};

/// The version of these entries, which a machine declares when it binds them.
constexpr int gnMachineEntriesVersion = 2;

constexpr bool bServesMachineEntries(int nVersion, int nVersionCompat) {
    return nVersionCompat <= gnMachineEntriesVersion && gnMachineEntriesVersion <= nVersion;
}

/// "bInitKLConvFromVM" and "bInitKLCalcFromVM", which the machine calls with its own dlopen handle.
using FnBindMachine = bool(void* hVM, int nVersion, int nVersionCompat);
