#include "access/QueryParametersValue.h"

#include <memory>

#include "base/RZBuffer.h"
#include "client/SerializeRPC.h"
#include "native/NAVXConnectionDescription.h"
#include "values/Any.h"

struct CQueryParametersValue::stPARAMETER {
    CTString sName;
    CAny clValue;
    uint32_t dwFlags = 0;
};

namespace {

/// A value that was never given, or given as nothing.
void SetToNull(CAny* pclValue) {
    *pclValue = CAny();
    pclValue->SetNull();
}

bool bCountsAsNull(const CAny* pclValue) {
    return !pclValue || pclValue->bIsNull() || pclValue->bIsEmpty();
}

}  // namespace

CQueryParametersValue::CQueryParametersValue(const char* pszQuery)
    : CHashTableBounce(7, CHashTableBounce::nStringLogiqueCompare, CHashTableBounce::dwStringLogiqueHashVal),
      m_sQuery(pszQuery ? pszQuery : "") {}

CQueryParametersValue::~CQueryParametersValue() {
    __DeleteAll();
    if (m_pclConnection) m_pclConnection->dwRelease();
}

void CQueryParametersValue::AddRef() {
    ++m_nReferences;
}

uint32_t CQueryParametersValue::dwRelease() {
    const int32_t nLeft = --m_nReferences;
    if (nLeft == 0 && m_nExternalReferences == 0) delete this;
    return static_cast<uint32_t>(nLeft);
}

void CQueryParametersValue::ExternalAddRef() {
    ++m_nExternalReferences;
}

int32_t CQueryParametersValue::nExternalRelease() {
    const int32_t nLeft = --m_nExternalReferences;
    if (nLeft == 0 && m_nReferences == 0) delete this;
    return nLeft;
}

void CQueryParametersValue::SetConnection(CNAVXConnectionDescription* pclConnection) {
    if (pclConnection) pclConnection->AddRef();
    if (m_pclConnection) m_pclConnection->dwRelease();
    m_pclConnection = pclConnection;
}

template <class Visit>
void CQueryParametersValue::__ForEach(Visit fnVisit) const {
    auto& clTable = const_cast<CQueryParametersValue&>(*this);
    uint32_t nPosition = 0;
    void* pValue = nullptr;
    while (clTable.bParseTable(&nPosition, false, &pValue)) fnVisit(*static_cast<stPARAMETER*>(pValue));
}

CQueryParametersValue::stPARAMETER* CQueryParametersValue::__pstFind(const char* pszName) const {
    return pszName ? static_cast<stPARAMETER*>(pGetElement(pszName)) : nullptr;
}

CQueryParametersValue::stPARAMETER* CQueryParametersValue::__xpstAdd(const char* pszName, uint32_t dwFlags) {
    auto pstNew = std::make_unique<stPARAMETER>();
    pstNew->sName = pszName;
    SetToNull(&pstNew->clValue);
    pstNew->dwFlags = dwFlags;
    xAddElement(pstNew->sName.pszGet(), pstNew.get());
    return pstNew.release();
}

void CQueryParametersValue::__DeleteAll() {
    uint32_t nPosition = 0;
    void* pValue = nullptr;
    while (bParseTable(&nPosition, true, &pValue)) delete static_cast<stPARAMETER*>(pValue);
    xDeleteAll();
}

void CQueryParametersValue::__MarkAllOld() {
    __ForEach([](stPARAMETER& stParameter) { stParameter.dwFlags |= OldMark; });
}

bool CQueryParametersValue::bInput(const stPARAMETER& stParameter) {
    const uint32_t dwType = stParameter.dwFlags & TypeMask;
    return dwType == static_cast<uint32_t>(eQP_TYPE::Input) || dwType == static_cast<uint32_t>(eQP_TYPE::Given);
}

void CQueryParametersValue::SetQueryPrepared(bool bPrepared) {
    m_bPrepared = bPrepared;
    if (bPrepared) __MarkAllOld();
}

void CQueryParametersValue::SetQueryExecuted(bool bExecuted) {
    m_bExecuted = bExecuted;
    if (bExecuted) __MarkAllOld();
}

bool CQueryParametersValue::bParameterExist(const char* pszName) const {
    return __pstFind(pszName) != nullptr;
}

const char* CQueryParametersValue::pszGetParameterName(uint32_t* pnIterator) const {
    void* pValue = nullptr;
    if (!const_cast<CQueryParametersValue*>(this)->bParseTable(pnIterator, false, &pValue)) return nullptr;
    return static_cast<stPARAMETER*>(pValue)->sName.pszGet();
}

