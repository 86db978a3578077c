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
///
/// Callers built apart from this header reach each operation by its slot, counted from 0 with the data interface's
/// slots first; the slot of each operation is given beside it. The reserved slots between are the machine's own.
/// The operations that no caller reaches by slot follow the last one that is.
class IVM : public IVMData {
public:
    // The program.
    virtual int32_t nGetModeExecution() = 0;                                 ///< Slot 20.
    virtual uintptr_t nGeneralQuery(uint32_t dwCode, uintptr_t nValue) = 0;  ///< Slot 21.
    virtual int32_t ChangeMode(int32_t nMode) = 0;                           ///< Slot 22.

    VX_RESERVED_SLOT(23);
    VX_RESERVED_SLOT(24);
    VX_RESERVED_SLOT(25);
    VX_RESERVED_SLOT(26);
    VX_RESERVED_SLOT(27);
    VX_RESERVED_SLOT(28);
    VX_RESERVED_SLOT(29);
    VX_RESERVED_SLOT(30);
    VX_RESERVED_SLOT(31);
    VX_RESERVED_SLOT(32);
    VX_RESERVED_SLOT(33);
    VX_RESERVED_SLOT(34);
    VX_RESERVED_SLOT(35);
    VX_RESERVED_SLOT(36);
    VX_RESERVED_SLOT(37);
    VX_RESERVED_SLOT(38);
    VX_RESERVED_SLOT(39);
    VX_RESERVED_SLOT(40);
    VX_RESERVED_SLOT(41);
    VX_RESERVED_SLOT(42);
    VX_RESERVED_SLOT(43);
    VX_RESERVED_SLOT(44);
    VX_RESERVED_SLOT(45);
    VX_RESERVED_SLOT(46);
    VX_RESERVED_SLOT(47);
    VX_RESERVED_SLOT(48);
    VX_RESERVED_SLOT(49);
    VX_RESERVED_SLOT(50);
    VX_RESERVED_SLOT(51);
    VX_RESERVED_SLOT(52);
    VX_RESERVED_SLOT(53);
    VX_RESERVED_SLOT(54);
    VX_RESERVED_SLOT(55);
    VX_RESERVED_SLOT(56);
    VX_RESERVED_SLOT(57);

    /// Slot 58. `pclResult` receives the return value of the window or procedure about to run.
    virtual void SetResultReceiver(CAny* pclResult) = 0;

    VX_RESERVED_SLOT(59);
    VX_RESERVED_SLOT(60);
    VX_RESERVED_SLOT(61);
    VX_RESERVED_SLOT(62);
    VX_RESERVED_SLOT(63);
    VX_RESERVED_SLOT(64);
    VX_RESERVED_SLOT(65);
    VX_RESERVED_SLOT(66);
    VX_RESERVED_SLOT(67);
    VX_RESERVED_SLOT(68);
    VX_RESERVED_SLOT(69);
    VX_RESERVED_SLOT(70);
    VX_RESERVED_SLOT(71);
    VX_RESERVED_SLOT(72);
    VX_RESERVED_SLOT(73);
    VX_RESERVED_SLOT(74);
    VX_RESERVED_SLOT(75);
    VX_RESERVED_SLOT(76);
    VX_RESERVED_SLOT(77);
    VX_RESERVED_SLOT(78);
    VX_RESERVED_SLOT(79);
    VX_RESERVED_SLOT(80);
    VX_RESERVED_SLOT(81);
    VX_RESERVED_SLOT(82);
    VX_RESERVED_SLOT(83);
    VX_RESERVED_SLOT(84);
    VX_RESERVED_SLOT(85);
    VX_RESERVED_SLOT(86);
    VX_RESERVED_SLOT(87);
    VX_RESERVED_SLOT(88);
    VX_RESERVED_SLOT(89);
    VX_RESERVED_SLOT(90);
    VX_RESERVED_SLOT(91);
    VX_RESERVED_SLOT(92);
    VX_RESERVED_SLOT(93);
    VX_RESERVED_SLOT(94);
    VX_RESERVED_SLOT(95);
    VX_RESERVED_SLOT(96);

    /// Slot 97. The window or procedure about to run sends its commands to this context.
    virtual void SetDatabaseContext(IVXContext* piContext) = 0;

    VX_RESERVED_SLOT(98);
    VX_RESERVED_SLOT(99);
    VX_RESERVED_SLOT(100);

    /// Slot 101. Goes into STElementRequest::nProject.
    virtual uintptr_t nGetProjectValue() = 0;

