// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "native/NativeError.h"
#include "native/SQLManager.h"
#include "native/TableAccessNative.h"
#include "native/TableNative.h"

CSQLManager::CSQLManager(CContext*) {
    xThrowPending("CSQLManager::CSQLManager");
}

CSQLManager::~CSQLManager() = default;

void CSQLManager::FermeSQLManager() {
    xThrowPending("CSQLManager::FermeSQLManager");
}

int32_t CSQLManager::hGetHandleODBC() {
    xThrowPending("CSQLManager::hGetHandleODBC");
}

CSQLRequete* CSQLManager::pclGetRequeteFromIdTimer(uintptr_t) {
    xThrowPending("CSQLManager::pclGetRequeteFromIdTimer");
}

void CSQLManager::xBinaireSauve(CKLMemoImage*, const char*) {
    xThrowPending("CSQLManager::xBinaireSauve");
}

CDataAccess* CSQLManager::pclGetDataAccessFromRequete(const char*) {
    xThrowPending("CSQLManager::pclGetDataAccessFromRequete");
}

void CSQLManager::vxCopyContext(CContext*, CSQLManager*, CHashTableBounce*, ICopyContextInfo*, uint32_t) {
    xThrowPending("CSQLManager::vxCopyContext");
}

void CSQLManager::vxPatchCopyContext(CHashTableBounce*, CHashInfoCpyCtx*, bool) {
    xThrowPending("CSQLManager::vxPatchCopyContext");
}

CQueryAccessNative::CQueryAccessNative(const char* pszName, CDataAccessParameters* pclParameters, CContext* pclContext)
    : CTableAccessNative(pszName, nullptr, pclParameters, pclContext) {
    xThrowPending("CQueryAccessNative::CQueryAccessNative");
}
