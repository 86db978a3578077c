/*
 * Saves positions for composed sources: a product or join holds two inner positions, a named query
 * one, and a union one together with the number of its source. Each class passes state changes
 * down to its inner positions, so a call on the outermost one reaches the whole tree. Copying and
 * the client/server form follow the same pattern: the base part first, then the class's own
 * fields, then the inner positions. Each form starts with a tag byte that has been consumed before
 * bDeserializeCS runs.
 */
#include "access/RecordedPositionQuery.h"

#include "base/RZBuffer.h"
#include "client/SerialiseClientServeur.h"
#include "items/LastItem.h"
#include "storage/CopyContext.h"

namespace {

constexpr uint8_t TagCartesian = 27;
constexpr uint8_t TagQuery = 28;
// The tags must differ from one another and from the list's 26, as this first byte tells which
// kind of position follows.
constexpr uint8_t TagUnion = 29;

// Null means that the buffer had ended or that no position could be built from it. The class of
// the result follows from the data, so positions can be nested.
CRef<CRecordedPosition> xpclReadPosition(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) {
    if (pclBuffer->bEndOfBuffer()) return {};
    return CRef<CRecordedPosition>::Share(
        CSerialiseClientServeur::pclDeserializeObjectCS<CRecordedPosition>(pclBuffer, pclServer, dwOptions));
}

template <class TPosition>
TPosition* pclReadNew(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) {
    // The reference held here destroys a half-read position on failure. On success it is detached,
    // and the caller takes it over.
    auto pclPosition = MakeRef<TPosition>();
    if (!pclPosition->bDeserializeCS(pclBuffer, pclServer, dwOptions, pExtra)) return nullptr;
    return pclPosition.pclDetach();
}

// An inner position may not be set yet, and null is skipped.
void MarkOut(const CRef<CRecordedPosition>& pclSource) {
    if (pclSource) pclSource->vSetVEndehors();
}

}  // namespace

// ---- Product and join

CRecordedPositionCartesian::~CRecordedPositionCartesian() = default;

void CRecordedPositionCartesian::SetPositions(CRecordedPosition* pclLeft, CRecordedPosition* pclRight) {
    // The positions are shared, not copied, and replace those held before.
    m_pclLeft = CRef<CRecordedPosition>::Share(pclLeft);
    m_pclRight = CRef<CRecordedPosition>::Share(pclRight);
}

void CRecordedPositionCartesian::vSetVEndehors() {
    MarkOut(m_pclLeft);
    MarkOut(m_pclRight);
    // Only the inner positions are marked; this one merely loses its record number.
    m_llRecNum = recnum::None;
}

void CRecordedPositionCartesian::Deactivate() {
    // The inner positions are deactivated first; the base then drops the access and the filter of
    // this one.
    if (m_pclLeft) m_pclLeft->Deactivate();
    if (m_pclRight) m_pclRight->Deactivate();
    m_bValid = false;
    m_llRecNum = recnum::None;
    CRecordedPosition::Deactivate();
}

void CRecordedPositionCartesian::vUnvalidate() {
    // Passed on only: the flag of the product itself is not changed here.
    if (m_pclLeft) m_pclLeft->vUnvalidate();
    if (m_pclRight) m_pclRight->vUnvalidate();
}

bool CRecordedPositionCartesian::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const {
    *pclBuffer << TagCartesian;
    // Evaluated from left to right, so the base form precedes the left and then the right
    // position, the order in which they are read. If either side is missing the result is false,
    // with the tag and base form already in the buffer.
    return CRecordedPosition::bSerializeCS(pclBuffer, pclServer, dwOptions) && m_pclLeft && m_pclRight &&
           m_pclLeft->bSerializeCS(pclBuffer, pclServer, dwOptions) &&
           m_pclRight->bSerializeCS(pclBuffer, pclServer, dwOptions);
}

bool CRecordedPositionCartesian::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void*) {
    if (!CRecordedPosition::bDeserializeCS(pclBuffer, pclServer, dwOptions)) return false;
    m_pclLeft = xpclReadPosition(pclBuffer, pclServer, dwOptions);
    // The right side starts where the left one ends, so it is not attempted when the left could
    // not be read. Both are required.
    m_pclRight = m_pclLeft ? xpclReadPosition(pclBuffer, pclServer, dwOptions) : CRef<CRecordedPosition>();
    return m_pclLeft && m_pclRight;
}

void CRecordedPositionCartesian::vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource,
                                               CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRecordedPosition::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    // The parameter has the base type so that this overrides the base method; the source must
    // therefore be a CRecordedPositionCartesian, as it is when vxpclCopyContext passes this.
    const auto* pclOwn = static_cast<const CRecordedPositionCartesian*>(pclSource);
    // Carried over by a context copy only; the client/server form has no field for it.
    m_bRightEmpty = pclOwn->m_bRightEmpty;
    m_pclLeft =
        CRef<CRecordedPosition>::Share(xpclCopyOf(pclOwn->m_pclLeft.get(), pclContext, pclMap, piInfo, dwOptions));
    m_pclRight =
        CRef<CRecordedPosition>::Share(xpclCopyOf(pclOwn->m_pclRight.get(), pclContext, pclMap, piInfo, dwOptions));
}

