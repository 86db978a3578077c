// What the C interface (launcher/RZExtern.h) asks of the machine library, and the records that the two share. The
// machine defines and exports these functions; the interface looks them up by name.
//
// A binding is bInitLibrary, nKLEInitEx, any number of operations, KLETerm, TermLibrary. Every entry is required
// unless it says otherwise. The interface passes `p` and `a` to `d` through untouched, so their meaning is the
// machine's alone. An `int` result is 0 for success; a failure also fills the context's error record, and should avoid
// the interface's own codes 1, 2, 9 and 12. No exception may leave an entry.
#pragma once

#include <cstdint>

inline constexpr uint16_t wExternVersion = 14;
inline constexpr uint16_t wExternStartMarker = 0xDEDE;
inline constexpr uint16_t wExternEndMarker = 0xF1F1;

/// The value of the last operation. The machine owns the text and the bytes, and keeps them until the next operation
/// on the same context.
struct STExternValue {
    uint16_t wType;  ///< A type code of the language.
    int32_t nValue;  ///< A truth value, an integer, or the length of the text or of the bytes.
    int64_t llValue;
    double dValue;
    const char* pszText;
    const uint8_t* pbyBytes;
    int32_t bNull;
    void* apMachine[5];  ///< For the machine's own use.
};

/// The last failure, until KLEReprise. The machine owns the text.
struct STExternError {
    int32_t nCode;
    const char* pszText;
    void* apMachine[6];  ///< For the machine's own use.
};

/// The state of one thread of the calling program. The interface owns the three records, which start zeroed, and
/// writes the markers and the version once the machine has accepted the context.
struct STExternContext {
    uint16_t wStartMarker;
    uint16_t wVersion;
    void* pMachine;  ///< For the machine's own use.
    STExternValue* pstValue;
    STExternError* pstError;
    void* hModule;       ///< The calling program's.
    void* apMachine[4];  ///< For the machine's own use.
    uint16_t wEndMarker;
};

struct STExternInit {
    int32_t nVersion = wExternVersion;
    int32_t nSize = sizeof(STExternInit);
    void* pData = nullptr;  ///< As the program gave it to nRZInit.
    char szReserved[4098] = {};
    int32_t nOptions = 0;
};

/// The operations of nKLEOPMT.
namespace externthread {
inline constexpr uint32_t Prepare = 1;
inline constexpr uint32_t Release = 0x80000000;
}  // namespace externthread

/// The operations of nKLEOperation: `p` names a translated message, `a` the element that holds it.
namespace externop {
inline constexpr int32_t Message = 1;  ///< Makes its text the returned value.
inline constexpr int32_t ElementMessage = 2;
inline constexpr int32_t PushMessage = 3;  ///< Pushes its text as an argument.
inline constexpr int32_t PushElementMessage = 4;
}  // namespace externop

#pragma GCC visibility push(default)
extern "C" {

/// Starts the machine and prepares the program's main context.
int nKLEInitEx(STExternContext* pstContext, STExternInit* pstInit);
/// Closes every context and ends the components.
void KLETerm(STExternContext* pstContext);
/// Optional. Prepares or releases the context of a further thread.
int nKLEOPMT(STExternContext* pstContext, uint32_t dwOperation);
/// Forgets the context's error.
void KLEReprise(STExternContext* pstContext);

// Application libraries: `p` is a path. They are opened plainly, under a number, or from a resource of the program.
int nKLEOuvreRZL(STExternContext* pstContext, const void* p);
int nKLEOuvreRZLNum(STExternContext* pstContext, const void* p, intptr_t n);
int KLEFermeRZLNum(STExternContext* pstContext, const void* p);
int nKLEOuvreRZLRes(STExternContext* pstContext, const void* p, intptr_t n);
void KLEFermeRZLRes(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
/// Runs the initialisation of the project named `p`.
int nKLEInitProjet(STExternContext* pstContext, const void* p);

/// Runs the statements in the text `p`; what they return goes to the value record.
int nKLEExecute(STExternContext* pstContext, const void* p);
/// Evaluates the expression in the text `p` into the value record.
int nKLEEvalue(STExternContext* pstContext, const void* p);
/// Compiles the text `a` as the procedure named `p`.
int nKLECompile(STExternContext* pstContext, const void* p, intptr_t a);
/// Push an argument for the next nKLEAppelle: `p` is its address, `a` its type code, `b` its length.
int nKLEEmpile(STExternContext* pstContext, const void* p, intptr_t a);
int nKLEEmpileEx(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
/// Calls the procedure named `p` with the pushed arguments; its result goes to the value record.
int nKLEAppelle(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c);
/// The global named `p`; `a` is the address of the program's value and `b` its type code. A read also fills the value
/// record, and accepts an `a` of 0.
int nKLELitVariableKL(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
int nKLEEcritVariableKL(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
/// Optional. One of externop::.
int nKLEOperation(STExternContext* pstContext, int32_t nOperation, const void* p, intptr_t a);

// Windows and their fields, named by `p`. A machine that has none answers a failure, or null.
int nKLEChampExiste(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
int nKLELitPropElem(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
int nKLELitPropElemAny(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
int nKLELitPropElemInd(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
int nKLELitPropElemAnyInd(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c);
int nKLELitPropElemInd2(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c);
int nKLELitPropElemAnyInd2(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int nKLEEcritPropElem(STExternContext* pstContext, const void* p, intptr_t a);
int nKLEEcritPropElemInd(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
int nKLEEcritPropElemInd2(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c);
int nKLESetParent(STExternContext* pstContext, const void* p);
/// The element in which names are resolved: read it, change it (answering the former one), put it back.
void* pKLEGetContexteElement(STExternContext* pstContext);
void* pKLEModifieContexteElement(STExternContext* pstContext, const void* p);
void* pKLERestaureContexteElement(STExternContext* pstContext, const void* p);
/// These four are optional.
int nKLELitPropSousElem(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c);
int nKLEEcritPropSousElem(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c);
int nKLELitPropSousElemInd(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int nKLEEcritPropSousElemInd(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b, intptr_t c,
                             intptr_t d);

// Functions of the calling program that the machine calls on the events of windows.
int nKLESetCallback(STExternContext* pstContext, const void* p, intptr_t a, intptr_t b);
int nKLESetCallbackModule(STExternContext* pstContext, const void* p, intptr_t a);
int nKLESetCompatible(STExternContext* pstContext, const void* p, intptr_t c);
int nKLESetPECallback(STExternContext* pstContext, const void* p, intptr_t a);

// The machine's objects: `p` is the address of the pointer that receives one. nKLEGetVM is optional.
int nKLEGetVXContext(STExternContext* pstContext, void* p);
int nKLEGetVMData(STExternContext* pstContext, void* p);
int nKLEGetLibShop(STExternContext* pstContext, void* p);
int nKLEGetIEXE(STExternContext* pstContext, void* p);
int nKLEGetVM(STExternContext* pstContext, void* p);
/// Makes the database context `p` that of the code which runs next.
int nKLESetVXContext(STExternContext* pstContext, void* p);
}
#pragma GCC visibility pop
