// A position in another context, on a server, and in a buffer.
#include "base/RZBuffer.h"
#include "client/Handles.h"
#include "client/SerializeRPC.h"
#include "clientcache/CachePage.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/ObjectTags.h"
#include "storage/CopyContext.h"

namespace {

// Carries a position to another context, to a server or through a buffer. CopyState takes over the
// plain state for both kinds of copy, while the links to the item value, the server object and the
// cache page are settled by each path in its own way. The two buffer forms write fixed fields
// first and the three values after them, and their readers must follow the same order. This size
// covers the fields of bSerializeCS from the reference to the inclusion flags, 29 bytes in all,
// which its reader checks once before reading them.
constexpr uint32_t FixedFieldsSizeCS = 4 + 4 + 8 + 4 + 1 + 1 + 4 + 1 + 2;
// The same for the compact form, 37 bytes: four flags of 4 bytes, the recorded record number, the
// value size, one byte of search mode, the filter flag and the query position. A field added to a
// form must be added to its sum too, or the reads may pass the end of the buffer.
constexpr uint32_t FixedFieldsSize = 16 + 8 + 4 + 1 + 4 + 4;

}  // namespace

void CLastItemLight::vxCopyContext(CContext*, CLastItemLight* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*,
                                   uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    m_nValueSize = pclSource->m_nValueSize;
    m_llRecNum = pclSource->m_llRecNum;
}

CLastItemLight* CLastItemLight::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The template creates the class of this pointer, so a derived class needs its own override to
    // be copied as itself.
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

// Copies the values with their zeros as they stand, so no item value is needed yet. The item
// value, server id and cache page are left to the callers, and the inherited record number and
// validity are not touched here. A new member of plain state belongs in this list, or both kinds
// of copy lose it.
void CLastItem::CopyState(const CLastItem& clSource) {
    m_bSearchEvaluated = clSource.m_bSearchEvaluated;
    m_bFilterEvaluated = clSource.m_bFilterEvaluated;
    m_bSearchEvaluation = clSource.m_bSearchEvaluation;
    m_bFilterEvaluation = clSource.m_bFilterEvaluation;
    m_llRecordedRecNum = clSource.m_llRecordedRecNum;
    m_nValueSize = clSource.m_nValueSize;
    m_eSearchMode = clSource.m_eSearchMode;
    m_stSearch = clSource.m_stSearch;
    m_stMin = clSource.m_stMin;
    m_stMax = clSource.m_stMax;
    m_bActiveFilter = clSource.m_bActiveFilter;
    m_bParsingStarted = clSource.m_bParsingStarted;
    m_bKeepFilterFirst = clSource.m_bKeepFilterFirst;
    m_bKeepFilterSecond = clSource.m_bKeepFilterSecond;
    m_bIncludeMin = clSource.m_bIncludeMin;
    m_bIncludeMax = clSource.m_bIncludeMax;
    m_nQueryPosition = clSource.m_nQueryPosition;
}

CLastItem* CLastItem::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                       uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CLastItem::vxCopyContext(CContext* pclContext, CLastItem* pclSource, CHashTableBounce* pclMap,
                              ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before anything else is copied, because copying the item value may come back to
    // this position and must then find this copy in the map.
    xRegisterCopy(pclMap, pclSource, this);
    CRecordedPosition::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    CopyState(*pclSource);
    m_pclItemData = xpclCopyOf(pclSource->m_pclItemData, pclContext, pclMap, piInfo, dwOptions);
    m_dwServerId = pclSource->m_dwServerId;

    CCachePage* pclPage = xpclCopyOf(pclSource->m_pclCachePage, pclContext, pclMap, piInfo, dwOptions);
    // The new page gains its reference before the old one loses its own, so the count cannot fall
    // to zero in between if both are the same page.
    if (pclPage) pclPage->dwAddRef();
    ReleaseCachePage();
    m_pclCachePage = pclPage;
}