void CQueryParametersValue::xSetParameterValue(const char* pszName, const CAny* pclValue) {
    stPARAMETER* pstParameter = __pstFind(pszName);
    if (!pstParameter) pstParameter = __xpstAdd(pszName, static_cast<uint32_t>(eQP_TYPE::Given));
    if (bCountsAsNull(pclValue))
        SetToNull(&pstParameter->clValue);
    else
        pstParameter->clValue = *pclValue;
    pstParameter->dwFlags &= ~OldMark;
}

CAny* CQueryParametersValue::xpclGetParameterValue(const char* pszName, bool bCreate) {
    stPARAMETER* pstParameter = __pstFind(pszName);
    if (!pstParameter && bCreate && pszName)
        pstParameter = __xpstAdd(pszName, OldMark | static_cast<uint32_t>(eQP_TYPE::Given));
    return pstParameter ? &pstParameter->clValue : nullptr;
}

INAQueryParametersValue::eQP_TYPE CQueryParametersValue::xeParameterType(const char* pszName, bool bCreate,
                                                                         eQP_TYPE eType) {
    stPARAMETER* pstParameter = __pstFind(pszName);
    if (eType == eQP_TYPE::None)
        return pstParameter ? static_cast<eQP_TYPE>(pstParameter->dwFlags & TypeMask) : eQP_TYPE::None;
    const uint32_t dwType = static_cast<uint32_t>(eType) & TypeMask;
    if (pstParameter) {
        pstParameter->dwFlags = dwType;
        return eType;
    }
    if (!bCreate || !pszName) return eQP_TYPE::None;
    __xpstAdd(pszName, OldMark | dwType);
    return eType;
}

void CQueryParametersValue::ReinitQueryParametersValue() {
    __ForEach([](stPARAMETER& stParameter) { SetToNull(&stParameter.clValue); });
}

void CQueryParametersValue::DeleteOldParam() {
    std::vector<const char*> apszOld;
    __ForEach([&](stPARAMETER& stParameter) {
        if (stParameter.dwFlags & OldMark) apszOld.push_back(stParameter.sName.pszGet());
    });
    for (const char* pszName : apszOld) {
        void* pValue = nullptr;
        if (xbDeleteElement(pszName, &pValue)) delete static_cast<stPARAMETER*>(pValue);
    }
}

bool CQueryParametersValue::bQueryInParametersHaveChanged() const {
    bool bChanged = false;
    __ForEach([&](const stPARAMETER& stParameter) {
        if (bInput(stParameter) && !(stParameter.dwFlags & OldMark)) bChanged = true;
    });
    return bChanged;
}

void CQueryParametersValue::SetKnownFlag(const char* pszName) {
    if (stPARAMETER* pstParameter = __pstFind(pszName)) pstParameter->dwFlags |= KnownMark;
}

void CQueryParametersValue::UnsetAllKnownFlag() {
    __ForEach([](stPARAMETER& stParameter) { stParameter.dwFlags &= ~KnownMark; });
}

const char* CQueryParametersValue::pszUnknownParamExist() const {
    const char* pszUnknown = nullptr;
    __ForEach([&](const stPARAMETER& stParameter) {
        if (!pszUnknown && bInput(stParameter) && !(stParameter.dwFlags & KnownMark))
            pszUnknown = stParameter.sName.pszGet();
    });
    return pszUnknown;
}

void CQueryParametersValue::Serialize(CRZBuffer* pclBuffer) const {
    *pclBuffer << dwGetNbParameter();
    __ForEach([&](const stPARAMETER& stParameter) {
        pclBuffer->SetString(stParameter.sName.pszGet());
        CSerializeRPC::bSerializeCAny(pclBuffer, &stParameter.clValue, 0);
        *pclBuffer << (stParameter.dwFlags & TypeMask);
    });
}

bool CQueryParametersValue::Deserialise(CRZBuffer* pclBuffer) {
    __DeleteAll();
    if (pclBuffer->bEndOfBuffer(sizeof(uint32_t))) return false;
    for (auto nLeft = pclBuffer->Read<uint32_t>(); nLeft > 0; --nLeft) {
        const char* pszName = pclBuffer->pszGetString();
        if (!pszName) return false;
        CAny clValue;
        if (!CSerializeRPC::bDeserializeCAny(pclBuffer, &clValue, 0) || pclBuffer->bEndOfBuffer(sizeof(uint32_t)))
            return false;
        const auto dwType = pclBuffer->Read<uint32_t>() & TypeMask;
        stPARAMETER* pstParameter = __pstFind(pszName);
        if (!pstParameter) pstParameter = __xpstAdd(pszName, dwType);
        pstParameter->dwFlags = dwType;
        if (bCountsAsNull(&clValue))
            SetToNull(&pstParameter->clValue);
        else
            pstParameter->clValue = clValue;
    }
    return true;
}
