#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Scope.h"
#include "items/RecordedPosition.h"

class CCachePage;
class CItem;
class CLastItemKeyMemory;

/// The vxpclCopyContext of every position and light copy.
template <class TPosition>
TPosition* xpclNewPositionCopy(TPosition* pclSource, CContext* pclContext, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions) {
    auto* pclCopy = new TPosition;
    // The copy of its item value may have found it in the map, and then holds it.
    const ScopeFail clDiscard([&] {
        if (pclCopy->dwGetRefCount() == 0) delete pclCopy;
    });
    pclCopy->vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    return pclCopy;
}

/// The light saved copy of a browse position: only where it stands.
class CLastItemLight : public CRZUnknown {
public:
    explicit CLastItemLight(uint32_t nValueSize = 0) : m_nValueSize(nValueSize) {}

    virtual void vxCopyContext(CContext* pclContext, CLastItemLight* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CLastItemLight* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                             uint32_t dwOptions);

    uint32_t m_nValueSize;
    int64_t m_llRecNum = recnum::None;
};

/// Where the browse of one item value stands, with its search value and filter bounds. For a key these are key bytes.
/// Used under the section of its data access. New positions and copies hold no reference yet.
class CLastItem : public CRecordedPositionSimple {
public:
    enum class eSEARCHMODE : int32_t { Generic = 0, Exact = 1, None = 2 };

    /// As the size given to a test: compare over the size of the search value or bound.
    static constexpr uint32_t UnknownSize = 0xFFFFFFFF;

    explicit CLastItem(uint32_t nValueSize = 0);
    ~CLastItem() override;

