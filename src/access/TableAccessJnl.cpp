/*
 * Keeps the full name of the table beside the access, from construction through copies until
 * termination. A redefinition asks the table manager for the table under that stored name and has
 * the access adopt the result. The name must therefore be up to date in xSaveFullTableName before
 * a redefinition.
 */
#include "access/TableAccessJnl.h"

#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

CTableAccessJnl::CTableAccessJnl(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                                 CContext* pclContext)
    : CTableAccess(pszName, pclTable, pclParameters, pclContext) {
    xSaveFullTableName(pclTable->pszGetName());
}

void CTableAccessJnl::_vTerminate() {
    CTableAccess::_vTerminate();
    m_clFullTableName.Vide();
}

void CTableAccessJnl::_vxRedefineTable(bool, const char* pszPassword, eACCESS eAccess, bool) {
    const CCriticalScope clSection(*this);
    CTableDesc* pclDesc = m_pclTableDesc;
    // xpclGetTable gets the address of `pclDesc` and may change it, so this reference holds the
    // description meanwhile. The release reads the variable at scope end, also on a throw.
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    _xAdoptTable(pclGetTableManager()->xpclGetTable(&pclDesc, m_clFullTableName.pszGet(), pszPassword,
                                                    _eBindingAccess(eAccess)));
}

CDataAccess* CTableAccessJnl::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                               uint32_t dwOptions) {
    return s_xpclNewCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CTableAccessJnl::vxCopyContext(CContext* pclContext, CTableAccessJnl* pclSource, CHashTableBounce* pclMap,
                                    ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CTableAccess::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    // Without the name, the copy could not ask for its table again.
    m_clFullTableName = pclSource->m_clFullTableName;
}
