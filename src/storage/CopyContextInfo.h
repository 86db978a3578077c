#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "storage/CopyContext.h"

class CRZBuffer;
class CSerialiseClientServeur;

/// Gathers what one copy of a context refers to on servers, and writes the request that has each server copy it.
class CCopyContextInfo final : public ICopyContextInfo {
public:
    void AddInfo(CVXClient* pclServer, uint32_t dwReference, uint32_t dwValue) override;
    void AddRequestAndRef(const CVXClient* pclServer, uint32_t dwReference) override;
    void AddRequestNoRef(const CVXClient* pclServer, uint32_t dwReference) override;
    void AddRefFilterPos(const CVXClient* pclServer, uint32_t dwFilter, int32_t nPosition) override;
    bool bCopyReqInNoeud() override { return m_bCopyReqInNoeud; }
    void CopyReqInNoeud(bool bCopy) override { m_bCopyReqInNoeud = bCopy; }
    void AddSrv(CVXClient* pclServer) override;

    /// Every server that takes part, once each.
    std::vector<CVXClient*> ListServer() const;
    /// Appends the parts of a server's request to a body that the caller has started and will end.
    void Serialise(CContext* pclSource, CVXClient* pclServer, CSerialiseClientServeur* pclBody) const;
    void FreeRefFilterPos() { m_clFilterPositions.xDeleteAll(); }

    // The contents of three of those parts.
    void WriteInfos(const CVXClient* pclServer, CRZBuffer& clPart) const;
    void WriteRequests(const CVXClient* pclServer, CRZBuffer& clPart) const;
    void WriteFilterPositions(const CVXClient* pclServer, CRZBuffer& clPart) const;

private:
    /// The uses of each saved position of a filter.
    using CHashTableKeyIntValueDWORD = std::map<int32_t, uint32_t>;

    CHashInfoCpyCtx m_clInfos;
    CHashInfoCpyCtx m_clRequests;
    CTemplateHashTable<CCpyCtxInfoOriginal, CHashTableKeyIntValueDWORD> m_clFilterPositions{
        hashtable::DefaultSize, CCpyCtxInfoOriginal::nCompare, CCpyCtxInfoOriginal::dwHashVal};
    std::vector<CVXClient*> m_apclServers;
    bool m_bCopyReqInNoeud = false;
};