    ePOSITIONTYPE veGetType() const override { return ePOSITIONTYPE::Item; }
    void vUnvalidate() override;
    bool vbValid() const override { return m_bValid; }
    void vSetVEndehors() override { m_llRecNum = m_llRecordedRecNum = recnum::None; }
    void vForgetSearch() override;
    bool vbOnSameRecord(CRecordedPosition* pclOther) override;
    bool vbParsingKeepFilter(bool bSecond) const override { return bSecond ? m_bKeepFilterSecond : m_bKeepFilterFirst; }
    CLastItem* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                uint32_t dwOptions) override;
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) override;
    void vGetInfoForServer(const CVXClient* pclServer, ICopyContextInfo* piInfo) override;
    /// `pclSource` is of this object's class.
    void vxCopyServer(const CVXClient* pclServer, CRecordedPosition* pclSource,
                      CHashInfoCpyCtx* pclNewReferences) override;
    CLastItem* vxpclGetCopyServer(const CVXClient* pclServer, CHashInfoCpyCtx* pclNewReferences) override;
    /// Every reader starts after the tag, and answers false for a form that is cut short or names an unknown object.
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                        void* pExtra = nullptr) override;
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const override;

    /// Takes the other's place and search and, with `bWithBounds`, its bounds, but not whether they apply.
    virtual void xInit(const CLastItem* pclOther, bool bWithBounds);
    virtual void xInitFromMemory(CItemData* pclItemData, const CLastItemKeyMemory* pclOther);
    virtual void RecordPosition() { m_llRecordedRecNum = m_llRecNum; }
    virtual void RewindPosition() { SetCurrentRecordRecNum(m_llRecordedRecNum); }
    virtual void RecordPosition(CLastItemLight* pclLight) { pclLight->m_llRecNum = m_llRecNum; }
    virtual void RewindPosition(const CLastItemLight* pclLight) { SetCurrentRecordRecNum(pclLight->m_llRecNum); }
    using CRecordedPositionSimple::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CLastItem* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions);
    virtual bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const;
    /// The search test and the range test. Without `bGivenKey`, the key kinds test the entry that they stand on.
    virtual bool _xbEquals(const void* pKey, uint32_t nSize, bool bGivenKey) const;
    virtual bool _xbInRange(const void* pKey, uint32_t nSize, bool bGivenKey) const;
    /// Whether those tests, without `bGivenKey`, read the entry alone and never the key that they are given.
    virtual bool bTestsOwnEntry() const { return false; }

    /// Null when the form cannot be read.
    static CLastItem* pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                     void* pExtra = nullptr);

    /// Takes positionopt::SaveItemValues.
    void SetItemAndDataAccess(CItemData* pclItemData, uint32_t dwOptions);
    CItemData* pclGetItemData() const { return m_pclItemData; }
    uint32_t nGetValueSize() const { return m_nValueSize; }

    // Starting a browse

    /// Ends the search; the tests answer their cached results until the record number changes.
    void InitParsing();
    /// Starts a search on a copy of the value, cut to the key's size.
    void xInitParsing(const void* pValue, uint32_t nSize, bool bExact);
    /// Sets and activates the filter on copies of the two bounds; a null one leaves that side open.
    void InitParsing(const void* pMin, uint32_t nMinSize, bool bIncludeMin, const void* pMax, uint32_t nMaxSize,
                     bool bIncludeMax);
    void ForgetFilter();
    /// Keeps the cached results.
    void FreeFilter();
    /// Takes the other's search.
    void xInitSrvPos(const CLastItem* pclOther);

    // The search and the filter. A value that is not there is null; one that is there is followed by zeros up to the
    // key's size.

    eSEARCHMODE eGetSearchMode() const { return m_eSearchMode; }
    const void* pGetSearchValue() const { return m_stSearch.pbyGet(); }
    uint32_t nGetSearchSize() const { return m_stSearch.nSize; }
    const void* pGetMin() const { return m_stMin.pbyGet(); }
    uint32_t nGetMin() const { return m_stMin.nSize; }
    const void* pGetMax() const { return m_stMax.pbyGet(); }
    uint32_t nGetMax() const { return m_stMax.nSize; }
    bool bIncludeMin() const { return m_bIncludeMin; }
    bool bIncludeMax() const { return m_bIncludeMax; }
    bool bActiveFilter() const { return m_bActiveFilter; }
    void ActivateFilter() { m_bActiveFilter = true; }
    void DeactivateFilter() { m_bActiveFilter = false; }
    bool bActiveSearch() const { return m_eSearchMode != eSEARCHMODE::None; }
    bool bActiveCondition() const { return m_bActiveFilter || m_stSearch.nSize != 0; }
    bool bNeedTestParseSuccess() const { return bActiveSearch() || m_bActiveFilter; }
    bool bActiveFilterMin() const { return m_bActiveFilter && m_stMin.nSize != 0; }
    bool bActiveFilterMax() const { return m_bActiveFilter && m_stMax.nSize != 0; }

    // Tests

    bool xbTestParseSuccess(const void* pKey, uint32_t nSize, bool bGivenKey) const;
    bool xbTestSearchSuccess(const void* pKey, uint32_t nSize, bool bGivenKey) const {
        return _xbEquals(pKey, nSize, bGivenKey);
    }
    void xTestParseSuccess(const void* pKey, uint32_t nSize, bool* pbSearch, bool* pbFilter, bool bGivenKey) const;
    /// Whether a search for the value must start from the bound on that side instead.
    bool bFirstValueOutFilter(const void* pValue, uint32_t nSize, bool bForward) const;
    bool bMinInferiorToMax() const;
    bool bSameSearch(const CLastItem* pclOther) const;

    // The cached results for the current record

    void SetSearch(bool bResult) {
        m_bSearchEvaluation = bResult;
        m_bSearchEvaluated = true;
    }
    void SetFilter(bool bResult) {
        m_bFilterEvaluation = bResult;
        m_bFilterEvaluated = true;
    }
    void ForgetEvaluations() { m_bSearchEvaluated = m_bFilterEvaluated = false; }
    bool bSearchEvaluated() const { return m_bSearchEvaluated; }
    bool bSearchEvaluation() const { return m_bSearchEvaluation; }
    bool bFilterEvaluated() const { return m_bFilterEvaluated; }
    bool bFilterEvaluation() const { return m_bFilterEvaluation; }

    /// These three drop the cached results and make the position valid.
    void SetRecNum(int64_t llRecord) {
        SetCurrentRecordRecNum(llRecord);
        ForgetEvaluations();
    }
    void IncRecNum(int64_t llCount) { SetRecNum(m_llRecNum + llCount); }
    void DecRecNum(int64_t llCount) { SetRecNum(m_llRecNum - llCount); }

    // Kept for the browse and query layers

    bool bParsingStarted() const { return m_bParsingStarted; }
    void SetParsingStarted(bool bStarted) { m_bParsingStarted = bStarted; }
    void SetParsingKeepFilter(bool bFirst, bool bSecond) {
        m_bKeepFilterFirst = bFirst;
        m_bKeepFilterSecond = bSecond;
    }
    void SetQueryPosition(uint32_t nPosition) { m_nQueryPosition = nPosition; }
    uint32_t nGetQueryPosition() const { return m_nQueryPosition; }

    // Server data accesses

    uint32_t dwGetServerId() const { return m_dwServerId; }
    /// Null when there is none and none is asked for.
    CCachePage* xpclGetCachePage(bool bCreate);
    void ReleaseCachePage();
    bool bHasCachePage() const { return m_pclCachePage != nullptr; }
    /// Two key values of the item over `nSize` bytes, in the order of its index: by its collation for a Unicode
    /// key, whose direction it then follows, and otherwise byte by byte.
    int xnCompare(const void* pFirst, const void* pSecond, uint32_t nSize) const;

