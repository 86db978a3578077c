// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "access/QueryParametersValue.h"
#include "access/RecordedPositionQuery.h"
#include "access/SnapShot.h"
#include "access/SnapShotQuery.h"

CQueryParametersValue::CQueryParametersValue(const char*) {
    xThrowPending("CQueryParametersValue::CQueryParametersValue");
}

void CQueryParametersValue::AddRef() {
    xThrowPending("CQueryParametersValue::AddRef");
}

uint32_t CQueryParametersValue::dwRelease() {
    xThrowPending("CQueryParametersValue::dwRelease");
}

const char* CQueryParametersValue::pszGetQueryName() const {
    xThrowPending("CQueryParametersValue::pszGetQueryName");
}

CNAVXConnectionDescription* CQueryParametersValue::pclGetConnection() const {
    xThrowPending("CQueryParametersValue::pclGetConnection");
}

uint32_t CQueryParametersValue::dwGetNativeId() const {
    xThrowPending("CQueryParametersValue::dwGetNativeId");
}

bool CQueryParametersValue::bQueryPrepared() const {
    xThrowPending("CQueryParametersValue::bQueryPrepared");
}

bool CQueryParametersValue::bQueryExecuted() const {
    xThrowPending("CQueryParametersValue::bQueryExecuted");
}

void CQueryParametersValue::SetQueryPrepared(bool) {
    xThrowPending("CQueryParametersValue::SetQueryPrepared");
}

void CQueryParametersValue::SetQueryExecuted(bool) {
    xThrowPending("CQueryParametersValue::SetQueryExecuted");
}

bool CQueryParametersValue::bParameterExist(const char*) const {
    xThrowPending("CQueryParametersValue::bParameterExist");
}

void CQueryParametersValue::xSetParameterValue(const char*, const CAny*) {
    xThrowPending("CQueryParametersValue::xSetParameterValue");
}

CAny* CQueryParametersValue::xpclGetParameterValue(const char*, bool) {
    xThrowPending("CQueryParametersValue::xpclGetParameterValue");
}

void CQueryParametersValue::ReinitQueryParametersValue() {
    xThrowPending("CQueryParametersValue::ReinitQueryParametersValue");
}

void CQueryParametersValue::DeleteOldParam() {
    xThrowPending("CQueryParametersValue::DeleteOldParam");
}

bool CQueryParametersValue::bQueryInParametersHaveChanged() const {
    xThrowPending("CQueryParametersValue::bQueryInParametersHaveChanged");
}

void CQueryParametersValue::SetKnownFlag(const char*) {
    xThrowPending("CQueryParametersValue::SetKnownFlag");
}

void CQueryParametersValue::UnsetAllKnownFlag() {
    xThrowPending("CQueryParametersValue::UnsetAllKnownFlag");
}

const char* CQueryParametersValue::pszUnknownParamExist() const {
    xThrowPending("CQueryParametersValue::pszUnknownParamExist");
}

CSnapShotQuery::CSnapShotQuery(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters,
                               CContext* pclContext)
    : CSnapShot(pszName, pclTable, pclParameters, pclContext) {
    xThrowPending("CSnapShotQuery::CSnapShotQuery");
}
