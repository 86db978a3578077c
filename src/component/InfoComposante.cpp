/*
 * Answers the machine's questions about the engine with a single integer: a version, a size, or an
 * address cast to a number. The tables come as an address under one code and a row count under
 * another, so a reader has to ask for both.
 */
#include "commands/KLLibrary.h"
#include "component/DescriptionTables.h"
#include "component/Exports.h"

namespace {

uintptr_t nAddress(const void* pData) {
    return reinterpret_cast<uintptr_t>(pData);
}

}  // namespace

uintptr_t InfoComposante(uint32_t dwCode, uintptr_t) {
    using namespace componentinfo;
    switch (dwCode) {
    case InterfaceVersion: return CKLLibrary::nInterfaceVersion;
    case Library: return nVardexLibrary;
    case LanguageVersion: return CKLLibrary::nLanguageVersion;
    case LanguageCompatSince: return CKLLibrary::nLanguageCompatSince;
    case HelpFile: return nAddress("");
    // This table has no count code of its own: its rows run parallel to those of Properties, so
    // PropertyCount serves for both.
    case PropertyAccess: return nAddress(gnTabPropAccess.data());
    // This is a size in bytes, which equals the number of kinds only while an element of abyKinds
    // takes one byte.
    case ObjectKindCount: return sizeof(STPropertyAccess::abyKinds);
    case Constants: return nAddress(gstTabConstante.data());
    case ConstantCount: return gstTabConstante.size();
    case Variables: return nAddress(gstTabVariable.data());
    case VariableCount: return gstTabVariable.size();
    case Classes: return nAddress(gpstTabClasse.data());
    case ClassCount: return gpstTabClasse.size();
    case TypeReferences: return nAddress(gstTabTypeRef.data());
    case TypeReferenceCount: return gstTabTypeRef.size();
    case Commands: return nAddress(gstTabFonction.data());
    case CommandCount: return gstTabFonction.size();
    case Properties: return nAddress(gstTabPropriete.data());
    case PropertyCount: return gstTabPropriete.size();
    default: return 0;
    }
}
