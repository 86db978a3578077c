#pragma once

#include <cstdint>

#include "host/VMData.h"
#include "host/Window.h"

class CAny;
class IKLTableau;
class IKLVariable;
class IObjetAPCode;
class ITypeDescription;

/// The machine's frame of one command call, or of one access to a state variable.
struct STKLAppel {
    IVM* piVM;
    uint32_t dwReserved;
    int32_t nIndex;         ///< The command's row in the command table, or the variable's number.
    int32_t nVariableInfo;  ///< Handed on with the write of a variable.
    uint32_t dwCallWord;    ///< Opaque, but for its low 16 bits: the number of arguments passed.
};

/// Comes with every operation on an object of one of the engine's classes.
class CCtxInfo {
public:
    void* m_pReserved = nullptr;
    IVM* m_piVM = nullptr;
};

/// Names the procedure of IVM::piBuildCall.
struct STCallDescription {
    static constexpr uint32_t dwProject = 1;
    static constexpr uint32_t dwInCollection = 3;

    uint32_t dwSize = sizeof(STCallDescription);
    const char* pszName = nullptr;
    const char* pszCollection = nullptr;
    uint32_t dwScope = dwProject;
    uint32_t dwOptions = 0;
};

/// Names the library of standard windows and procedures that comes with a component.
struct STResource {
    static constexpr uint32_t dwDesktop = 16000;
    static constexpr uint32_t dwMobile = 16002;

    void* hInstance = nullptr;
    const char* pszKind = "RZL";
    uint32_t dwId = dwDesktop;
};

/// A procedure of the program, ready for IVM::bCallProcedure.
class IAppelMethode {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~IAppelMethode() = default;
};

/// A procedure of the program that a trigger runs. The machine keeps it alive until the program ends.
class IProcedure {
public:
    /// The machine that runs the procedure on the calling thread: give it the context, then call bRunProcedure.
    virtual IVM* piGetRunner() = 0;

protected:
    ~IProcedure() = default;
};

/// The codes of IVM::nGeneralQuery, and the values that go with CurrentProcess.
namespace vmquery {
inline constexpr uint32_t PocketSimulator = 5;
inline constexpr uint32_t MultiUser = 7;
inline constexpr uint32_t FillSystemTime = 9;
inline constexpr uint32_t LoadObjects = 10;
inline constexpr uint32_t CurrentProcess = 13;

inline constexpr uintptr_t ProcessLabel = 1;       ///< const char*
inline constexpr uintptr_t ProcessName = 2;        ///< const char*
inline constexpr uintptr_t ProcessLine = 3;        ///< int32_t
inline constexpr uintptr_t ProcessObjectName = 4;  ///< const char*
inline constexpr uintptr_t ProcessFileType = 5;    ///< uint32_t
inline constexpr uintptr_t ProcessCodeId = 6;      ///< uint32_t
inline constexpr uintptr_t ProcessObjectId = 7;    ///< const uint64_t*, or null
}  // namespace vmquery

/// The machine, as one thread of the program sees it. Arguments are numbered from 1, and `dwCall` is the call word
/// of the frame. An operation that takes an error object fills it when it fails.
class IVM : public IVMData {
public:
    // The program and its procedures.
    virtual int32_t nGetModeExecution() = 0;
    virtual uintptr_t nGeneralQuery(uint32_t dwCode, uintptr_t nValue) = 0;
    virtual int32_t ChangeMode(int32_t nMode) = 0;
    /// `pclResult` receives the return value of the window or procedure about to run.
    virtual void SetResultReceiver(CAny* pclResult) = 0;
    /// The window or procedure about to run sends its commands to this context.
    virtual void SetDatabaseContext(IVXContext* piContext) = 0;
    /// Goes into STElementRequest::nProject.
    virtual uintptr_t nGetProjectValue() = 0;
    virtual IProcedure* piFindProcedure(const char* pszName, CXError* pclError) = 0;
    virtual bool bRunProcedure(IProcedure* piProcedure, CXError* pclError) = 0;
    virtual bool bLoadProcedureCollection(const char* pszName, const STResource* pstResource, CXError* pclError) = 0;
    /// A call object with one reference, or null for an unknown procedure.
    virtual IAppelMethode* piBuildCall(const STCallDescription* pstDescription, uint32_t dwOptions,
                                       CXError* pclError) = 0;
    /// Runs the procedure with the `nArguments` values of `pclArguments`; its value goes to the result receiver.
    virtual bool bCallProcedure(IAppelMethode* piCall, int32_t nArguments, CXError* pclError,
                                const CAny* pclArguments) = 0;

