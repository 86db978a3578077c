// The constant tables through which a component describes itself to the machine. Names are 8-bit texts.
#pragma once

#include <cstdint>

class CCtxInfo;
class CXError;
class IKLLibrary;
class IObjetComposante;
class ITypeDescription;
struct STKLAppel;

/// The codes of InfoComposante. Each table comes as the address of its first row and, apart, its number of rows.
namespace componentinfo {
inline constexpr uint32_t InterfaceVersion = 0;
inline constexpr uint32_t Library = 1;
inline constexpr uint32_t LanguageVersion = 2;
inline constexpr uint32_t LanguageCompatSince = 3;
inline constexpr uint32_t HelpFile = 4;
inline constexpr uint32_t PropertyAccess = 13;  ///< STPropertyAccess, one per property
inline constexpr uint32_t ObjectKindCount = 14;
inline constexpr uint32_t Constants = 23;  ///< STConstant
inline constexpr uint32_t ConstantCount = 24;
inline constexpr uint32_t Variables = 25;  ///< STVariable
inline constexpr uint32_t VariableCount = 26;
inline constexpr uint32_t Classes = 29;  ///< const STClass*
inline constexpr uint32_t ClassCount = 30;
inline constexpr uint32_t TypeReferences = 31;  ///< const char*
inline constexpr uint32_t TypeReferenceCount = 32;
inline constexpr uint32_t Commands = 33;  ///< STCommand
inline constexpr uint32_t CommandCount = 34;
inline constexpr uint32_t Properties = 35;  ///< STProperty
inline constexpr uint32_t PropertyCount = 36;
}  // namespace componentinfo

/// The parts of a type word. Its codes are listed in src/component/tables/types.txt.
namespace typeword {
inline constexpr uint32_t CodeMask = 0xFF;
inline constexpr uint32_t ByReference = 0x4000;
/// Above this bit, the word of an object holds the rank of its class among the type references, from 1.
inline constexpr uint32_t ClassShift = 16;
}  // namespace typeword

/// Runs one overload and returns 0. `ppArguments` holds the address of each declared argument: of the `const char*`
/// for a text, of a 32-bit number for a window, of the CAny for a value, of the CKLDSTR for a text by reference.
using PFNCommandWrapper = int32_t (*)(STKLAppel* pstCall, IKLLibrary* piComponent, void** ppArguments);

template <class TWrapper>
struct STOverloadOf {
    TWrapper pfWrapper;  ///< Null when the component does not serve the overload.
    uint32_t dwReserved;
    const uint32_t* pdwSignature;  ///< The type word of the result, then those of the arguments.
    uint32_t dwArguments;

    uint32_t dwGetArgumentCount() const { return dwArguments & 0x7F; }
    bool bIsVariadic() const { return (dwArguments & 0x80) != 0; }
};
using STOverload = STOverloadOf<PFNCommandWrapper>;

struct STCommand {
    const char* pszFrench;
    const char* pszEnglish;
    uint32_t dwFlags;
    uint32_t dwNumber;  ///< Row, library << 16, number of overloads << 24.
    const STOverload* pstOverloads;

    uint32_t dwGetOverloadCount() const { return dwNumber >> 24; }
};

struct STConstant {
    const char* pszFrench;
    const char* pszEnglish;
    uint16_t wFlags;
    uint16_t wReserved;
    union {
        int32_t nValue;
        const char* pszValue;
    };
    uint8_t byLibrary;
    uint8_t byType;
};

struct STProperty {
    const char* pszFrench;
    const char* pszEnglish;
    uint32_t dwFlags;
    uint32_t dwType;
    uint32_t dwId;  ///< Number, library << 16.

    int32_t nGetNumber() const { return static_cast<int32_t>(dwId & 0xFFFF); }
};

/// The access to a property on a file, an item, a link, their three descriptions and the two kinds of connection.
struct STPropertyAccess {
    static constexpr uint8_t byRead = 0x04;
    static constexpr uint8_t byWrite = 0x08;

    uint8_t abyKinds[8];
};

struct STVariable {
    const char* pszFrench;
    const char* pszEnglish;
    uint32_t dwFlags;
    uint32_t dwId;  ///< Number, library << 16, type code << 24.

    int32_t nGetNumber() const { return static_cast<int32_t>(dwId & 0xFFFF); }
    uint32_t dwGetType() const { return dwId >> 24; }
};

/// Every `pObject` below is what IObjetComposante::vpGetObjetC answers, not the interface.
struct STClassProperty {
    const char* pszFrench;
    const char* pszEnglish;
    uint32_t dwFlags;
    uint32_t dwType;
    /// Hands the value to IVM::RenvoieValeurPropriete.
    void (*pfGet)(void* pObject, CCtxInfo* pclInfo, CXError* pclError);
    /// Null for a property that cannot be written.
    void (*pfSet)(void* pObject, void** ppArguments, CCtxInfo* pclInfo, CXError* pclError);
    uint32_t dwVersion;
};

/// Its wrapper answers a new object with one reference, or null.
using STConstructor = STOverloadOf<IObjetComposante* (*)(void** ppArguments, CCtxInfo* pclInfo, CXError* pclError)>;

struct STClass {
    const char* pszFrenchNames;  ///< Singular, plural and gender, separated by commas.
    const char* pszEnglishNames;
    const char* pszTypeReference;
    uint32_t dwFlags;
    uint32_t dwVersion;
    bool (*pfCopy)(void* pTarget, const void* pSource, CCtxInfo* pclInfo, CXError* pclError);
    /// Tells the class the machine's description of its type, and answers where it keeps it.
    ITypeDescription** (*pfSetType)(ITypeDescription* piType);
    uint32_t dwReserved;
    const STConstructor* pstConstructors;
    uint32_t dwConstructorCount;
    uint32_t adwReserved1[6];
    uint32_t dwPropertyCount;
    const STClassProperty* pstProperties;
    uint32_t adwReserved2[6];
};

/// One row of DeclareProxy.
struct STProxy {
    uint32_t dwId;
    uint32_t dwVersion;
    uint32_t dwCompatSince;
};

/// What the engine's pQueryProxy hands out.
namespace proxy {
inline constexpr int32_t Component = 60;         ///< A new IKLLibrary.
inline constexpr int32_t Context = 71;           ///< A new IVXContext.
inline constexpr int32_t ExtendedContext = 72;   ///< A new IVXContextExtended.
inline constexpr int32_t ItemData = 73;          ///< Declared, and only obtained from a context.
inline constexpr int32_t FileDescription = 74;   ///< A new IVXDataSourceDescription.
inline constexpr int32_t ItemDescription = 75;   ///< A new IVXItemDescription.
inline constexpr int32_t Manager = 76;           ///< The IVXManager, which the library owns.
inline constexpr int32_t LinkDescription = 77;   ///< A new ILink.
inline constexpr int32_t TransactionUtils = 79;  ///< A new IVXTransactionUtils, with no reference yet.
}  // namespace proxy
