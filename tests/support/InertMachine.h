/*
 * Gives a test a machine without an engine behind it, as each operation declared here has a body.
 * Pointers come back null, numbers are 0 with one exception, yes-or-no answers are false, and
 * operations without a result do nothing. A derived class replaces the operations that its test
 * watches and keeps the refusals for the rest. The operations share no state, so they can be
 * called in any order.
 */
#pragma once

#include "host/VM.h"

/// A machine that has nothing and refuses everything. A test overrides the operations that it is about.
class CInertMachine : public IVM {
public:
    // Deleting through a CInertMachine pointer thereby also runs the destructor of the derived
    // test class.
    virtual ~CInertMachine() = default;

    uint32_t dwGetNameKind(const char*) override { return 0; }
    // No error object comes back although nothing was loaded. A test that needs a reported failure
    // has to override this.
    CXError* pclLoadElement(STElementRequest*) override { return nullptr; }
    uintptr_t dwAction(uint32_t, uintptr_t) override { return 0; }
    int32_t nGetLanguageCode() override { return 0; }
    // The uint32_t behind the last pointer isn't written, so it keeps whatever the caller had put
    // there.
    IXRZLElement* piOpenElement(const char*, uint32_t, uint32_t*) override { return nullptr; }
    int32_t nGetModeExecution() override { return 0; }
    uintptr_t nGeneralQuery(uint32_t, uintptr_t) override { return 0; }
    int32_t ChangeMode(int32_t) override { return 0; }
    void SetResultReceiver(CAny*) override {}
    void SetDatabaseContext(IVXContext*) override {}
    uintptr_t nGetProjectValue() override { return 0; }
    IAppelMethode* piBuildCall(const STCallDescription*, uint32_t, CXError*) override { return nullptr; }
    // The refusal is the false alone: the CXError stays as the caller passed it, here and in the
    // other operations that take one.
    bool bCallProcedure(IAppelMethode*, int32_t, CXError*, const CAny*) override { return false; }
    void GestionMT() override {}
    bool bMTEnCours() override { return false; }
    // False even when the main thread asks.
    bool bThreadPrincipal() override { return false; }
    uint32_t uGetMessageMT() override { return 0; }
    IVMData* piGetVMData() override { return nullptr; }
    void* pGetCallingObject() override { return nullptr; }
    HWND hGetObjetCourant() override { return nullptr; }
    HWND hGetFenetreCourant() override { return nullptr; }
    bool bParamNull(int32_t, uint32_t) override { return false; }
    bool bChaineUnicode(int32_t, uint32_t) override { return false; }
    bool bGetParamAny(int32_t, uint32_t, CAny*, CXError*) override { return false; }
    void* pGetParametre(int32_t, uint32_t, uint32_t, CXError*) override { return nullptr; }
    bool bGetParamAnyNULL(int32_t, uint32_t, CAny*, CXError*) override { return false; }
    bool bGetParamIVariable(int32_t, uint32_t, IKLVariable**, CXError*) override { return false; }
    int32_t nGetDSTR_ID(int32_t, uint32_t) override { return 0; }
    bool bRepushParam(int32_t, uint32_t, IVM*) override { return false; }
    // The value is dropped; a test that wants to see what was returned has to override this.
    void RenvoieValeur(uint32_t, const void*, uint32_t) override {}
    bool bGetValeurParametre(int32_t, uint32_t, CAny*) override { return false; }
    bool bGetParamIVariableNom(int32_t, uint32_t, IKLVariable**, uint32_t, CXError*) override { return false; }
    bool bGetNomVariable(int32_t, uint32_t, const char**, uint32_t, CXError*) override { return false; }
    int32_t nEmpileParametre(int32_t, uint32_t, IVM*, CXError*) override { return 0; }
    bool bGetObjetAPCodeParametre(int32_t, uint32_t, IObjetAPCode**, CXError*) override { return false; }
    bool bForceValeur(int32_t, uint32_t, CXError*) override { return false; }
    bool bGetParamIVariableOuValeur(int32_t, uint32_t, IKLVariable**, CXError*) override { return false; }
    IVXContext* piGetVXContext(CXError*) override { return nullptr; }
    IKLTableau* piNewArray() override { return nullptr; }
    void RenvoieValeurPropriete(CCtxInfo*, const void*, uint32_t) override {}
    // The void*& keeps the caller's value and isn't set to null.
    bool bGetAdresseObjetComposante(void*&, int32_t, uint32_t, ITypeDescription*, int32_t, CXError*) override {
        return false;
    }
    // The one operation that answers with something other than 0, false or null.
    int32_t nOuvreFenetre(const char*, const STResource*, int32_t, HWND, uint32_t, IVXContext*, CXError*) override {
        return 1;
    }
    uintptr_t nGetTopologyValue(const STElementRequest*) override { return 0; }
    IProcedure* piFindProcedure(const char*, CXError*) override { return nullptr; }
    bool bRunProcedure(IProcedure*, CXError*) override { return false; }
    bool bLoadProcedureCollection(const char*, const STResource*, CXError*) override { return false; }
};
