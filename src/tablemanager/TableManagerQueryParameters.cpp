// What is kept for a query's name between its runs.
#include "access/QueryParametersValue.h"
#include "host/PropertyNumbers.h"
#include "native/NativeCall.h"
#include "storage/VXError.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

// Keeps a CQueryParametersValue per query name in m_clQueryParameters: its parameter values, its
// prepared and executed state, and its native connection and id. Setting a value creates the entry
// when it is missing. The other operations go through this lookup, which gives null for a null or
// unregistered name; they then do nothing or answer with a default, except that reading a required
// value throws. Creation leaves a reference behind for the registry and deletion takes it over, so
// a pointer obtained here is borrowed and must not be used once the entry is deleted.
CQueryParametersValue* CTableManager::__pclFindQueryParameters(Text pszQuery) const {
    return pszQuery ? static_cast<CQueryParametersValue*>(m_clQueryParameters.pGetElement(pszQuery)) : nullptr;
}

CQueryParametersValue* CTableManager::xpclGetQueryParameterValue(Text pszQuery) {
    if (CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery)) return pclValues;
    auto pclNew = MakeRef<CQueryParametersValue>(pszQuery);
    m_clQueryParameters.xAddElement(pclNew->pszGetQueryName(), pclNew.get());
    // The creation reference is left standing on purpose: it is the one that
    // DeleteQueryParametersValue adopts later. The caller must not release the pointer.
    return pclNew.pclDetach();
}

void CTableManager::xSetQueryParameterValue(Text pszQuery, Text pszParameter, const CAny* pclValue) {
    // The kind of object is looked up only while the query has no entry. A name that belongs to a
    // data access or a result set is refused here, before an entry could be created for it.
    if (!bQueryParametersExists(pszQuery)) {
        const eVXOBJECTTYPE eKind = eGetObjectType(pszQuery);
        if (eKind == eVXOBJECTTYPE::DataAccess || eKind == eVXOBJECTTYPE::ResultSet)
            xThrowError(family::TableManager, 145, err::ParameterOfNonQuery, pszParameter, pszQuery);
    }
    CQueryParametersValue* pclValues = xpclGetQueryParameterValue(pszQuery);
    // Until the query is prepared, a parameter name is accepted without a check, since the list is
    // not settled yet. Once it is prepared, only names already in the entry can be given a value.
    if (pclValues->bQueryPrepared() && !pclValues->bParameterExist(pszParameter))
        xThrowError(family::TableManager, 92, err::QueryParameterUnknown, pszParameter, pszQuery);
    pclValues->xSetParameterValue(pszParameter, pclValue);
}

void CTableManager::xGetQueryParameterValue(Text pszQuery, Text pszParameter, CAny* pclValue, bool bRequired,
                                            bool bMarkKnown) {
    CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery);
    // The flag is requested before the value is looked up, so this happens even when no value is
    // found and the call then throws.
    if (pclValues && bMarkKnown) pclValues->SetKnownFlag(pszParameter);
    if (const CAny* pclStored = pclValues ? pclValues->xpclGetParameterValue(pszParameter, false) : nullptr) {
        *pclValue = *pclStored;
        return;
    }
    // A missing entry and a missing value are treated alike: an error if the value is required,
    // otherwise a fresh null that replaces whatever the caller's variable held.
    if (bRequired) xThrowError(family::TableManager, 65, err::QueryParameterUnknown, pszParameter, pszQuery);
    *pclValue = CAny();
    pclValue->SetNull();
}

void CTableManager::xErrorIfUnknownParam(Text pszQuery) {
    const CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery);
    // A query without an entry has nothing to check and passes.
    if (const Text pszUnknown = pclValues ? pclValues->pszUnknownParamExist() : nullptr)
        xThrowError(family::TableManager, 66, err::QueryParameterUnknown, pszUnknown, pszQuery);
}

void CTableManager::DeleteQueryParametersValue(Text pszQuery) {
    // Takes over the reference left at creation. It keeps the object alive to the end of the
    // method, which still reads the name, connection and native id after the registry has dropped
    // the entry.
    const auto pclValues = CRef<CQueryParametersValue>::Adopt(__pclFindQueryParameters(pszQuery));
    if (!pclValues) return;
    m_clQueryParameters.xbDeleteElement(pclValues->pszGetQueryName());

    ConnectionDesc* pclConnection = pclValues->pclGetConnection();
    // Only a query on a connection that is neither Local nor Server has something to release in a
    // native driver.
    if (!pclConnection || pclConnection->eGetProvider() == ePROVIDER::Local ||
        pclConnection->eGetProvider() == ePROVIDER::Server)
        return;
    const CNativeCall clDriver(pclConnection, __nGetContextID(), pclValues->dwGetNativeId());
    // A driver older than ReleaseQuery is not called; the entry is already gone from the registry
    // either way.
    if (clDriver->nGetVersion() >= driverversion::ReleaseQuery)
        clDriver->ReleasePreparedQuery(clDriver.piGetContext(), pclValues->pszGetQueryName(), pclConnection);
}

void CTableManager::__DeleteAllQueryParametersValue() {
    CClosingSteps clSteps;
    // The name passed belongs to the entry being deleted. It stays valid during the call because
    // the deletion holds the object until it returns.
    for (const CQueryParametersValue* pclValues : apclValuesOf<CQueryParametersValue>(m_clQueryParameters))
        clSteps.Run([&] { DeleteQueryParametersValue(pclValues->pszGetQueryName()); });
    // Raised after the loop, so that a failure kept by clSteps does not stop the remaining
    // deletions.
    clSteps.xThrowFirstFailure();
}

void CTableManager::ReinitQueryParametersValue(Text pszQuery) {
    if (CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery)) pclValues->ReinitQueryParametersValue();
}

void CTableManager::DeleteOldParam(Text pszQuery) {
    if (CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery)) pclValues->DeleteOldParam();
}

void CTableManager::SetAllParamToUnknown(Text pszQuery) {
    if (CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery)) pclValues->UnsetAllKnownFlag();
}

// A state set for a query without an entry is dropped: no entry is created to hold it.
void CTableManager::SetQueryPrepared(Text pszQuery, bool bPrepared) {
    if (CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery)) pclValues->SetQueryPrepared(bPrepared);
}

void CTableManager::SetQueryExecuted(Text pszQuery, bool bExecuted) {
    if (CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery)) pclValues->SetQueryExecuted(bExecuted);
}

bool CTableManager::bQueryParametersExists(Text pszQuery) {
    return __pclFindQueryParameters(pszQuery) != nullptr;
}

bool CTableManager::bQueryPrepared(Text pszQuery) {
    const CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery);
    return pclValues && pclValues->bQueryPrepared();
}

bool CTableManager::bQueryExecuted(Text pszQuery) {
    const CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery);
    return pclValues && pclValues->bQueryExecuted();
}

bool CTableManager::bQueryInParametersHaveChanged(Text pszQuery, bool bDefault) {
    const CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery);
    // Without an entry there is nothing to compare, so the caller decides through bDefault what
    // the answer is.
    return pclValues ? pclValues->bQueryInParametersHaveChanged() : bDefault;
}

CNAVXConnectionDescription* CTableManager::pclGetNativeQueryConnection(Text pszQuery) {
    const CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery);
    return pclValues ? pclValues->pclGetConnection() : nullptr;
}

uint32_t CTableManager::dwGetNativeQueryId(Text pszQuery) {
    const CQueryParametersValue* pclValues = __pclFindQueryParameters(pszQuery);
    // 0 is also the answer for a query that has no entry.
    return pclValues ? pclValues->dwGetNativeId() : 0;
}