CRecordedPosition* CRecordedPositionCartesian::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                                ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Creates the copy as this class, so the inner positions come along.
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CRecordedPositionCartesian* CRecordedPositionCartesian::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer,
                                                                       uint32_t dwOptions, void* pExtra) {
    return pclReadNew<CRecordedPositionCartesian>(pclBuffer, pclServer, dwOptions, pExtra);
}

// ---- Named query

CRecordedPositionQuery::~CRecordedPositionQuery() = default;

void CRecordedPositionQuery::SetSourcePosition(CRecordedPosition* pclSource) {
    // Takes a reference on the new source position and gives up the one on the former.
    m_pclSource = CRef<CRecordedPosition>::Share(pclSource);
}

void CRecordedPositionQuery::vSetVEndehors() {
    MarkOut(m_pclSource);
    m_llRecNum = recnum::None;
}

void CRecordedPositionQuery::Deactivate() {
    // Same order as for a product: the source first, then this position.
    if (m_pclSource) m_pclSource->Deactivate();
    m_bValid = false;
    m_llRecNum = recnum::None;
    CRecordedPosition::Deactivate();
}

void CRecordedPositionQuery::vUnvalidate() {
    if (m_pclSource) m_pclSource->vUnvalidate();
}

bool CRecordedPositionQuery::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const {
    *pclBuffer << TagQuery;
    // The source position follows the base form directly. A query without one writes its own part
    // and then returns false.
    return CRecordedPosition::bSerializeCS(pclBuffer, pclServer, dwOptions) && m_pclSource &&
           m_pclSource->bSerializeCS(pclBuffer, pclServer, dwOptions);
}

bool CRecordedPositionQuery::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void*) {
    if (!CRecordedPosition::bDeserializeCS(pclBuffer, pclServer, dwOptions)) return false;
    // The source can be null after this, and the other methods test it before use.
    m_pclSource = xpclReadPosition(pclBuffer, pclServer, dwOptions);
    return true;
}

void CRecordedPositionQuery::vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource, CHashTableBounce* pclMap,
                                           ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRecordedPosition::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    // Valid only for a source of this same class, as the base type of the parameter does not
    // ensure it.
    const auto* pclOwn = static_cast<const CRecordedPositionQuery*>(pclSource);
    m_pclSource =
        CRef<CRecordedPosition>::Share(xpclCopyOf(pclOwn->m_pclSource.get(), pclContext, pclMap, piInfo, dwOptions));
}

CRecordedPosition* CRecordedPositionQuery::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                            ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CRecordedPositionQuery* CRecordedPositionQuery::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer,
                                                               uint32_t dwOptions, void* pExtra) {
    return pclReadNew<CRecordedPositionQuery>(pclBuffer, pclServer, dwOptions, pExtra);
}

// ---- Union

CRecordedPositionUnion::~CRecordedPositionUnion() = default;

void CRecordedPositionUnion::SetSourcePosition(uint32_t nSource, CRecordedPosition* pclSource) {
    // The number and the position describe the same source and are replaced together.
    m_nSource = nSource;
    m_pclSource = CRef<CRecordedPosition>::Share(pclSource);
}

void CRecordedPositionUnion::vSetVEndehors() {
    MarkOut(m_pclSource);
    // The source number is kept, so the union still knows which source it was on.
    m_llRecNum = recnum::None;
}

void CRecordedPositionUnion::Deactivate() {
    // The inner position is reached before the base clears the state of this one.
    if (m_pclSource) m_pclSource->Deactivate();
    m_bValid = false;
    m_llRecNum = recnum::None;
    CRecordedPosition::Deactivate();
}

void CRecordedPositionUnion::vUnvalidate() {
    if (m_pclSource) m_pclSource->vUnvalidate();
}

bool CRecordedPositionUnion::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const {
    *pclBuffer << TagUnion;
    if (!CRecordedPosition::bSerializeCS(pclBuffer, pclServer, dwOptions)) return false;
    *pclBuffer << m_nSource;
    // The number takes 4 bytes between the base form and the source position: tag 29, base form,
    // number, source. It is written even when there is no source position and the result is false.
    return m_pclSource && m_pclSource->bSerializeCS(pclBuffer, pclServer, dwOptions);
}

bool CRecordedPositionUnion::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void*) {
    // The base form must be read completely before the 4 bytes of the source number are checked
    // for.
    if (!CRecordedPosition::bDeserializeCS(pclBuffer, pclServer, dwOptions) ||
        pclBuffer->bEndOfBuffer(sizeof(uint32_t)))
        return false;
    *pclBuffer >> m_nSource;
    m_pclSource = xpclReadPosition(pclBuffer, pclServer, dwOptions);
    return true;
}

void CRecordedPositionUnion::vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource, CHashTableBounce* pclMap,
                                           ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRecordedPosition::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    const auto* pclOwn = static_cast<const CRecordedPositionUnion*>(pclSource);
    // Copied as it is, since it is a number and not an object of the context.
    m_nSource = pclOwn->m_nSource;
    m_pclSource =
        CRef<CRecordedPosition>::Share(xpclCopyOf(pclOwn->m_pclSource.get(), pclContext, pclMap, piInfo, dwOptions));
}

CRecordedPosition* CRecordedPositionUnion::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                            ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

CRecordedPositionUnion* CRecordedPositionUnion::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer,
                                                               uint32_t dwOptions, void* pExtra) {
    // The tag has already chosen this class, so reading starts at the base form.
    return pclReadNew<CRecordedPositionUnion>(pclBuffer, pclServer, dwOptions, pExtra);
}
