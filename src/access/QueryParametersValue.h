#pragma once

#include <cstdint>

class CAny;
class CNAVXConnectionDescription;

/// The named parameter values of one query, and how far the query has got. A new one has no reference.
class CQueryParametersValue {
public:
    explicit CQueryParametersValue(const char* pszQuery);

    void AddRef();
    /// For CRef.
    void dwAddRef() { AddRef(); }
    uint32_t dwRelease();

    const char* pszGetQueryName() const;
    /// Of a native query; null otherwise.
    CNAVXConnectionDescription* pclGetConnection() const;
    uint32_t dwGetNativeId() const;
    bool bQueryPrepared() const;
    bool bQueryExecuted() const;
    /// With true, both mark every parameter as old.
    void SetQueryPrepared(bool bPrepared);
    void SetQueryExecuted(bool bExecuted);

    bool bParameterExist(const char* pszName) const;
    /// Makes the parameter if need be.
    void xSetParameterValue(const char* pszName, const CAny* pclValue);
    /// Null for an unknown name, unless it is to be made.
    CAny* xpclGetParameterValue(const char* pszName, bool bCreate);
    void ReinitQueryParametersValue();
    void DeleteOldParam();
    bool bQueryInParametersHaveChanged() const;

    /// Ignores an unknown name.
    void SetKnownFlag(const char* pszName);
    void UnsetAllKnownFlag();
    /// The first input parameter that is not marked as known, or null.
    const char* pszUnknownParamExist() const;
};