void CLastItem::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered) {
    // The page is passed on only when xbBeginPatch returns true; the item value is not patched
    // from here.
    if (xbBeginPatch(pclMap, this, bRegistered) && m_pclCachePage)
        m_pclCachePage->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

void CLastItem::vGetInfoForServer(const CVXClient* pclServer, ICopyContextInfo* piInfo) {
    CRecordedPosition::vGetInfoForServer(pclServer, piInfo);
    // Asks for the object that the id names on this server; vxCopyServer later looks up its new id
    // under the same pair of server and id.
    if (m_dwServerId != handle::None) piInfo->AddRequestNoRef(pclServer, m_dwServerId);
}

void CLastItem::vxCopyServer(const CVXClient* pclServer, CRecordedPosition* pclSource,
                             CHashInfoCpyCtx* pclNewReferences) {
    CRecordedPosition::vxCopyServer(pclServer, pclSource, pclNewReferences);
    const auto& clSource = static_cast<const CLastItem&>(*pclSource);
    CopyState(clSource);
    // Without an entry for the old id, this object keeps the server id that it had. The item value
    // and the cache page are not taken over.
    if (const uint32_t* pdwNew = pclNewReferences->pFindElement({pclServer, clSource.m_dwServerId}))
        m_dwServerId = *pdwNew;
}

CLastItem* CLastItem::vxpclGetCopyServer(const CVXClient* pclServer, CHashInfoCpyCtx* pclNewReferences) {
    // Held by a unique_ptr until it is filled, so an exception while copying frees it.
    auto pclCopy = std::make_unique<CLastItem>();
    pclCopy->vxCopyServer(pclServer, this, pclNewReferences);
    return pclCopy.release();
}

// Writes a tag for each value and, if it is there, its size and bytes; a value of 3 bytes takes 8.
// An absent value is the tag alone and so stays distinct from an empty one. The zeros after a
// value are not written, as xStoreValue adds them again on reading.
void CLastItem::WriteValues(CRZBuffer& clBuffer) const {
    for (const stVALUE* pstValue : {&m_stSearch, &m_stMin, &m_stMax}) {
        clBuffer << (pstValue->pbyGet() ? serial::Value : serial::Null);
        if (!pstValue->pbyGet()) continue;
        clBuffer << pstValue->nSize;
        clBuffer.Set(pstValue->pbyGet(), pstValue->nSize);
    }
}

// Needs the item value or m_nValueSize to be set already, because xStoreValue cuts and pads by
// them. Each part is checked against the end of the buffer before it is read. On false, the values
// read so far stay in the position.
bool CLastItem::bReadValues(CRZBuffer& clBuffer) {
    for (stVALUE* pstValue : {&m_stSearch, &m_stMin, &m_stMax}) {
        if (clBuffer.bEndOfBuffer()) return false;
        if (clBuffer.Read<uint8_t>() == serial::Null) {
            pstValue->Clear();
            continue;
        }
        if (clBuffer.bEndOfBuffer(sizeof(uint32_t))) return false;
        const auto nSize = clBuffer.Read<uint32_t>();
        if (clBuffer.bEndOfBuffer(nSize)) return false;
        // The buffer moves on by the full written size even when the stored value is cut, so the
        // next tag is read from the right place.
        xStoreValue(*pstValue, clBuffer.xpbyTake(nSize), nSize);
    }
    return true;
}

bool CLastItem::bReadSearchMode(CRZBuffer& clBuffer) {
    const auto eMode = static_cast<eSEARCHMODE>(clBuffer.Read<uint8_t>());
    // The byte is read unsigned, so this one test refuses whatever is not 0, 1 or 2. The caller
    // has already checked that the byte is there.
    if (eMode > eSEARCHMODE::None) return false;
    m_eSearchMode = eMode;
    return true;
}

bool CLastItem::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const {
    CRZBuffer& clBuffer = *pclBuffer;
    clBuffer << objecttag::Position;
    if (!CRecordedPosition::bSerializeCS(pclBuffer, pclServer, dwOptions)) return false;
    // Nothing in the form tells which of the two follows, so the reader must be given the same
    // option.
    if (dwOptions & positionopt::ItemReference)
        clBuffer << (m_pclItemData ? m_pclItemData->dwGetReference() : handle::None);
    else
        clBuffer << m_dwServerId;
    // The type of the loop variable sets the width: one byte for each flag here, four in
    // bSerialize.
    for (const uint8_t byFlag : {m_bSearchEvaluated, m_bFilterEvaluated, m_bSearchEvaluation, m_bFilterEvaluation})
        clBuffer << byFlag;
    clBuffer << m_llRecordedRecNum << m_nValueSize << static_cast<uint8_t>(m_eSearchMode) << uint8_t{m_bActiveFilter}
             << m_nQueryPosition << uint8_t{m_bParsingStarted} << uint8_t{m_bIncludeMin} << uint8_t{m_bIncludeMax};
    WriteValues(clBuffer);
    // These two bytes exist only with the option and are not part of FixedFieldsSizeCS, which is
    // why the reader checks for them separately.
    if (dwOptions & positionopt::KeepFilterFlags)
        clBuffer << uint8_t{m_bKeepFilterFirst} << uint8_t{m_bKeepFilterSecond};
    return true;
}

bool CLastItem::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) {
    CRZBuffer& clBuffer = *pclBuffer;
    if (!CRecordedPosition::bDeserializeCS(pclBuffer, pclServer, dwOptions, pExtra) ||
        clBuffer.bEndOfBuffer(FixedFieldsSizeCS))
        return false;

    const auto dwReference = clBuffer.Read<uint32_t>();
    // A server id leaves the item value as it was, and an item reference leaves the server id. A
    // reference that is not None but finds no item value fails the whole read.
    if (!(dwOptions & positionopt::ItemReference)) {
        m_dwServerId = dwReference;
    } else if (dwReference == handle::None) {
        m_pclItemData = nullptr;
    } else {
        m_pclItemData = CHandleUse(handle::ItemData, nullptr, dwReference).get();
        if (!m_pclItemData) return false;
    }

    for (bool* pbFlag : {&m_bSearchEvaluated, &m_bFilterEvaluated, &m_bSearchEvaluation, &m_bFilterEvaluation})
        *pbFlag = clBuffer.Read<uint8_t>();
    // The value size must be in place before bReadValues, which falls back on it when there is no
    // item value.
    clBuffer >> m_llRecordedRecNum >> m_nValueSize;
    if (!bReadSearchMode(clBuffer)) return false;
    m_bActiveFilter = clBuffer.Read<uint8_t>();
    clBuffer >> m_nQueryPosition;
    for (bool* pbFlag : {&m_bParsingStarted, &m_bIncludeMin, &m_bIncludeMax}) *pbFlag = clBuffer.Read<uint8_t>();
    if (!bReadValues(clBuffer)) return false;

    if (dwOptions & positionopt::KeepFilterFlags) {
        if (clBuffer.bEndOfBuffer(2)) return false;
        for (bool* pbFlag : {&m_bKeepFilterFirst, &m_bKeepFilterSecond}) *pbFlag = clBuffer.Read<uint8_t>();
    }
    return true;
}

