#pragma once

#include <cstdint>

#include "host/StdVersion.h"

class CXError;
class ILibShop;
struct STKLAppel;
struct _stCHARTAB;

/// A component as the machine holds it. One object serves one thread at a time.
class IKLLibrary : public IStdVersion {
public:
    /// Destroys the object; call TermKLL first.
    virtual int32_t Release() = 0;
    virtual void* pQueryProxy(int32_t nProxy) = 0;
    virtual void AssertValid_INTERNE() {}
    virtual int32_t nGetLibraryId() = 0;
    virtual int32_t nGetVersionKL() = 0;
    virtual int32_t nGetVersionKLCompat() = 0;
    /// This text and the next are cut to fit.
    virtual void GetResume(char* pszBuffer, uint32_t dwSize) = 0;
    virtual void GetDescription(char* pszBuffer, uint32_t dwSize) = 0;
    virtual const char* pzGetHelpFile() = 0;
    virtual void GetExportTable_OBSOLETE(void**, uint16_t*, void**, uint16_t*, void**, uint16_t*) = 0;
    virtual void GetPropertyTable_OBSOLETE(void**, uint16_t*, void**, uint16_t*) = 0;
    /// Where commands report failure. Nothing but the machine resets it. No reference is added.
    virtual CXError* pclGetError() = 0;
    virtual void SetLibShop(ILibShop* piLibShop) = 0;
    /// Sets the language file when one is given, and otherwise the language: 0 French, 1 English.
    virtual bool SetLanguage(int32_t nLanguage, const char* pszFile) = 0;
    /// Ends the set-up; false without a registry that accepts the component.
    virtual bool bFinInitKLL() = 0;
    virtual void TermKLL() = 0;
    virtual bool bAppel_OBSOLETE(void*) { return false; }
    virtual void* pAccesVariable_OBSOLETE(int32_t, void*) { return nullptr; }
    virtual bool bEcritVariable_OBSOLETE(int32_t, int32_t, void*) { return false; }
    virtual bool SetAlphabet(int32_t nCharset, _stCHARTAB* pstTable) = 0;
    virtual void GetTableSynonyme_OBSOLETE(void**, uint16_t*, void**, uint16_t*, void**, uint16_t*) = 0;
    virtual uint32_t dwActionGenerique(uint32_t, uintptr_t) { return 0; }
    virtual int32_t AvantAppelFonctionKL_OBSOLETE(void*) { return 0; }
    virtual void ApresAppelFonctionKL_OBSOLETE(void*) {}
    /// Answers one of componentinfo::, and 0 to any other code.
    virtual uintptr_t InfoComposante(uint32_t dwCode, uintptr_t nIndex) = 0;
    /// Makes `pstCall` the frame of the commands that follow (null: none), and answers the previous one.
    virtual STKLAppel* ChangeContexteAppel(STKLAppel* pstCall) = 0;
    /// The address of the state variable that the frame names, for one access; null on failure.
    virtual void* pRecupereAdresseVariable(STKLAppel* pstCall) = 0;
    /// Tells that the variable was written; false when the component holds an error.
    virtual bool bSignaleEcritureVariable(STKLAppel* pstCall) = 0;

    virtual void m691EmptyMethodKLLibrary() {}
    virtual void m692EmptyMethodKLLibrary() {}
    virtual void m693EmptyMethodKLLibrary() {}

protected:
    ~IKLLibrary() = default;
};