    VX_RESERVED_SLOT(102);
    VX_RESERVED_SLOT(103);
    VX_RESERVED_SLOT(104);
    VX_RESERVED_SLOT(105);
    VX_RESERVED_SLOT(106);
    VX_RESERVED_SLOT(107);
    VX_RESERVED_SLOT(108);
    VX_RESERVED_SLOT(109);
    VX_RESERVED_SLOT(110);
    VX_RESERVED_SLOT(111);
    VX_RESERVED_SLOT(112);
    VX_RESERVED_SLOT(113);
    VX_RESERVED_SLOT(114);
    VX_RESERVED_SLOT(115);
    VX_RESERVED_SLOT(116);
    VX_RESERVED_SLOT(117);
    VX_RESERVED_SLOT(118);
    VX_RESERVED_SLOT(119);
    VX_RESERVED_SLOT(120);
    VX_RESERVED_SLOT(121);
    VX_RESERVED_SLOT(122);
    VX_RESERVED_SLOT(123);
    VX_RESERVED_SLOT(124);
    VX_RESERVED_SLOT(125);
    VX_RESERVED_SLOT(126);
    VX_RESERVED_SLOT(127);
    VX_RESERVED_SLOT(128);
    VX_RESERVED_SLOT(129);
    VX_RESERVED_SLOT(130);

    // Procedures.
    /// Slot 131. A call object with one reference, or null for an unknown procedure.
    virtual IAppelMethode* piBuildCall(const STCallDescription* pstDescription, uint32_t dwOptions,
                                       CXError* pclError) = 0;
    /// Slot 132. Runs the procedure with the `nArguments` values of `pclArguments`; its value goes to the result
    /// receiver.
    virtual bool bCallProcedure(IAppelMethode* piCall, int32_t nArguments, CXError* pclError,
                                const CAny* pclArguments) = 0;

    // Threads and current objects, from slot 133.
    virtual void GestionMT() = 0;
    virtual bool bMTEnCours() = 0;
    virtual bool bThreadPrincipal() = 0;  ///< Slot 135.
    virtual uint32_t uGetMessageMT() = 0;
    virtual IVMData* piGetVMData() = 0;
    virtual void* pGetCallingObject() = 0;
    virtual HWND hGetObjetCourant() = 0;
    virtual HWND hGetFenetreCourant() = 0;  ///< Slot 140.

    // The arguments and the result of the running command, from slot 141.
    virtual bool bParamNull(int32_t nArgument, uint32_t dwCall) = 0;  ///< Slot 141.
    virtual bool bChaineUnicode(int32_t nArgument, uint32_t dwCall) = 0;
    /// Slot 143.
    virtual bool bGetParamAny(int32_t nArgument, uint32_t dwCall, CAny* pclValue, CXError* pclError) = 0;
    /// The address of the argument converted to `dwType`, valid until the command returns; null on failure. For a C
    /// string it is the address of the characters.
    virtual void* pGetParametre(int32_t nArgument, uint32_t dwCall, uint32_t dwType, CXError* pclError) = 0;
    virtual bool bGetParamAnyNULL(int32_t nArgument, uint32_t dwCall, CAny* pclValue, CXError* pclError) = 0;
    /// Slot 146. This and the two other operations that give a variable add no reference to it.
    virtual bool bGetParamIVariable(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable,
                                    CXError* pclError) = 0;
    virtual int32_t nGetDSTR_ID(int32_t nArgument, uint32_t dwCall) = 0;
    virtual bool bRepushParam(int32_t nArgument, uint32_t dwCall, IVM* piTarget) = 0;
    /// Slot 149. Copies the command's result during the call. An image memo or an object comes with a reference,
    /// which the machine takes over.
    virtual void RenvoieValeur(uint32_t dwCall, const void* pValue, uint32_t dwType) = 0;
    virtual bool bGetValeurParametre(int32_t nArgument, uint32_t dwCall, CAny* pclValue) = 0;
    virtual bool bGetParamIVariableNom(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable,
                                       uint32_t dwOptions, CXError* pclError) = 0;
    virtual bool bGetNomVariable(int32_t nArgument, uint32_t dwCall, const char** ppszName, uint32_t dwOptions,
                                 CXError* pclError) = 0;
    virtual int32_t nEmpileParametre(int32_t nArgument, uint32_t dwCall, IVM* piTarget, CXError* pclError) = 0;
    virtual bool bGetObjetAPCodeParametre(int32_t nArgument, uint32_t dwCall, IObjetAPCode** ppiObject,
                                          CXError* pclError) = 0;
    virtual bool bForceValeur(int32_t nArgument, uint32_t dwCall, CXError* pclError) = 0;  ///< Slot 155.

