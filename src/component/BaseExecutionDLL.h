#pragma once

#include <cstdint>
#include <memory>

#include "component/InformationDLL.h"
#include "host/Execution.h"

class CXError;

/// The object behind the export Execution. It lives from the first execution::Initialise to the Terminate that
/// balances the last. Only the machine's loading thread uses it.
class CBaseExecutionDLL : public CInformationDLL {
public:
    static intptr_t s_nExecute(uint32_t dwCode, void* pArgument);
    /// Ends an object that outlived its library, and tells the machine so.
    static void s_TermineDLL();

    /// Null without an object, or when it was given no machine.
    static void* s_hGetHinstanceVM();
    /// Asks the machine to describe the native call stack; false without a machine.
    static bool s_bRemplitPileC(uintptr_t nFirst, uintptr_t nSecond, uintptr_t nThird, uintptr_t nFourth);

    /// Reads the product settings, when there is a machine.
    virtual bool vbInitialiseDLL();
    virtual void vSetUtilisation(uint32_t, uint32_t) {}
    virtual void vTermineDLL() {}
    virtual void vChangeAlphabet(STChangeAlphabet*) {}
    virtual bool vbInitialiseTypeDINO(CXError*) { return true; }
    virtual ~CBaseExecutionDLL() = default;

protected:
    bool _bUtiliseNET() const;

private:
    static bool __bInitialise(const STInfoInitialise& stInfo);
    static void __Terminate();
    static void __ChangeAlphabet(STChangeAlphabet* pstAlphabet, bool bWithInfo);
    static bool __bInitialiseTypes(CXError* pclError);

    bool __bBind(void* hMachine);
    intptr_t __nGetSetting(uintptr_t nSetting) const;

    static inline std::unique_ptr<CBaseExecutionDLL> ms_pclExecutionDLL;
    static inline int32_t ms_nNbInitialisation = 0;

    void* m_hMachine = nullptr;
    PFNExecution m_pfExecution = nullptr;
};

/// The engine's execution object, which passes settings and alphabets on to the engine manager.
class CExecutionVX final : public CBaseExecutionDLL {
public:
    bool vbInitialiseDLL() override;
    void vChangeAlphabet(STChangeAlphabet* pstAlphabet) override;
};
