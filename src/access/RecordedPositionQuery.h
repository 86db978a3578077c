// Saved positions in the results of queries. Each holds the positions of its node's sources, one reference each.
#pragma once

#include "base/Ref.h"
#include "items/RecordedPosition.h"

// Each reader starts after the tag, and gives null when the form cannot be read.

// Each class overrides the general copy and hides the simple form on purpose: a copy from a source of its own type
// must come to its override, which the simple form, a better match for such a source, would pass by.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

/// Of a product or a join: where both sources stood.
class CRecordedPositionCartesian : public CRecordedPositionSimple {
public:
    ~CRecordedPositionCartesian() override;
    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::Cartesian; }
    void vSetVEndehors() override;
    void Deactivate() override;
    void vUnvalidate() override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const override;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) override;
    void vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    CRecordedPosition* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                        uint32_t dwOptions) override;

    /// Both take the reference that they are given.
    void SetPositions(CRecordedPosition* pclLeft, CRecordedPosition* pclRight);
    CRecordedPosition* pclGetLeft() const { return m_pclLeft.get(); }
    CRecordedPosition* pclGetRight() const { return m_pclRight.get(); }
    /// A row of an outer join whose right side was empty: its right position stands on no record of that row.
    void SetRightEmpty(bool bEmpty) { m_bRightEmpty = bEmpty; }
    bool bRightEmpty() const { return m_bRightEmpty; }

    static CRecordedPositionCartesian* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                      void* pExtra);

private:
    CRef<CRecordedPosition> m_pclLeft;
    CRef<CRecordedPosition> m_pclRight;
    bool m_bRightEmpty = false;
};

/// Of a named query: where its source stood.
class CRecordedPositionQuery : public CRecordedPositionSimple {
public:
    ~CRecordedPositionQuery() override;
    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::Query; }
    void vSetVEndehors() override;
    void Deactivate() override;
    void vUnvalidate() override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const override;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) override;
    void vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    CRecordedPosition* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                        uint32_t dwOptions) override;

    /// Takes the reference that it is given.
    void SetSourcePosition(CRecordedPosition* pclSource);
    CRecordedPosition* pclGetSourcePosition() const { return m_pclSource.get(); }

    static CRecordedPositionQuery* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                  void* pExtra);

private:
    CRef<CRecordedPosition> m_pclSource;
};

/// Of a union: which of its SELECTs was current, and where that one stood.
class CRecordedPositionUnion : public CRecordedPositionSimple {
public:
    ~CRecordedPositionUnion() override;
    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::Union; }
    void vSetVEndehors() override;
    void Deactivate() override;
    void vUnvalidate() override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const override;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) override;
    void vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions) override;
    CRecordedPosition* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                        uint32_t dwOptions) override;

    /// Takes the reference that it is given.
    void SetSourcePosition(uint32_t nSource, CRecordedPosition* pclSource);
    uint32_t nGetSource() const { return m_nSource; }
    CRecordedPosition* pclGetSourcePosition() const { return m_pclSource.get(); }

    static CRecordedPositionUnion* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                  void* pExtra);

private:
    uint32_t m_nSource = 0;
    CRef<CRecordedPosition> m_pclSource;
};

#pragma GCC diagnostic pop