    VX_RESERVED_SLOT(156);
    VX_RESERVED_SLOT(157);
    VX_RESERVED_SLOT(158);
    VX_RESERVED_SLOT(159);
    VX_RESERVED_SLOT(160);
    VX_RESERVED_SLOT(161);
    VX_RESERVED_SLOT(162);
    VX_RESERVED_SLOT(163);
    VX_RESERVED_SLOT(164);
    VX_RESERVED_SLOT(165);
    VX_RESERVED_SLOT(166);
    VX_RESERVED_SLOT(167);
    VX_RESERVED_SLOT(168);
    VX_RESERVED_SLOT(169);
    VX_RESERVED_SLOT(170);
    VX_RESERVED_SLOT(171);
    VX_RESERVED_SLOT(172);
    VX_RESERVED_SLOT(173);
    VX_RESERVED_SLOT(174);
    VX_RESERVED_SLOT(175);
    VX_RESERVED_SLOT(176);
    VX_RESERVED_SLOT(177);
    VX_RESERVED_SLOT(178);
    VX_RESERVED_SLOT(179);
    VX_RESERVED_SLOT(180);
    VX_RESERVED_SLOT(181);
    VX_RESERVED_SLOT(182);
    VX_RESERVED_SLOT(183);
    VX_RESERVED_SLOT(184);
    VX_RESERVED_SLOT(185);
    VX_RESERVED_SLOT(186);

    /// Slot 187. As bGetParamIVariable, but an argument that is no variable is wrapped as one.
    virtual bool bGetParamIVariableOuValeur(int32_t nArgument, uint32_t dwCall, IKLVariable** ppiVariable,
                                            CXError* pclError) = 0;

    VX_RESERVED_SLOT(188);
    VX_RESERVED_SLOT(189);
    VX_RESERVED_SLOT(190);

    /// Slot 191. The database context of the running thread, or null; no reference is added.
    virtual IVXContext* piGetVXContext(CXError* pclError) = 0;
    /// A new empty array with one reference, or null.
    virtual IKLTableau* piNewArray() = 0;

    // Objects of the engine's classes.
    /// Copies the value of a class property during the call. An array comes with a reference for the machine.
    virtual void RenvoieValeurPropriete(CCtxInfo* pclInfo, const void* pValue, uint32_t dwType) = 0;
    virtual bool bGetAdresseObjetComposante(void*& pObject, int32_t nArgument, uint32_t dwCall,
                                            ITypeDescription* piType, int32_t nOptions, CXError* pclError) = 0;

    VX_RESERVED_SLOT(195);
    VX_RESERVED_SLOT(196);
    VX_RESERVED_SLOT(197);
    VX_RESERVED_SLOT(198);
    VX_RESERVED_SLOT(199);
    VX_RESERVED_SLOT(200);
    VX_RESERVED_SLOT(201);
    VX_RESERVED_SLOT(202);
    VX_RESERVED_SLOT(203);
    VX_RESERVED_SLOT(204);
    VX_RESERVED_SLOT(205);
    VX_RESERVED_SLOT(206);
    VX_RESERVED_SLOT(207);
    VX_RESERVED_SLOT(208);

    /// Slot 209. Shows a window until it closes, and answers 0 when it could; its value goes to the result receiver.
    virtual int32_t nOuvreFenetre(const char* pszName, const STResource* pstResource, int32_t nModal, HWND hParent,
                                  uint32_t dwOptions, IVXContext* piContext, CXError* pclError) = 0;

    VX_RESERVED_SLOT(210);
    VX_RESERVED_SLOT(211);
    VX_RESERVED_SLOT(212);

    /// Slot 213. Identifies the program in a report to the topology collector.
    virtual uintptr_t nGetTopologyValue(const STElementRequest* pstRequest = nullptr) = 0;

    // Triggers and the assistance's procedures, which no caller reaches by slot.
    virtual IProcedure* piFindProcedure(const char* pszName, CXError* pclError) = 0;
    virtual bool bRunProcedure(IProcedure* piProcedure, CXError* pclError) = 0;
    virtual bool bLoadProcedureCollection(const char* pszName, const STResource* pstResource, CXError* pclError) = 0;

protected:
    ~IVM() = default;
};