CLastItem* CLastItem::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) {
    // The half-read object is deleted when reading fails.
    return s_pclRead<CLastItem>(pclBuffer, pclServer, dwOptions, pExtra);
}

bool CLastItem::bSerialize(CRZBuffer* pclBuffer, uint32_t) const {
    CRZBuffer& clBuffer = *pclBuffer;
    // The compact form leaves out the base class part, the item reference, the current record
    // number and the inclusion, parsing and keep-filter flags. Reading it back therefore leaves
    // those members as they were.
    clBuffer << objecttag::CompactPosition;
    for (const uint32_t dwFlag : {m_bSearchEvaluated, m_bFilterEvaluated, m_bSearchEvaluation, m_bFilterEvaluation})
        clBuffer << dwFlag;
    clBuffer << m_llRecordedRecNum << m_nValueSize << static_cast<uint8_t>(m_eSearchMode) << uint32_t{m_bActiveFilter}
             << m_nQueryPosition;
    WriteValues(clBuffer);
    return true;
}

bool CLastItem::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    CRZBuffer& clBuffer = *pclBuffer;
    if (clBuffer.bEndOfBuffer(FixedFieldsSize)) return false;
    for (bool* pbFlag : {&m_bSearchEvaluated, &m_bFilterEvaluated, &m_bSearchEvaluation, &m_bFilterEvaluation})
        *pbFlag = clBuffer.Read<uint32_t>();
    clBuffer >> m_llRecordedRecNum >> m_nValueSize;
    if (!bReadSearchMode(clBuffer)) return false;
    m_bActiveFilter = clBuffer.Read<uint32_t>();
    clBuffer >> m_nQueryPosition;
    // If this position already has an item value, the values are fitted to its key size and not to
    // the size just read.
    return bReadValues(clBuffer);
}
