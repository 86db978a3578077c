#pragma once

#include <cstdint>

#include "base/HashTableBounce.h"
#include "base/TString.h"
#include "host/NAQueryParametersValue.h"

class CAny;
class CNAVXConnectionDescription;
class CRZBuffer;

/// The named parameter values of one query, and how far the query has got. A new one has no reference.
///
/// Two plain counts keep it, the engine's and a driver's: it is destroyed when a release brings one of them to 0 while
/// the other is 0. Nothing here locks: it is used under the section of whoever owns the query.
class CQueryParametersValue : public CHashTableBounce, public INAQueryParametersValue {
public:
    explicit CQueryParametersValue(const char* pszQuery);
    ~CQueryParametersValue() override;

    void AddRef();
    /// For CRef.
    void dwAddRef() { AddRef(); }
    uint32_t dwRelease();
    uint32_t dwGetRef() const { return static_cast<uint32_t>(m_nReferences); }

    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetNAVersion() override { return -1; }
    int32_t nGetNACompatSince() override { return -1; }
    void ExternalAddRef() override;
    int32_t nExternalRelease() override;

    const char* pszGetQueryName() const override { return m_sQuery.pszGet(); }
    /// Takes a reference, and gives the former one back. Of a native query; null otherwise.
    void SetConnection(CNAVXConnectionDescription* pclConnection);
    CNAVXConnectionDescription* pclGetConnection() const { return m_pclConnection; }
    void SetNativeId(uint32_t dwId) { m_dwNativeId = dwId; }
    uint32_t dwGetNativeId() const { return m_dwNativeId; }
    bool bQueryPrepared() const override { return m_bPrepared; }
    bool bQueryExecuted() const override { return m_bExecuted; }
    /// With true, both mark every parameter as old.
    void SetQueryPrepared(bool bPrepared);
    void SetQueryExecuted(bool bExecuted);

    uint32_t dwGetNbParameter() const override { return dwGetNumElement(); }
    bool bParameterExist(const char* pszName) const override;
    const char* pszGetParameterName(uint32_t* pnIterator) const override;
    /// Makes the parameter, given by the program, if need be. An absent, null or empty value is a null one.
    void xSetParameterValue(const char* pszName, const CAny* pclValue) override;
    /// Null for an unknown name, unless it is to be made.
    CAny* xpclGetParameterValue(const char* pszName, bool bCreate) override;
    /// With eQP_TYPE::None, tells the parameter's kind; with another, gives it that kind and clears its marks.
    eQP_TYPE xeParameterType(const char* pszName, bool bCreate, eQP_TYPE eType) override;
    void ReinitQueryParametersValue();
    void DeleteOldParam();
    bool bQueryInParametersHaveChanged() const;

    /// Ignores an unknown name.
    void SetKnownFlag(const char* pszName);
    void UnsetAllKnownFlag();
    /// The first input parameter that is not marked as known, or null.
    const char* pszUnknownParamExist() const;

    /// Names, values and kinds, without the marks.
    void Serialize(CRZBuffer* pclBuffer) const;
    /// Replaces every parameter. False for a form that cannot be read.
    bool Deserialise(CRZBuffer* pclBuffer);

private:
    struct stPARAMETER;
    static constexpr uint32_t OldMark = 0x80000000;
    static constexpr uint32_t KnownMark = 0x40000000;
    static constexpr uint32_t TypeMask = 0x0FFFFFFF;

    stPARAMETER* __pstFind(const char* pszName) const;
    stPARAMETER* __xpstAdd(const char* pszName, uint32_t dwFlags);
    void __DeleteAll();
    void __MarkAllOld();
    static bool bInput(const stPARAMETER& stParameter);
    template <class Visit>
    void __ForEach(Visit fnVisit) const;

    CTString m_sQuery;
    bool m_bPrepared = false;
    bool m_bExecuted = false;
    int32_t m_nReferences = 0;
    int32_t m_nExternalReferences = 0;
    CNAVXConnectionDescription* m_pclConnection = nullptr;  ///< counted
    uint32_t m_dwNativeId = 0;
};