protected:
    struct stVALUE {
        /// Empty for no value; otherwise longer than `nSize`, with zeros after it.
        std::vector<uint8_t> abyBytes;
        uint32_t nSize = 0;

        const uint8_t* pbyGet() const { return abyBytes.empty() ? nullptr : abyBytes.data(); }
        /// The source may be the value itself.
        void Assign(const void* pSource, uint32_t nSourceSize, uint32_t nRoom);
        void Clear() {
            abyBytes.clear();
            nSize = 0;
        }
    };

    /// Null without an item value.
    const CItem* pclGetItem() const;
    /// Reads a new position of a class, for its pDeserializeCS.
    template <class TPosition>
    static TPosition* s_pclRead(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) {
        auto pclPosition = std::make_unique<TPosition>();
        return pclPosition->bDeserializeCS(pclBuffer, pclServer, dwOptions, pExtra) ? pclPosition.release() : nullptr;
    }

private:
    void xStoreValue(stVALUE& stTarget, const void* pSource, uint32_t nSize);
    void xCopyValue(stVALUE& stTarget, const stVALUE& stSource);
    void CopyState(const CLastItem& clSource);
    int xnCompareToBound(const void* pKey, uint32_t nSize, const stVALUE& stBound, bool bInclusive) const;
    void WriteValues(CRZBuffer& clBuffer) const;
    bool bReadSearchMode(CRZBuffer& clBuffer);
    bool bReadValues(CRZBuffer& clBuffer);

    bool m_bSearchEvaluated = false;
    bool m_bFilterEvaluated = false;
    bool m_bSearchEvaluation = false;
    bool m_bFilterEvaluation = false;
    CItemData* m_pclItemData = nullptr;
    int64_t m_llRecordedRecNum = recnum::None;
    uint32_t m_nValueSize;
    eSEARCHMODE m_eSearchMode = eSEARCHMODE::None;
    stVALUE m_stSearch;
    stVALUE m_stMin;
    stVALUE m_stMax;
    bool m_bActiveFilter = false;
    bool m_bParsingStarted = false;
    bool m_bKeepFilterFirst = false;
    bool m_bKeepFilterSecond = false;
    bool m_bIncludeMin = true;
    bool m_bIncludeMax = true;
    uint32_t m_nQueryPosition = 0;
    uint32_t m_dwServerId = 0;
    CCachePage* m_pclCachePage = nullptr;  ///< counted
};
