/* The C interface to the application language's virtual machine. Link with -lrzextern.
 *
 *     if (nRZInit(NULL) == RZ_OK && nRZEvalue("6 * 7") == RZ_OK) printf("%d\n", nRZGetValeurRetour());
 *     RZTerm();
 *
 * An `int` result is one of the codes below or a failure of the machine's own. The arguments named `p`, `n` and `a` to
 * `d` go to the machine as they are, and mean what the machine says.
 *
 * Operations work on the current context, of which the process has one. A further thread makes its own context and
 * uses the MT functions, for which null stands for the current context. Binding and ending are for one thread only. */
#ifndef RZEXTERN_H
#define RZEXTERN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

enum {
    RZ_OK = 0,
    RZ_MISSING_ENTRY = 1, /* The library lacks an entry, or refuses to be initialised. */
    RZ_NO_LIBRARY = 2,
    RZ_NOT_BOUND = 9,
    RZ_BAD_TEXT = 12 /* The formatted code is empty or too long. */
};

/* Settings for the next binding. RZActiveOption adds to the options and returns them all. */
void RZSetModule(void* hModule);
int RZActiveOption(int nFlags);

/* Bind a machine, to which `pData` is handed. They do nothing and succeed while one is bound, and leave none bound when
 * they fail. nRZInit loads "./rz140vm.so"; a library that the caller loaded is never unloaded. */
int nRZInit(void* pData);
int nRZInitFromName(const char* pszPath, void* pData);
int nRZInitFromInstance(void* hLibrary, void* pData);
int nRZInitFromInstanceEx(void* hLibrary, void* pData, int nOptions);
void RZTerm(void);

/* Null selects the program's main context. Returns the context that was current. */
void* pRZSetContexte(void* pContext);
void* pRZGetContexte(void);
/* A context for a further thread, or null. */
void* pRZMTInitThread(void);
void RZMTTermThread(void* pContext);

/* Runs code that is formatted as printf does, into at most 10240 bytes with its terminator. */
int nRZExecute(const char* pszFormat, ...);

/* Application libraries and the project. */
int nRZOuvreRZL(const void* p);
int nRZOuvreRZLNum(const void* p, intptr_t n);
int nRZOuvreRZLRes(const void* p, intptr_t n);
int nRZInitProjet(const void* p);

/* Code and global variables. `p` is the code, or the name of the procedure or variable. */
int nRZExecuteEx(const void* p);
int nRZEvalue(const void* p);
int nRZCompile(const void* p, intptr_t a);
int nRZEmpile(const void* p, intptr_t a);
int nRZMTEmpile(void* pContext, const void* p, intptr_t a);
int nRZEmpileEx(const void* p, intptr_t a, intptr_t b);
int nRZAppelle(const void* p, intptr_t a, intptr_t b, intptr_t c);
int nRZMTAppelle(void* pContext, const void* p, intptr_t a, intptr_t b, intptr_t c);
int nRZLitVariableKL(const void* p, intptr_t a, intptr_t b);
int nRZMTLitVariableKL(void* pContext, const void* p, intptr_t a, intptr_t b);
int nRZEcritVariableKL(const void* p, intptr_t a, intptr_t b);
int nRZMTEcritVariableKL(void* pContext, const void* p, intptr_t a, intptr_t b);

/* Windows and their fields. */
int nRZChampExiste(const void* p, intptr_t a, intptr_t b);
int nRZSetParentNext(const void* p);
int nRZLitPropElem(const void* p, intptr_t a, intptr_t b);
int nRZLitPropElemAny(const void* p, intptr_t a, intptr_t b);
int nRZLitPropElemInd(const void* p, intptr_t a, intptr_t b);
int nRZLitPropElemAnyInd(const void* p, intptr_t a, intptr_t b, intptr_t c);
int nRZLitPropElemInd2(const void* p, intptr_t a, intptr_t b, intptr_t c);
int nRZLitPropElemAnyInd2(const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int nRZEcritPropElem(const void* p, intptr_t a);
int nRZEcritPropElemInd(const void* p, intptr_t a, intptr_t b);
int nRZEcritPropElemInd2(const void* p, intptr_t a, intptr_t b, intptr_t c);

/* RZ_NOT_BOUND also from a machine that has no sub-elements. */
int nRZLitPropSousElem(const void* p, intptr_t a, intptr_t b, intptr_t c);
int nRZEcritPropSousElem(const void* p, intptr_t a, intptr_t b, intptr_t c);
int nRZLitPropSousElemInd(const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int nRZEcritPropSousElemInd(const void* p, intptr_t a, intptr_t b, intptr_t c, intptr_t d);

/* Functions for the machine to call back. */
int nRZSetCallbackNext(const void* p, intptr_t a, intptr_t b);
int nRZSetCallbackModule(const void* p, intptr_t a);
int nRZSetCallbackCompatible(const void* p, intptr_t c);
int nRZSetPECallback(const void* p, intptr_t a);

/* The machine's objects. */
int nRZSetVXContextNext(void* p);
int nRZGetVXContext(void* p);
int nRZGetVMData(void* p);
int nRZGetLibShop(void* p);
int nRZGetIEXE(void* p);
/* RZ_MISSING_ENTRY from a machine that does not offer it. */
int nRZGetVM(void* p);

/* Translated messages; RZ_MISSING_ENTRY from a machine that has none. */
int nRZMessTraduit(const void* p);
int nRZMessTraduitElement(const void* p, intptr_t a);
int nRZEmpileMessTraduit(const void* p);
int nRZEmpileMessTraduitElement(const void* p, intptr_t a);

/* Without a machine these do nothing, and return 0 or null. */
int RZFermeRZLNum(const void* p);
void RZFermeRZLRes(const void* p, intptr_t a, intptr_t b);
void* pRZGetContexteElement(void);
void* pRZModifieContexteElement(const void* p);
void* pRZRestaureContexteElement(const void* p);
void RZRepriseErreur(void);
void RZMTRepriseErreur(void* pContext);

/* The value and the error of the last operation: 0 or null before the first. Texts and bytes belong to the machine, and
 * last until the context's next operation. */
uint16_t wRZGetTypeValeurRetour(void);
int bRZValeurRetourNULL(void);
int bRZGetValeurRetour(void);
int32_t nRZGetValeurRetour(void);
int64_t i64RZGetValeurRetour(void);
double dRZGetValeurRetour(void);
int32_t nRZLongueurValeurRetour(void);
const char* pszRZGetValeurRetour(void);
const uint8_t* pbyRZGetValeurRetour(void);
int nRZGetLastError(void);
const char* pszRZGetLastError(void);

uint16_t wRZMTGetTypeValeurRetour(void* pContext);
int bRZMTValeurRetourNULL(void* pContext);
int bRZMTGetValeurRetour(void* pContext);
int32_t nRZMTGetValeurRetour(void* pContext);
int64_t i64RZMTGetValeurRetour(void* pContext);
double dRZMTGetValeurRetour(void* pContext);
int32_t nRZMTLongueurValeurRetour(void* pContext);
const char* pszRZMTGetValeurRetour(void* pContext);
const uint8_t* pbyRZMTGetValeurRetour(void* pContext);
int nRZMTGetLastError(void* pContext);
const char* pszRZMTGetLastError(void* pContext);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
