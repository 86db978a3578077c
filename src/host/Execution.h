#pragma once

#include <cstdint>

class ICtxInfoAlphabet;
struct _stCHARTAB;

/// The entry "Execution", which the machine and every component export. The result and the argument carry an integer
/// or an address, as the code says.
using PFNExecution = intptr_t (*)(uint32_t dwCode, void* pArgument);

namespace execution {
// What a component is told.
inline constexpr uint32_t Initialise = 3985;          ///< STInfoInitialise*; 0 on failure.
inline constexpr uint32_t Terminate = 4875;           ///< Ends one Initialise.
inline constexpr uint32_t ChangeAlphabet = 4876;      ///< STChangeAlphabet*
inline constexpr uint32_t ChangeAlphabetInfo = 4877;  ///< The same, and the record's interface is kept.
inline constexpr uint32_t InitialiseTypes = 4963;     ///< CXError*; 1, or 2 on failure.

// What the machine is told or asked.
inline constexpr uint32_t ComponentEnds = 3052;  ///< The component is unloaded before its last Terminate.
inline constexpr uint32_t GetSetting = 3053;     ///< The argument's integer value is one of setting::.
inline constexpr uint32_t FillCallStack = 3184;  ///< STCallStack*
}  // namespace execution

/// The product settings that execution::GetSetting answers.
namespace setting {
inline constexpr uintptr_t ProductCode = 1;
inline constexpr uintptr_t Language = 2;
inline constexpr uintptr_t ProductName = 3;  ///< const char*
inline constexpr uintptr_t Options = 4;
inline constexpr uintptr_t RealProductCode = 5;
inline constexpr uintptr_t UsesNet = 6;
inline constexpr uintptr_t LibShop = 7;  ///< ILibShop*
inline constexpr uintptr_t ActiveVersion = 8;
inline constexpr uintptr_t GlobalFactory = 9;       ///< IGlobalFactory*, or null
inline constexpr uintptr_t TopologyCollector = 10;  ///< ICollecteurTopo*, or null

inline constexpr int32_t WebServerProduct = 30;  ///< The product code of the web-application server.
inline constexpr uint32_t MobileOption = 2;      ///< The option bit of a build for mobile devices.
}  // namespace setting

struct STInfoInitialise {
    uint32_t dwSize = 16;  ///< Marks the form of the record; it is not its size in memory.
    void* hMachine = nullptr;
    uint32_t dwUsage1 = 0;
    uint32_t dwUsage2 = 0;
};

struct STChangeAlphabet {
    int32_t nCharset;
    _stCHARTAB* pstTable;
    ICtxInfoAlphabet* piInfo;
};

struct STCallStack {
    uint32_t dwSize = 20;
    uintptr_t anArguments[4] = {};
};
