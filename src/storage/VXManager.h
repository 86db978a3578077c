#pragma once

#include <cstdint>

#include "host/StdVersion.h"

class CComposanteVardex;
class CContext;
class IVMData;
struct _stCHARTAB;

/// The single engine manager of the process. The machine holds it through its first base.
class CVXManager : public IStdVersion {
public:
    CVXManager();
    virtual ~CVXManager();

    int32_t nGetVersion() override { return 11; }
    int32_t nGetCompatSince() override { return 2; }
    int32_t nGetDllNum() override { return nVardexLibrary; }

    /// Sets up the index-block cache and the memory limits; a second call does nothing.
    bool bInit();
    /// Chooses the engine-wide mode, once the product settings are known.
    void Init2();
    /// Destroys the remaining contexts, the cache and the drivers.
    void Term();

    /// Passes the character set on to the drivers and to every context.
    void ChangeCharset(int32_t nCharset, _stCHARTAB* pstTable);
    /// Unbinds every context that is bound to the component object.
    void TermComposante(CComposanteVardex* pclComponent);
    /// A new registered context.
    CContext* xpclGetContext();
    /// Null when the machine gave none.
    IVMData* piGetVMData() const;
};

/// Set from bInitLibrary to TermLibrary.
inline CVXManager* gpclVXManager = nullptr;