    // Threads and current objects.
    virtual void GestionMT() = 0;
    virtual bool bMTEnCours() = 0;
    virtual bool bThreadPrincipal() = 0;
    virtual uint32_t uGetMessageMT() = 0;
    virtual IVMData* piGetVMData() = 0;
    virtual void* pGetCallingObject() = 0;
    virtual HWND hGetObjetCourant() = 0;
    virtual HWND hGetFenetreCourant() = 0;

    // The arguments and the result of the running command.
    virtual bool bParamNull(int32_t nArgument, uint32_t dwCall) = 0;
    virtual bool bChaineUnicode(int32_t nArgument, uint32_t dwCall) = 0;
    virtual bool bGetParamAny(int32_t nArgument, uint32_t dwCall, CAny* pclValue, CXError* pclError) = 0;
    /// The address of the argument converted to `dwType`, valid until the command returns; null on failure. For a C
    /// string it is the address of the characters.
    virtual void* pGetParametre(int32_t nArgument, uint32_t dwCall, uint32_t dwType, CXError* pclError) = 0;
    virtual bool bGetParamAnyNULL(int32_t nArgument, uint32_t dwCall, CAny* pclValue, CXError* pclError) = 0;
    /// This and the two other operations that give a variable add no reference to it.
    virtual bool bGetParamIVariable(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable,
                                    CXError* pclError) = 0;
    virtual int32_t nGetDSTR_ID(int32_t nArgument, uint32_t dwCall) = 0;
    virtual bool bRepushParam(int32_t nArgument, uint32_t dwCall, IVM* piTarget) = 0;
    /// Copies the command's result during the call. An image memo or an object comes with a reference, which the
    /// machine takes over.
    virtual void RenvoieValeur(uint32_t dwCall, const void* pValue, uint32_t dwType) = 0;
    virtual bool bGetValeurParametre(int32_t nArgument, uint32_t dwCall, CAny* pclValue) = 0;
    virtual bool bGetParamIVariableNom(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable,
                                       uint32_t dwOptions, CXError* pclError) = 0;
    virtual bool bGetNomVariable(int32_t nArgument, uint32_t dwCall, const char** ppszName, uint32_t dwOptions,
                                 CXError* pclError) = 0;
    virtual int32_t nEmpileParametre(int32_t nArgument, uint32_t dwCall, IVM* piTarget, CXError* pclError) = 0;
    virtual bool bGetObjetAPCodeParametre(int32_t nArgument, uint32_t dwCall, IObjetAPCode** ppiObject,
                                          CXError* pclError) = 0;
    virtual bool bForceValeur(int32_t nArgument, uint32_t dwCall, CXError* pclError) = 0;
    /// As bGetParamIVariable, but an argument that is no variable is wrapped as one.
    virtual bool bGetParamIVariableOuValeur(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable,
                                            CXError* pclError) = 0;

    /// The database context of the running thread, or null; no reference is added.
    virtual IVXContext* piGetVXContext(CXError* pclError) = 0;
    /// A new empty array with one reference, or null.
    virtual IKLTableau* piNewArray() = 0;
    /// Shows a window until it closes, and answers 0 when it could; its value goes to the result receiver.
    virtual int32_t nOuvreFenetre(const char* pszName, const STResource* pstResource, int32_t nModal, HWND hParent,
                                  uint32_t dwOptions, IVXContext* piContext, CXError* pclError) = 0;
    /// Identifies the program in a report to the topology collector.
    virtual uintptr_t nGetTopologyValue(const STElementRequest* pstRequest = nullptr) = 0;

    // Objects of the engine's classes.
    /// Copies the value of a class property during the call. An array comes with a reference for the machine.
    virtual void RenvoieValeurPropriete(CCtxInfo* pclInfo, const void* pValue, uint32_t dwType) = 0;
    virtual bool bGetAdresseObjetComposante(void*& pObject, int32_t nArgument, uint32_t dwCall,
                                            ITypeDescription* piType, int32_t nOptions, CXError* pclError) = 0;

protected:
    ~IVM() = default;
};
